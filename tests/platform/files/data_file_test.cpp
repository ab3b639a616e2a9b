// The driver operations on real databases: key look-ups and order, duplicates, decimals,
// positions, watching, transactions, read-ahead, whole-record operations and every error code.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "platform/files/transaction.h"
#include "tests/platform/files/fixture.h"
#include "tests/support/data_place.h"

namespace qv::files {
namespace {

using qv::testing::DataPlace;
using qv::testing::Engine;
using testing::Station;

class DataFileTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    // Runs before the files are opened, so an engine that is not available here skips the test
    // instead of failing it.
    QV_SKIP_UNLESS_AVAILABLE(place);
    s.openAll();
  }
  const Key& codeKey() { return s.parts->key("PRT:CODEKEY"); }
  // The name is in lower case, so the tests that use this key also need key names to be found
  // whatever their case.
  const Key& nameKey() { return s.parts->key("prt:namekey"); }
  const Key& dayRefKey() { return s.parts->key("PRT:DAYREFKEY"); }
  // Reads the whole file in key order, from the first record forward or from the last one
  // backward. It moves the file's position and leaves the last record read in s.part, so a test
  // that needs its buffer must fill it again.
  std::vector<std::string> codesInOrder(const Key& k, bool forward = true) {
    s.parts->set(k);
    std::vector<std::string> out;
    while ((forward ? s.parts->next() : s.parts->previous()) == kOk)
      out.push_back(s.part.CODE.str());
    // The loop stops on any code but kOk. This check makes sure it stopped at the end of the file
    // and not on a failure that would pass for a short list.
    EXPECT_EQ(s.parts->errorCode(), kNoRecord);
    return out;
  }

  // Must stay declared before the station, which is built from its location. Members are destroyed
  // in reverse order, so the station is gone before the place is.
  DataPlace place{GetParam()};
  Station s{place.location()};
};

TEST_P(DataFileTest, KeyLookUpIgnoresTrailingBlanksAndCase) {
  ASSERT_EQ(s.addPart("ABC", "first"), kOk);
  ASSERT_EQ(s.addPart("ABD", "second"), kOk);
  for (const char* probe : {"ABC", "ABC   ", "abc", "aBc  "}) {
    s.parts->clear();
    s.part.CODE = probe;
    ASSERT_EQ(s.parts->get(codeKey()), kOk) << probe;
    EXPECT_EQ(s.part.NAME, "first") << probe;
    // The buffer now holds the stored value and not the probe: "abc" comes back as ABC, filled
    // with blanks to ten characters.
    EXPECT_EQ(s.part.CODE.padded(), "ABC       ");
  }
  s.parts->clear();
  s.part.CODE = "AB";
  s.part.NAME = "kept";
  EXPECT_EQ(s.parts->get(codeKey()), kRecordNotFound);
  // A look-up that finds nothing leaves the buffer alone, so what the program had put there is
  // still present.
  EXPECT_EQ(s.part.NAME, "kept");
  EXPECT_EQ(errorCode(), kRecordNotFound);
}

TEST_P(DataFileTest, UniqueKeyRefusesDuplicatesOnAddAndChangeOthersAccept) {
  ASSERT_EQ(s.addPart("P1", "same"), kOk);
  ASSERT_EQ(s.addPart("P2", "same"), kOk);  // NAMEKEY allows duplicates
  // Uniqueness follows the same rule as look-up: "p1 " equals P1, because case and trailing blanks
  // do not count.
  EXPECT_EQ(s.addPart("p1 ", "other"), kDuplicateKey);
  EXPECT_EQ(errorCode(), kDuplicateKey);

  s.part.CODE = "P2";
  ASSERT_EQ(s.parts->get(codeKey()), kOk);
  EXPECT_FALSE(s.parts->duplicate(codeKey()));  // the record itself does not count
  EXPECT_TRUE(s.parts->duplicate(nameKey()));
  // Only the buffer changes here. P2 is still the current record, so change() would rename P2 to
  // P1 and is refused.
  s.part.CODE = "P1";
  EXPECT_TRUE(s.parts->duplicate(codeKey()));
  EXPECT_EQ(s.parts->change(), kDuplicateKey);
  // The refused change keeps P2 current, so the same record can be given a free code without being
  // read again.
  s.part.CODE = "P3";
  EXPECT_EQ(s.parts->change(), kOk);
  EXPECT_EQ(codesInOrder(codeKey()), (std::vector<std::string>{"P1", "P3"}));
}

