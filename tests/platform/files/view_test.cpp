// Views: key and file order, filters bound to the record buffers, joins (one row per match,
// a blank row without one), projection, positions in both directions, watch.

#include <gtest/gtest.h>

#include "platform/files/view.h"
#include "tests/platform/files/fixture.h"
#include "tests/support/data_place.h"

namespace qv::files {
namespace {

using qv::testing::DataPlace;
using qv::testing::Engine;
using testing::FieldScope;
using testing::Station;

class ViewTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    QV_SKIP_UNLESS_AVAILABLE(place);
    s.openAll();
    // Parts C, A, B (added in that order); lines: A has 2 and 1, B none, C has 1.
    s.addPart("C", "gamma", 3);
    s.addPart("A", "alpha", 1);
    s.addPart("B", "beta", 2);
    s.addLine("A", 2, "a2");
    s.addLine("C", 1, "c1");
    s.addLine("A", 1, "a1");
    s.lines->clear();
    scope.add(*s.parts);
    scope.add(*s.lines);
  }
  // "part/note" for each row read, in the given direction, from where the view stands.
  std::vector<std::string> rows(View& v, bool forward = true, int max = 100) {
    std::vector<std::string> out;
    while (max-- > 0 && (forward ? v.next() : v.previous()) == kOk)
      out.push_back(s.part.CODE.str() + "/" + s.line.NOTE.str());
    return out;
  }
  void joinLines(View& v) {
    v.join(*s.lines, s.lines->key("LIN:PARTKEY"), {s.parts->field("PRT:CODE")->cell});
  }

  DataPlace place{GetParam()};
  Station s{place.location()};
  FieldScope scope;
};

TEST_P(ViewTest, KeyOrderFileOrderAndFilter) {
  View v(*s.parts);
  v.setOrder(s.parts->key("PRT:CODEKEY"));
  ASSERT_EQ(v.open(), kOk);
  EXPECT_EQ(rows(v), (std::vector<std::string>{"A/", "B/", "C/"}));
  v.close();
  v.setFileOrder();
  ASSERT_EQ(v.open(), kOk);
  EXPECT_EQ(rows(v), (std::vector<std::string>{"C/", "A/", "B/"}));
  EXPECT_EQ(v.set(), kOk);
  EXPECT_EQ(rows(v, false), (std::vector<std::string>{"B/", "A/", "C/"}));
  v.close();

  qv::Text<10> low("b");
  scope.add("Low", qv::cellOf(low));
  std::string why;
  v.setOrder(s.parts->key("PRT:NAMEKEY"));
  ASSERT_TRUE(v.setFilter("UPPER(PRT:CODE) >= UPPER(Low) AND PRT:QTY < 10", scope, &why)) << why;
  ASSERT_EQ(v.open(), kOk);
  EXPECT_EQ(rows(v), (std::vector<std::string>{"B/", "C/"}));
  // The filter reads the bound variable afresh on every row.
  low = "C";
  v.set();
  EXPECT_EQ(rows(v), (std::vector<std::string>{"C/"}));
  EXPECT_FALSE(v.setFilter("PRT:NOSUCH = 1", scope, &why));
  EXPECT_FALSE(why.empty());
}

TEST_P(ViewTest, JoinGivesOneRowPerMatchInKeyOrderAndABlankRowWithout) {
  View v(*s.parts);
  v.setOrder(s.parts->key("PRT:CODEKEY"));
  joinLines(v);
  ASSERT_EQ(v.open(), kOk);
  const std::vector<std::string> all{"A/a1", "A/a2", "B/", "C/c1"};
  EXPECT_EQ(rows(v), all);
  v.set();
  EXPECT_EQ(rows(v, false), std::vector<std::string>(all.rbegin(), all.rend()));
  // The blank row clears the joined record: numbers zero too.
  v.set();
  v.next();
  v.next();
  v.next();
  EXPECT_EQ(s.part.CODE, "B");
  EXPECT_TRUE(s.line.PART.blank());
  EXPECT_EQ(s.line.SEQ, 0);

  // A filter over the joined record drops the blank rows, as the reports do.
  v.close();
  std::string why;
  ASSERT_TRUE(v.setFilter("LIN:SEQ > 0", scope, &why)) << why;
  ASSERT_EQ(v.open(), kOk);
  EXPECT_EQ(rows(v), (std::vector<std::string>{"A/a1", "A/a2", "C/c1"}));
}