TEST_P(DataFileTest, MultiComponentKeyOrdersTextAsTextAndDuplicatesByArrival) {
  struct Entry {
    int day;
    const char* ref;
    const char* code;
  };
  // REF is text, so "10" sorts before "9" on day 20. Records b and d have equal keys and come in
  // the order they were added; the backward pass gives the exact reverse, d before b.
  const Entry entries[] = {
      {20, "9", "a"}, {20, "10", "b"}, {19, "99", "c"}, {20, "10", "d"}, {21, "1", "e"}};
  for (const auto& e : entries) {
    s.parts->clear();
    s.part.CODE = e.code;
    s.part.DAY = qv::Date::fromNumber(e.day);
    s.part.REF = e.ref;
    ASSERT_EQ(s.parts->add(), kOk);
  }
  EXPECT_EQ(codesInOrder(dayRefKey()), (std::vector<std::string>{"c", "b", "d", "a", "e"}));
  EXPECT_EQ(codesInOrder(dayRefKey(), false), (std::vector<std::string>{"e", "a", "d", "b", "c"}));

  // At a value: the first record at or after it, whatever the later components.
  s.parts->clear();
  s.part.DAY = qv::Date::fromNumber(20);
  s.part.REF = "2";
  // The start (20, "2") lies between the "10" records and "9" in text order. Going forward
  // therefore meets a, and going backward meets d, the later of the two equal keys.
  ASSERT_EQ(s.parts->setAtValue(dayRefKey()), kOk);
  ASSERT_EQ(s.parts->next(), kOk);
  EXPECT_EQ(s.part.CODE, "a");
  // The key fields are filled again because next() has replaced them with those of record a.
  s.part.DAY = qv::Date::fromNumber(20);
  s.part.REF = "2";
  ASSERT_EQ(s.parts->setAtValue(dayRefKey()), kOk);
  ASSERT_EQ(s.parts->previous(), kOk);
  EXPECT_EQ(s.part.CODE, "d");
}

TEST_P(DataFileTest, DecimalsKeepTheirWidestValuesExactly) {
  const struct {
    const char* price;
    const char* rate;
  } cases[] = {{"9999999.99", "9.9999"},
               {"-9999999.99", "-9.9999"},
               {"0.01", "0.0001"},
               {"26.97", "0.1000"}};
  int n = 0;
  for (const auto& c : cases) {
    s.parts->clear();
    s.part.CODE = "D" + std::to_string(n++);
    s.part.PRICE = *qv::Number::parse(c.price);
    s.part.RATE = *qv::Number::parse(c.rate);
    // In binary fractions 0.1 + 0.2 is not equal to 0.3, so the exact comparison below would show
    // a value rounded on its way through the file.
    s.part.WEIGHT = 0.1 + 0.2;
    ASSERT_EQ(s.parts->add(), kOk);
    // Clearing the buffer first makes sure the values compared below come from the file and are
    // not left over from the add.
    s.parts->clear();
    s.part.CODE = "D" + std::to_string(n - 1);
    ASSERT_EQ(s.parts->get(codeKey()), kOk);
    EXPECT_EQ(s.part.PRICE.toString(), c.price);
    // Trailing zeros are part of the expected text: a rate of 0.1 reads back as "0.1000", with
    // four decimals.
    EXPECT_EQ(s.part.RATE.toString(), c.rate);
    EXPECT_EQ(s.part.WEIGHT, 0.1 + 0.2);
  }
}

TEST_P(DataFileTest, PositionsFindTheSameRecordAndResetContinuesFromIt) {
  for (const char* c : {"A", "B", "C", "D"}) ASSERT_EQ(s.addPart(c, std::string("n") + c), kOk);
  s.parts->set(codeKey());
  s.parts->next();
  s.parts->next();
  // Two reads from the start of the key have made B the current record.
  std::string atB = s.parts->position();
  ASSERT_FALSE(atB.empty());
  s.parts->next();
  EXPECT_NE(s.parts->position(), atB);

  s.parts->clear();
  ASSERT_EQ(s.parts->reget(atB), kOk);
  EXPECT_EQ(s.part.CODE, "B");
  EXPECT_EQ(s.parts->position(), atB);

  // After reset the record itself is read first, in either direction: next() gives B and then C,
  // previous() gives B and then A.
  ASSERT_EQ(s.parts->reset(atB), kOk);
  ASSERT_EQ(s.parts->next(), kOk);
  EXPECT_EQ(s.part.CODE, "B");
  ASSERT_EQ(s.parts->next(), kOk);
  EXPECT_EQ(s.part.CODE, "C");
  ASSERT_EQ(s.parts->reset(atB), kOk);
  ASSERT_EQ(s.parts->previous(), kOk);
  EXPECT_EQ(s.part.CODE, "B");
  ASSERT_EQ(s.parts->previous(), kOk);
  EXPECT_EQ(s.part.CODE, "A");

  // Once the record is gone, reget says so and reset lands on its neighbour.
  s.parts->reget(atB);
  ASSERT_EQ(s.parts->remove(), kOk);
  EXPECT_EQ(s.parts->reget(atB), kNoRecord);
  // The position still marks a place in the key order after its record is gone, so going forward
  // from B's old place gives C.
  ASSERT_EQ(s.parts->reset(atB), kOk);
  ASSERT_EQ(s.parts->next(), kOk);
  EXPECT_EQ(s.part.CODE, "C");

  EXPECT_EQ(s.parts->reget("not a position"), kBadPosition);
  EXPECT_EQ(s.parts->reset(""), kBadPosition);
}

TEST_P(DataFileTest, WatchedChangeAndDeleteFailWhenAnotherStationWroteMeanwhile) {
  // A second station on the same data, with its own record buffer, plays the other user.
  Station other{place.location()};
  other.openAll();
  ASSERT_EQ(s.addPart("W", "mine", 1), kOk);

  // The first round tries a change and the second a delete. Each round reads the record again
  // under a new watch, since the other station has written to it in between.
  for (bool deleteIt : {false, true}) {
    s.part.CODE = "W";
    // The watch is asked for before the get, as it applies to the record read next.
    s.parts->watch();
    ASSERT_EQ(s.parts->get(codeKey()), kOk);
    other.part.CODE = "W";
    ASSERT_EQ(other.parts->get(other.parts->key("PRT:CODEKEY")), kOk);
    other.part.QTY = other.part.QTY + 1;
    ASSERT_EQ(other.parts->change(), kOk);
    s.part.QTY = 100;
    EXPECT_EQ(deleteIt ? s.parts->remove() : s.parts->change(), kChangedByOther);
    EXPECT_EQ(errorCode(), kChangedByOther);
  }
  // Its own writes do not trip the watch.
  s.part.CODE = "W";
  s.parts->watch();
  ASSERT_EQ(s.parts->get(codeKey()), kOk);
  s.part.QTY = 5;
  ASSERT_EQ(s.parts->change(), kOk);
  // No new watch or read comes between the two changes. The first must therefore renew what the
  // watch compares with, or the second would be refused as another station's write.
  s.part.QTY = 6;
  ASSERT_EQ(s.parts->change(), kOk);
  // A record deleted by the other station fails the same way.
  other.part.CODE = "W";
  ASSERT_EQ(other.parts->get(other.parts->key("PRT:CODEKEY")), kOk);
  ASSERT_EQ(other.parts->remove(), kOk);
  // The missing record is reported as changed by another station and not as kNoRecord, because
  // this station still holds it as current.
  EXPECT_EQ(s.parts->change(), kChangedByOther);

  // Without watch the last writer wins.
  ASSERT_EQ(s.addPart("U", "", 1), kOk);
  // This get has no watch before it, so the other station's quantity of 2 does not stop the change
  // to 3.
  s.part.CODE = "U";
  ASSERT_EQ(s.parts->get(codeKey()), kOk);
  other.part.CODE = "U";
  ASSERT_EQ(other.parts->get(other.parts->key("PRT:CODEKEY")), kOk);
  other.part.QTY = 2;
  ASSERT_EQ(other.parts->change(), kOk);
  s.part.QTY = 3;
  EXPECT_EQ(s.parts->change(), kOk);
}