// Lines joined to their part through its unique key, linked in full: one row per line, with the
// part or a blank one, in both directions and from any position, with read-ahead on or off.
TEST_P(ViewTest, AJoinOnAUniqueKeyGivesEachRowItsOneMatch) {
  s.addLine("Z", 1, "z1");  // a part not on file
  s.addLine("A", 3, "a3");
  for (bool readAhead : {false, true}) {
    SCOPED_TRACE(readAhead);
    s.parts->send(readAhead ? "QUICKSCAN=on" : "QUICKSCAN=off");
    s.lines->send(readAhead ? "QUICKSCAN=on" : "QUICKSCAN=off");
    View v(*s.lines);
    v.setOrder(s.lines->key("LIN:PARTKEY"));
    v.join(*s.parts, s.parts->key("PRT:CODEKEY"), {s.lines->field("LIN:PART")->cell});
    ASSERT_EQ(v.open(), kOk);
    auto row = [&] { return s.line.NOTE.str() + "/" + s.part.NAME.str(); };
    std::vector<std::string> all, positions;
    while (v.next() == kOk) {
      all.push_back(row());
      positions.push_back(v.position());
    }
    EXPECT_EQ(all,
              (std::vector<std::string>{"a1/alpha", "a2/alpha", "a3/alpha", "c1/gamma", "z1/"}));
    std::vector<std::string> back;
    v.set();
    while (v.previous() == kOk) back.push_back(row());
    EXPECT_EQ(back, std::vector<std::string>(all.rbegin(), all.rend()));
    ASSERT_EQ(v.reset(positions[2]), kOk);
    ASSERT_EQ(v.next(), kOk);
    EXPECT_EQ(row(), "a3/alpha");
    ASSERT_EQ(v.next(), kOk);
    EXPECT_EQ(row(), "c1/gamma");
    // A part changed by the station between two lines of it is read again.
    ASSERT_EQ(v.reset(positions[0]), kOk);
    ASSERT_EQ(v.next(), kOk);
    s.part.NAME = readAhead ? "ALPHA" : "alpha";
    ASSERT_EQ(s.parts->change(), kOk);
    ASSERT_EQ(v.next(), kOk);
    EXPECT_EQ(row(), readAhead ? "a2/ALPHA" : "a2/alpha");
  }
}

// Lines joined to their part with read-ahead on, the part changed by the station on each line
// (as a posting does): a change that moves the part in no key order is what the next line shows,
// from the row kept for it (another station's change since is not read, as for any read-ahead),
// and the part, read watched, can be changed again; a change that moves it in a key order makes
// the next line read it again.
TEST_P(ViewTest, APartTheStationChangedShowsOnTheNextLineJoinedToIt) {
  s.addLine("A", 3, "a3");
  s.addLine("C", 2, "c2");
  s.parts->send("QUICKSCAN=on");
  s.lines->send("QUICKSCAN=on");
  Station other{place.location()};
  other.openAll();
  auto otherSets = [&](const char* code, int qty) {
    other.parts->clear();
    other.part.CODE = code;
    ASSERT_EQ(other.parts->get(other.parts->key("PRT:CODEKEY")), kOk);
    other.part.QTY = qty;
    ASSERT_EQ(other.parts->change(), kOk);
  };
  View v(*s.lines);
  v.setOrder(s.lines->key("LIN:PARTKEY"));
  v.join(*s.parts, s.parts->key("PRT:CODEKEY"), {s.lines->field("LIN:PART")->cell});
  ASSERT_EQ(v.open(), kOk);
  auto nextLine = [&](const char* note) {
    s.parts->watch();
    ASSERT_EQ(v.next(), kOk);
    ASSERT_EQ(s.line.NOTE, note);
  };

  nextLine("a1");
  s.part.QTY = s.part.QTY + 10;
  s.part.PRICE = 2.5;
  s.part.WEIGHT = 0.125;
  ASSERT_EQ(s.parts->change(), kOk);
  nextLine("a2");
  EXPECT_EQ(s.part.QTY, 11);
  EXPECT_EQ(s.part.PRICE, 2.5);
  EXPECT_EQ(s.part.WEIGHT, 0.125);
  s.part.QTY = s.part.QTY + 10;
  ASSERT_EQ(s.parts->change(), kOk) << "the version written is the one kept";
  otherSets("A", 500);
  nextLine("a3");
  EXPECT_EQ(s.part.QTY, 21);
  EXPECT_EQ(s.part.PRICE, 2.5);
  EXPECT_EQ(s.part.NAME, "alpha");

  nextLine("c1");
  EXPECT_EQ(s.part.NAME, "gamma");
  s.part.NAME = "delta";  // NAMEKEY order: the part moves
  s.part.QTY = 4;
  ASSERT_EQ(s.parts->change(), kOk);
  otherSets("C", 40);
  nextLine("c2");
  EXPECT_EQ(s.part.NAME, "delta");
  EXPECT_EQ(s.part.QTY, 40) << "read again, with the other station's change";
  s.part.QTY = 41;
  EXPECT_EQ(s.parts->change(), kOk);
}