TEST_P(DataFileTest, RolledBackTransactionRestoresEveryFileAndTheWatchStillHolds) {
  ASSERT_EQ(s.addPart("T", "before", 1), kOk);
  ASSERT_EQ(s.addLine("T", 1, "one"), kOk);
  s.part.CODE = "T";
  s.parts->watch();
  ASSERT_EQ(s.parts->get(codeKey()), kOk);

  ASSERT_EQ(beginTransaction({s.parts.get(), s.lines.get()}, 2), kOk);
  // A second begin by the same station is refused, and the first transaction goes on: the writes
  // below still belong to it and are undone together.
  EXPECT_EQ(beginTransaction({s.parts.get()}, 2), kTransactionActive);
  s.part.NAME = "during";
  ASSERT_EQ(s.parts->change(), kOk);
  ASSERT_EQ(s.addLine("T", 2, "two"), kOk);
  s.lines->set(s.lines->key("LIN:PARTKEY"));
  ASSERT_EQ(s.lines->next(), kOk);
  ASSERT_EQ(s.lines->remove(), kOk);
  ASSERT_EQ(rollbackTransaction(), kOk);
  EXPECT_EQ(rollbackTransaction(), kNoTransaction);

  // One line was added and one removed inside the transaction, so a count of 1 alone could hide a
  // half rollback. The note "one" below shows that the right line is back.
  EXPECT_EQ(s.lines->records(), 1);
  s.lines->set(s.lines->key("LIN:PARTKEY"));
  ASSERT_EQ(s.lines->next(), kOk);
  EXPECT_EQ(s.line.NOTE, "one");
  // The buffer still holds the program's edit; a retry writes it over the restored record.
  EXPECT_EQ(s.part.NAME, "during");
  // The watch was set before the transaction and the record has been changed and restored since.
  // The station's own undone write must not count as another's, or this retry would fail with
  // kChangedByOther.
  EXPECT_EQ(s.parts->change(), kOk);
  s.parts->clear();
  s.part.CODE = "T";
  ASSERT_EQ(s.parts->get(codeKey()), kOk);
  EXPECT_EQ(s.part.NAME, "during");
}

TEST_P(DataFileTest, QuickScanReadsTheSameRecordsAndSeesTheStationsOwnWrites) {
  // The codes run from K1000 to K1149, all of one length, so their text order is also their number
  // order. QTY starts as the record's index.
  for (int i = 0; i < 150; ++i) ASSERT_EQ(s.addPart("K" + std::to_string(1000 + i), "", i), kOk);
  std::vector<std::string> slow = codesInOrder(codeKey());
  s.parts->send("QUICKSCAN=on");
  EXPECT_TRUE(s.parts->quickScan());
  EXPECT_EQ(codesInOrder(codeKey()), slow);
  EXPECT_EQ(codesInOrder(codeKey(), false), std::vector<std::string>(slow.rbegin(), slow.rend()));

  // A pass that changes each record and also the one after it: every read sees the change.
  s.parts->set(codeKey());
  int seen = 0;
  while (s.parts->next() == kOk) {
    // Only the first record still has its original quantity, 0. The later ones were set to -1 by
    // the step before, so record 1 must show -1 and not 1, even if it was read ahead earlier.
    EXPECT_EQ(s.part.QTY, seen == 0 ? 0 : -1) << seen;
    std::string pos = s.parts->position();
    s.part.QTY = -2;
    ASSERT_EQ(s.parts->change(), kOk);
    if (s.parts->next() == kOk) {
      s.part.QTY = -1;
      ASSERT_EQ(s.parts->change(), kOk);
    }
    // Goes back to the record this step began with and reads it again, so the loop's next read
    // meets the neighbour just changed. Without this the pass would skip every second record and
    // seen would not reach 150.
    s.parts->reset(pos);
    s.parts->next();
    ++seen;
  }
  EXPECT_EQ(seen, 150);
  s.parts->send("QUICKSCAN=off");
  EXPECT_FALSE(s.parts->quickScan());
}

TEST_P(DataFileTest, WholeRecordClearSaveRestoreAndCompare) {
  s.part.CODE = "X";
  s.part.NAME = "name";
  s.part.QTY = 7;
  s.part.PRICE = 12.5;
  s.part.DAY = qv::Date::fromNumber(3);
  // Nothing is added to the file in this test: saving, clearing, restoring and comparing work on
  // the buffer alone.
  SaveArea saved = s.parts->save();
  EXPECT_TRUE(s.parts->sameAs(saved));
  s.parts->clear();
  EXPECT_TRUE(s.part.CODE.blank());
  EXPECT_EQ(s.part.QTY, 0);
  EXPECT_TRUE(s.part.PRICE.isZero());
  EXPECT_TRUE(s.part.DAY.empty());
  EXPECT_FALSE(s.parts->sameAs(saved));
  s.parts->restore(saved);
  EXPECT_EQ(s.part.NAME, "name");
  // The price was set as 12.5 and shows two decimals, as the field holds it.
  EXPECT_EQ(s.part.PRICE.toString(), "12.50");
  s.part.NAME = "name   ";  // trailing blanks are no change
  EXPECT_TRUE(s.parts->sameAs(saved));
}

TEST_P(DataFileTest, CountsSizesAndRecordSize) {
  EXPECT_EQ(s.parts->records(), 0);
  for (const char* c : {"A", "B", "C"}) s.addPart(c);
  EXPECT_EQ(s.parts->records(), 3);
  // Size is counted as records times the full record size of 70, although these records hold
  // little more than a one-letter code.
  EXPECT_EQ(s.parts->bytes(), 3 * 70);
  // Without a current record the size is 0; the read below makes it 70 again.
  s.parts->dropCurrent();
  EXPECT_EQ(s.parts->lastRecordBytes(), 0);
  s.parts->set(codeKey());
  s.parts->next();
  EXPECT_EQ(s.parts->lastRecordBytes(), 70);
}

// Each code the driver reports, from the situation that causes it.
class DataFileErrors : public ::testing::TestWithParam<Engine> {
 protected:
  // No file is opened in advance, because the test starts from data that does not exist yet.
  DataPlace place{GetParam()};
};