// A page read ahead is one state of the file: another station's change after the first row
// does not show on the page, and the rows read ahead and not used are gone once it is filled.
TEST_P(ViewTest, APageReadAheadIsOneStateAndWhatItDidNotUseIsDropped) {
  View v(*s.parts);
  v.setOrder(s.parts->key("PRT:CODEKEY"));
  ASSERT_EQ(v.open(), kOk);
  Station other{place.location()};
  other.openAll();
  auto rename = [&](const char* code, const char* name) {
    other.parts->clear();
    other.part.CODE = code;
    ASSERT_EQ(other.parts->get(other.parts->key("PRT:CODEKEY")), kOk);
    other.part.NAME = name;
    ASSERT_EQ(other.parts->change(), kOk);
  };
  v.readAhead(3);  // one more than the page uses
  ASSERT_EQ(v.next(), kOk);
  EXPECT_EQ(s.part.NAME, "alpha");
  rename("B", "BETA");
  ASSERT_EQ(v.next(), kOk);
  EXPECT_EQ(s.part.NAME, "beta") << "read with A, before the change";
  rename("C", "GAMMA");
  v.readAhead(0);
  ASSERT_EQ(v.next(), kOk);
  EXPECT_EQ(s.part.NAME, "GAMMA");
  ASSERT_EQ(v.previous(), kOk);
  EXPECT_EQ(s.part.NAME, "BETA");
}

// A range held as a key prefix: reads in either direction end at its ends, from the buffer's
// value or from a position in it, with read-ahead as a page reads.
TEST_P(ViewTest, AHeldKeyPrefixReadsNothingOutsideItsRange) {
  View v(*s.lines);
  v.setOrder(s.lines->key("LIN:PARTKEY"));
  v.holdKeyPrefix(1);
  ASSERT_EQ(v.open(), kOk);
  auto notes = [&](bool forward) {
    std::vector<std::string> out;
    while ((forward ? v.next() : v.previous()) == kOk) out.push_back(s.line.NOTE.str());
    return out;
  };
  for (int ahead : {0, 20}) {
    SCOPED_TRACE(ahead);
    v.readAhead(ahead);
    s.line.PART = "a";
    s.line.SEQ = 0;
    ASSERT_EQ(v.setAtValue(), kOk);
    EXPECT_EQ(notes(true), (std::vector<std::string>{"a1", "a2"}));
    s.line.PART = "A";
    ASSERT_EQ(v.set(), kOk);
    EXPECT_EQ(notes(false), (std::vector<std::string>{"a2", "a1"}));
    s.line.PART = "C";
    ASSERT_EQ(v.set(), kOk);
    ASSERT_EQ(v.next(), kOk);
    const std::string c1 = v.position();
    s.line.PART = "A";  // the position, not the buffer, holds the range of a reset
    ASSERT_EQ(v.reset(c1), kOk);
    EXPECT_EQ(notes(false), (std::vector<std::string>{"c1"}));
    s.line.PART = "B";
    ASSERT_EQ(v.set(), kOk);
    EXPECT_EQ(notes(true), std::vector<std::string>{});
  }
}

TEST_P(ViewTest, PositionsResumeForwardAndBackwardFromAnyRow) {
  View v(*s.parts);
  v.setOrder(s.parts->key("PRT:CODEKEY"));
  joinLines(v);
  ASSERT_EQ(v.open(), kOk);
  std::vector<std::string> positions;
  while (v.next() == kOk) positions.push_back(v.position());
  ASSERT_EQ(positions.size(), 4u);
  const std::vector<std::string> all{"A/a1", "A/a2", "B/", "C/c1"};
  for (size_t i = 0; i < positions.size(); ++i) {
    ASSERT_EQ(v.reset(positions[i]), kOk);
    std::vector<std::string> fwd = rows(v);
    EXPECT_EQ(fwd, std::vector<std::string>(all.begin() + long(i), all.end())) << i;
    ASSERT_EQ(v.reset(positions[i]), kOk);
    std::vector<std::string> back = rows(v, false);
    std::vector<std::string> expect(all.begin(), all.begin() + long(i) + 1);
    std::reverse(expect.begin(), expect.end());
    EXPECT_EQ(back, expect) << i;
  }
  // Read one row, then step back and forth around it.
  ASSERT_EQ(v.reset(positions[1]), kOk);
  ASSERT_EQ(v.next(), kOk);
  EXPECT_EQ(rows(v, false, 1), (std::vector<std::string>{"A/a1"}));
  EXPECT_EQ(rows(v, true, 2), (std::vector<std::string>{"A/a2", "B/"}));

  // A row whose joined record has gone resumes at the next match.
  s.lines->clear();
  s.line.PART = "A";
  s.line.SEQ = 2;
  ASSERT_EQ(s.lines->get(s.lines->key("LIN:PARTKEY")), kOk);
  ASSERT_EQ(s.lines->remove(), kOk);
  ASSERT_EQ(v.reset(positions[1]), kOk);
  EXPECT_EQ(rows(v), (std::vector<std::string>{"B/", "C/c1"}));
  EXPECT_EQ(v.reset("junk"), kBadPosition);
}

// Going on past a row, as a page goes on from its first or last row: the rows after it (or
// before it) follow, whether or not its record is still there, in a view of one file and in a
// joined one, within a held key prefix, with read-ahead on or off.
TEST_P(ViewTest, GoingOnPastAPositionReadsItsNeighboursWhetherOrNotItsRecordIsThere) {
  auto positionsOf = [&](View& v) {
    std::vector<std::string> out;
    EXPECT_EQ(v.set(), kOk);
    while (v.next() == kOk) out.push_back(v.position());
    return out;
  };
  auto checkEveryRow = [&](View& v, const std::vector<std::string>& all) {
    const std::vector<std::string> positions = positionsOf(v);
    ASSERT_EQ(positions.size(), all.size());
    for (int ahead : {0, 20}) {
      for (size_t i = 0; i < positions.size(); ++i) {
        SCOPED_TRACE(std::to_string(ahead) + " ahead, row " + std::to_string(i));
        v.readAhead(ahead);
        ASSERT_EQ(v.resetPast(positions[i]), kOk);
        EXPECT_EQ(rows(v), std::vector<std::string>(all.begin() + long(i) + 1, all.end()));
        ASSERT_EQ(v.resetPast(positions[i]), kOk);
        std::vector<std::string> expect(all.begin(), all.begin() + long(i));
        std::reverse(expect.begin(), expect.end());
        EXPECT_EQ(rows(v, false), expect);
      }
      v.readAhead(0);
    }
  };
  auto removeLine = [&](const char* part, int seq) {
    s.lines->clear();
    s.line.PART = part;
    s.line.SEQ = seq;
    ASSERT_EQ(s.lines->get(s.lines->key("LIN:PARTKEY")), kOk);
    ASSERT_EQ(s.lines->remove(), kOk);
  };

  View single(*s.parts);
  single.setOrder(s.parts->key("PRT:CODEKEY"));
  ASSERT_EQ(single.open(), kOk);
  checkEveryRow(single, {"A/", "B/", "C/"});
  const std::vector<std::string> parts = positionsOf(single);

  View joined(*s.parts);
  joined.setOrder(s.parts->key("PRT:CODEKEY"));
  joinLines(joined);
  ASSERT_EQ(joined.open(), kOk);
  checkEveryRow(joined, {"A/a1", "A/a2", "B/", "C/c1"});

  View ranged(*s.lines);
  ranged.setOrder(s.lines->key("LIN:PARTKEY"));
  ranged.holdKeyPrefix(1);
  ASSERT_EQ(ranged.open(), kOk);
  s.line.PART = "A";
  s.line.SEQ = 0;
  ASSERT_EQ(ranged.setAtValue(), kOk);
  ASSERT_EQ(ranged.next(), kOk);
  const std::string a1 = ranged.position();
  ASSERT_EQ(ranged.next(), kOk);
  const std::string a2 = ranged.position();
  auto notes = [&](bool forward) {
    std::vector<std::string> out;
    while ((forward ? ranged.next() : ranged.previous()) == kOk) out.push_back(s.line.NOTE.str());
    return out;
  };
  s.line.PART = "C";  // the position, not the buffer, holds the range
  ASSERT_EQ(ranged.resetPast(a1), kOk);
  EXPECT_EQ(notes(true), (std::vector<std::string>{"a2"}));
  ASSERT_EQ(ranged.resetPast(a2), kOk);
  EXPECT_EQ(notes(true), std::vector<std::string>{}) << "c1 lies outside the range";
  ASSERT_EQ(ranged.resetPast(a2), kOk);
  EXPECT_EQ(notes(false), (std::vector<std::string>{"a1"}));

  // Rows whose records have gone: their neighbours follow on either side.
  const std::vector<std::string> lines = positionsOf(joined);
  s.parts->clear();
  s.part.CODE = "B";
  ASSERT_EQ(s.parts->get(s.parts->key("PRT:CODEKEY")), kOk);
  ASSERT_EQ(s.parts->remove(), kOk);
  removeLine("A", 2);
  for (int ahead : {0, 20}) {
    SCOPED_TRACE(std::to_string(ahead) + " ahead");
    single.readAhead(ahead);
    joined.readAhead(ahead);
    s.lines->clear();  // the joined view's reads leave a line in its buffer
    ASSERT_EQ(single.resetPast(parts[1]), kOk);
    EXPECT_EQ(rows(single), (std::vector<std::string>{"C/"}));
    ASSERT_EQ(single.resetPast(parts[1]), kOk);
    EXPECT_EQ(rows(single, false), (std::vector<std::string>{"A/"}));
    ASSERT_EQ(joined.resetPast(lines[1]), kOk);
    EXPECT_EQ(rows(joined), (std::vector<std::string>{"C/c1"}));
    ASSERT_EQ(joined.resetPast(lines[1]), kOk);
    EXPECT_EQ(rows(joined, false), (std::vector<std::string>{"A/a1"}));
  }

  EXPECT_EQ(single.resetPast("junk"), kBadPosition);
  EXPECT_EQ(single.resetPast(lines[0]), kBadPosition) << "a position of a joined view";
  EXPECT_EQ(joined.resetPast(parts[0]), kBadPosition) << "a position of one file";
}