// The steps build on one another: records, open files and the running transaction carry over from
// one block to the next, so moving a step changes the codes that follow.
TEST_P(DataFileErrors, EveryCodeFromItsCause) {
  QV_SKIP_UNLESS_AVAILABLE(place);
  Station a{place.location(), 200};
  Station b{place.location(), 200};
  EXPECT_EQ(a.parts->open(), kNoSuchFile);
  EXPECT_EQ(a.parts->next(), kNotOpen);
  ASSERT_EQ(a.parts->create(), kOk);
  ASSERT_EQ(a.parts->open(), kOk);
  EXPECT_EQ(a.parts->open(), kAlreadyOpen);
  EXPECT_TRUE(a.parts->isOpen());
  // One station has the file open for sharing, so another cannot have it alone. Emptying is
  // refused for the first station too; it works further down, after an exclusive open.
  EXPECT_EQ(b.parts->open(kOpenExclusive), kAccessDenied);
  EXPECT_EQ(a.parts->empty(), kAccessDenied);
  a.parts->set(a.parts->key("PRT:CODEKEY"));
  EXPECT_EQ(a.parts->next(), kNoRecord);
  EXPECT_EQ(a.parts->previous(), kNoRecord);
  // The pass found nothing in the empty file, so there is no current record to change or delete.
  EXPECT_EQ(a.parts->change(), kNoRecord);
  EXPECT_EQ(a.parts->remove(), kNoRecord);
  EXPECT_EQ(a.addPart("A"), kOk);
  EXPECT_EQ(a.addPart("A"), kDuplicateKey);
  a.part.CODE = "none";
  EXPECT_EQ(a.parts->get(a.parts->key("PRT:CODEKEY")), kRecordNotFound);
  EXPECT_EQ(a.parts->reget("1:x"), kBadPosition);

  // 90: a write that waits longer than the busy timeout for another station's transaction,
  // with the engine's own code and message.
  ASSERT_EQ(b.parts->open(), kOk);
  ASSERT_EQ(beginTransaction({b.parts.get()}, 0), kOk);
  EXPECT_EQ(a.addPart("B"), kDriverError);
  EXPECT_EQ(driverCode(), place.lockedDriverCode());
  EXPECT_FALSE(driverMessage().empty());
  EXPECT_EQ(errorText(), "File Driver Error");
  // The running transaction belongs to the other station, so the answer is kFilesLocked and not
  // kTransactionActive, which a station gets for a second begin of its own.
  EXPECT_EQ(beginTransaction({a.parts.get()}, 0), kFilesLocked);
  // The commit names no files. It ends the transaction of b, which the refused begin for a must
  // have left running.
  ASSERT_EQ(commitTransaction(), kOk);
  EXPECT_EQ(commitTransaction(), kNoTransaction);
  // The same add goes through once the lock is gone. With A from before, the file now holds the
  // two records counted after the rebuild.
  EXPECT_EQ(a.addPart("B"), kOk);
  b.parts->close();

  // 46 and 47, from what an outside tool left.
  ASSERT_EQ(a.parts->close(), kOk);
  EXPECT_EQ(a.parts->close(), kNotOpen);
  // Both stations let go of their storage before the outside tool alters the tables, and a new
  // station then meets the result at its first open.
  a.storage.reset();
  b.storage.reset();
  ASSERT_TRUE(place.runSql("DROP INDEX \"PRT:NAMEKEY\"").ok());
  Station c{place.location()};
  EXPECT_EQ(c.parts->open(), kKeysDamaged);
  // The rebuild runs on a file that could not be opened, and the exclusive open after it is what
  // allows empty() below.
  ASSERT_EQ(c.parts->rebuildKeys(), kOk);
  EXPECT_EQ(c.parts->open(kOpenExclusive), kOk);
  EXPECT_EQ(c.parts->records(), 2);
  EXPECT_EQ(c.parts->empty(), kOk);
  EXPECT_EQ(c.parts->records(), 0);
  c.parts->close();
  c.storage.reset();
  // The new table has the right name but only one column, of another type. That is a wrong layout,
  // which open reports as kBadLayout and not as damaged keys.
  ASSERT_TRUE(place.runSql("DROP TABLE \"PARTS\"; CREATE TABLE \"PARTS\" (\"CODE\" INTEGER)").ok());
  Station d{place.location()};
  EXPECT_EQ(d.parts->open(), kBadLayout);
  EXPECT_EQ(errorText(), "Invalid Data File");
}

// Runs the tests of this fixture once for each engine, with the engine's name in the test name.
// The second fixture needs its own line, or its test would not run.
INSTANTIATE_TEST_SUITE_P(Engines, DataFileTest, qv::testing::allEngines(),
                         [](const auto& info) { return qv::testing::engineName(info); });
INSTANTIATE_TEST_SUITE_P(Engines, DataFileErrors, qv::testing::allEngines(),
                         [](const auto& info) { return qv::testing::engineName(info); });

}  // namespace
}  // namespace qv::files