TEST_P(ViewTest, SetAtValueStartsAtTheBuffersKey) {
  View v(*s.parts);
  v.setOrder(s.parts->key("PRT:CODEKEY"));
  ASSERT_EQ(v.open(), kOk);
  s.part.CODE = "b";
  ASSERT_EQ(v.setAtValue(), kOk);
  EXPECT_EQ(rows(v), (std::vector<std::string>{"B/", "C/"}));
  s.part.CODE = "Z";
  ASSERT_EQ(v.setAtValue(), kOk);
  EXPECT_EQ(v.next(), kNoRecord);
  ASSERT_EQ(v.setAtValue(), kOk);
  EXPECT_EQ(rows(v, false), (std::vector<std::string>{"C/", "B/", "A/"}));
}

TEST_P(ViewTest, ProjectedRowsMustBeReadAgainBeforeAWriteAndWatchHolds) {
  View v(*s.parts);
  v.setOrder(s.parts->key("PRT:CODEKEY"));
  v.project({"PRT:CODE", "PRT:QTY"});
  ASSERT_EQ(v.open(), kOk);
  s.part.NAME = "untouched";
  ASSERT_EQ(v.next(), kOk);
  EXPECT_EQ(s.part.CODE, "A");
  EXPECT_EQ(s.part.NAME, "untouched");  // not projected, not read
  EXPECT_EQ(s.parts->change(), kNoRecord);

  std::string pos = v.position();
  Station other{place.location()};
  other.openAll();
  v.watch();
  ASSERT_EQ(v.reget(pos), kOk);
  EXPECT_EQ(s.part.NAME, "alpha");
  other.part.CODE = "A";
  ASSERT_EQ(other.parts->get(other.parts->key("PRT:CODEKEY")), kOk);
  other.part.QTY = 11;
  ASSERT_EQ(other.parts->change(), kOk);
  s.part.QTY = 12;
  EXPECT_EQ(s.parts->change(), kChangedByOther);
  ASSERT_EQ(v.reget(pos), kOk);
  s.part.QTY = 12;
  EXPECT_EQ(s.parts->change(), kOk);
}

INSTANTIATE_TEST_SUITE_P(Engines, ViewTest, qv::testing::allEngines(),
                         [](const auto& info) { return qv::testing::engineName(info); });

}  // namespace
}  // namespace qv::files
