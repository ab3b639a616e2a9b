// Every storage engine through the storage interface alone: layout checks, keyset reads, locks,
// versions and transactions, each on real data in a place of its own (a temporary folder, or a
// schema of its own on the test run's server).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/files/cursor.h"
#include "platform/files/location/data_location.h"
#include "platform/files/sqlite/fault_injection.h"
#include "platform/files/sqlite/sqlite_storage.h"
#include "platform/values/text.h"
#include "tests/platform/files/temp_dir.h"
#include "tests/support/data_place.h"

namespace qv::files {
namespace {

using qv::testing::DataPlace;
using qv::testing::Engine;
using testing::TempDir;

// The tests address columns and keys by position: QTY is column 2, DAY is column 3, and key 2 is
// DAY followed by CODE. Reordering either list silently changes what they read. Only CODEKEY is
// unique, so names may repeat in key 1, while entries of key 2 still differ because they end in
// CODE.
TableDef itemsDef() {
  TableDef d;
  d.label = "ITEMS";
  d.columns = {{"CODE", ColumnType::Text, 10, 0},    {"NAME", ColumnType::Text, 20, 0},
               {"QTY", ColumnType::Long, 0, 0},      {"DAY", ColumnType::Date, 0, 0},
               {"PRICE", ColumnType::Decimal, 9, 2}, {"WEIGHT", ColumnType::Real, 0, 0}};
  d.keys = {{"ITM:CODEKEY", {0}, true}, {"ITM:NAMEKEY", {1}, false}, {"ITM:DAYKEY", {3, 0}, false}};
  return d;
}

// The values follow the column order of itemsDef and must match its kinds: the decimal PRICE is
// given as an integer and the real WEIGHT as a double. The id and version are left as Row makes
// them; tests read the id from the same row after insert.
Row item(std::string code, std::string name, int64_t qty = 0, int64_t day = 0) {
  Row r;
  r.values = {Datum(std::move(code)),
              Datum(std::move(name)),
              Datum(qty),
              Datum(day),
              Datum(int64_t{0}),
              Datum(0.0)};
  return r;
}

// The index counts the values the row holds, not the table's columns. A cursor configured with
// only column 1 puts the name at index 0. A value of another kind makes std::get throw.
std::string text(const Row& r, size_t i) { return std::get<std::string>(r.values[i]); }

// Items grouped by day in the day key: none on day 1, two on day 2, three, four, none on day 5,
// one on day 6, added out of order.
void fillDays(Table& t) {
  // The letter of a code stands for its day and the digit for its place within it, so key 2 must
  // give B1, B2, C1 to C3, D1 to D4, F1. A failed assertion here leaves only this helper, and the
  // calling test goes on.
  for (auto [code, day] : std::vector<std::pair<const char*, int64_t>>{{"D3", 4},
                                                                       {"B2", 2},
                                                                       {"C1", 3},
                                                                       {"F1", 6},
                                                                       {"D1", 4},
                                                                       {"C3", 3},
                                                                       {"B1", 2},
                                                                       {"D4", 4},
                                                                       {"C2", 3},
                                                                       {"D2", 4}}) {
    Row r = item(code, "n", 0, day);
    ASSERT_TRUE(t.insert(r).ok());
  }
}

// Runs once per engine on a newly created ITEMS table. SetUp leaves the table closed, so a test
// picks its own access and can hold handles from several storages at once. A skip or a fatal
// failure in SetUp keeps the test body from running.
class StorageTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    QV_SKIP_UNLESS_AVAILABLE(place);
    ASSERT_TRUE(openDataLocation(place.location(), storage).ok());
    Status s = storage->create(def);
    ASSERT_TRUE(s.ok()) << s.code << " " << s.driverCode << " " << s.driverMessage;
  }
  // Fatal assertions need a void function, so a failed open is only recorded here and the caller
  // still gets the pointer. A caller that can meet a failure must test the pointer before using
  // it.
  std::unique_ptr<Table> openTable(Access a = Access::Shared) {
    std::unique_ptr<Table> t;
    Status s = storage->open(def, a, t);
    EXPECT_TRUE(s.ok()) << s.code;
    return t;
  }
  // A second Storage on the same place plays another station: its opens, writes and transactions
  // compete with those of the fixture's own storage.
  std::unique_ptr<Storage> secondStation() {
    std::unique_ptr<Storage> s;
    EXPECT_TRUE(openDataLocation(place.location(), s).ok());
    return s;
  }
  // Codes read in the order of a key, through a cursor reading `batch` records at a time.
  std::vector<std::string> inOrder(Table& t, int key, bool forward = true, int batch = 1) {
    // The context is declared before the cursor that is given its address, so it outlives it. The
    // loop ends on whatever status is not ok, so a failed read shows up as a list that is too
    // short. Reading backwards with a new cursor begins at the last record.
    ReadContext ctx;
    ctx.batch = batch;
    Cursor c;
    // Only column 0 is read, so index 0 is the code whichever key sets the order.
    c.configure(&t, &ctx, key, {0});
    std::vector<std::string> codes;
    Row r;
    while ((forward ? c.next(r) : c.previous(r)).ok()) codes.push_back(text(r, 0));
    return codes;
  }

  // Members are destroyed in reverse order, so the storage is closed before the place holding its
  // data goes away. Keep the place declared first.
  DataPlace place{GetParam()};
  TableDef def = itemsDef();
  std::unique_ptr<Storage> storage;
};

TEST_P(StorageTest, OpenReportsMissingFileWrongLayoutAndAnotherProgramsTable) {
  std::unique_ptr<Table> t;
  TableDef other = def;
  other.label = "NOTTHERE";
  EXPECT_EQ(storage->open(other, Access::Shared, t).code, kNoSuchFile);

  // The changes are lambdas without captures, which convert to plain function pointers. Each one
  // alters a single property of the definition, so a case that opens points to the one check that
  // let it through.
  struct Case {
    const char* what;
    void (*change)(TableDef&);
  };
  const Case cases[] = {
      {"text width", [](TableDef& d) { d.columns[1].width = 21; }},
      {"decimal places", [](TableDef& d) { d.columns[4].places = 3; }},
      {"kind", [](TableDef& d) { d.columns[5].type = ColumnType::Decimal; }},
      {"long as date", [](TableDef& d) { d.columns[2].type = ColumnType::Date; }},
      {"extra field",
       [](TableDef& d) {
         d.columns.push_back({"MORE", ColumnType::Long, 0, 0});
       }},
      {"renamed field", [](TableDef& d) { d.columns[2].name = "QUANTITY"; }},
  };
  for (const auto& c : cases) {
    TableDef changed = def;
    c.change(changed);
    EXPECT_EQ(storage->open(changed, Access::Shared, t).code, kBadLayout) << c.what;
  }

  // A table of the same label that another tool made, even with this program's first columns.
  storage.reset();
  // The fixture's storage is released before the SQL runs and opened anew afterwards, so the
  // outside change is not made under an open storage.
  ASSERT_TRUE(place
                  .runSql("CREATE TABLE \"FOREIGN\" (\"_id\" INTEGER PRIMARY KEY, \"_version\" "
                          "INTEGER, \"CODE\" VARCHAR(10))")
                  .ok());
  ASSERT_TRUE(openDataLocation(place.location(), storage).ok());
  // The definition is cut down to CODE, which the foreign table has at the same width, and its
  // keys are dropped. Neither a differing program column nor a missing key can then be the reason
  // for the refusal.
  TableDef foreign = def;
  foreign.label = "FOREIGN";
  foreign.columns.resize(1);
  foreign.keys.clear();
  EXPECT_EQ(storage->open(foreign, Access::Shared, t).code, kBadLayout);
}

TEST(SqliteStorage, AFileThatIsNotADatabaseIsNotADataFile) {
  TempDir dir;
  std::unique_ptr<Storage> storage;
  // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
  // the file closed before the storage opens the folder. Opening the storage is expected to
  // succeed; the bad file is reported only when a table is opened.
  std::ofstream(dir.path() / sqlite::kDatabaseFileName, std::ios::trunc)
      << "this is a text file, not a database, and long enough to hold a header of one";
  ASSERT_TRUE(sqlite::openStorage(dir.path(), storage).ok());
  std::unique_ptr<Table> t;
  EXPECT_EQ(storage->open(itemsDef(), Access::Shared, t).code, kBadLayout);
}

// Keys lost or made otherwise by an outside tool, on every engine.
TEST_P(StorageTest, MissingOrRedefinedKeyIsReportedAndRebuilt) {
  {
    // The block closes the table before the loop below releases the storage. Names repeat every
    // seven records, so 300 records share seven names and the rebuilt key has to cope with many
    // duplicates.
    auto t = openTable();
    for (int i = 0; i < 300; ++i) {
      Row r = item("C" + std::to_string(1000 + i), "name " + std::to_string(i % 7), i);
      ASSERT_TRUE(t->insert(r).ok());
    }
  }
  struct Case {
    const char* what;
    const char* sql;
  };
  // The second case keeps the name of the key but puts it on CODE, so looking for the name alone
  // would not find the damage. It runs on the table the first case rebuilt, which is why its DROP
  // INDEX has something to drop.
  const Case cases[] = {
      {"missing", "DROP INDEX \"ITM:NAMEKEY\""},
      {"redefined",
       "DROP INDEX \"ITM:NAMEKEY\"; CREATE INDEX \"ITM:NAMEKEY\" ON \"ITEMS\" (\"CODE\")"},
  };
  for (const auto& c : cases) {
    storage.reset();
    ASSERT_TRUE(place.runSql(c.sql).ok()) << c.what;
    ASSERT_TRUE(openDataLocation(place.location(), storage).ok());
    std::unique_ptr<Table> t;
    EXPECT_EQ(storage->open(def, Access::Shared, t).code, kKeysDamaged) << c.what;
    Status rebuilt = storage->rebuildKeys(def);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.code << " " << rebuilt.driverCode << " "
                              << rebuilt.driverMessage;
    t = openTable();
    ASSERT_TRUE(t);
    // Counting through key 1 reads the table by way of the rebuilt key, so a record the rebuild
    // left out would be missed here even though the open succeeded.
    EXPECT_EQ(inOrder(*t, 1).size(), 300u) << c.what;
  }
}

TEST(SqliteStorage, OverwrittenKeyIsReportedAndRebuilt) {
  TempDir dir;
  TableDef def = itemsDef();
  {
    std::unique_ptr<Storage> storage;
    ASSERT_TRUE(sqlite::openStorage(dir.path(), storage).ok());
    ASSERT_TRUE(storage->create(def).ok());
    std::unique_ptr<Table> t;
    ASSERT_TRUE(storage->open(def, Access::Shared, t).ok());
    for (int i = 0; i < 300; ++i) {
      Row r = item("C" + std::to_string(1000 + i), "name " + std::to_string(i % 7), i);
      ASSERT_TRUE(t->insert(r).ok());
    }
  }
  // Both handles went out of scope with the block above, so the damage is done to a closed
  // database. The key's definition is not what changes here, which sets this case apart from the
  // missing and redefined keys.
  ASSERT_TRUE(sqlite::damageKey(dir.path(), "ITM:NAMEKEY", sqlite::KeyDamage::Overwritten).ok());
  std::unique_ptr<Storage> storage;
  ASSERT_TRUE(sqlite::openStorage(dir.path(), storage).ok());
  std::unique_ptr<Table> t;
  EXPECT_EQ(storage->open(def, Access::Shared, t).code, kKeysDamaged);
  ASSERT_TRUE(storage->rebuildKeys(def).ok());
  EXPECT_TRUE(storage->open(def, Access::Shared, t).ok());
}

TEST_P(StorageTest, TextKeysIgnoreCaseAndTrailingBlanksAndDuplicatesKeepInsertionOrder) {
  auto t = openTable();
  // Values arrive trimmed from the driver; the engine must compare them without case.
  for (auto [code, name] : std::vector<std::pair<const char*, const char*>>{{"b2", "Smith"},
                                                                            {"A1", "smith"},
                                                                            {"a3", "Jones"},
                                                                            {"B1", "SMITH"},
                                                                            {"10", "x"},
                                                                            {"9", "x"}}) {
    Row r = item(code, name);
    ASSERT_TRUE(t->insert(r).ok());
  }
  // Digits compare as text, so "10" comes before "9", and case is ignored, so "A1" comes before
  // "a3" and "B1" before "b2".
  EXPECT_EQ(inOrder(*t, 0), (std::vector<std::string>{"10", "9", "A1", "a3", "B1", "b2"}));
  // Equal names (any case) keep the order they were added in, both ways and in any batch size.
  for (int batch : {1, 2, 64}) {
    // Jones comes first, then the three spellings of Smith in the order they were added (b2, A1,
    // B1), then the two records named x. A batch of 1 or 2 ends inside the Smith group, so the
    // next read has to resume among equal names without skipping or repeating one.
    EXPECT_EQ(inOrder(*t, 1, true, batch),
              (std::vector<std::string>{"a3", "b2", "A1", "B1", "10", "9"}))
        << batch;
    EXPECT_EQ(inOrder(*t, 1, false, batch),
              (std::vector<std::string>{"9", "10", "B1", "A1", "b2", "a3"}))
        << batch;
  }
  // The unique key ignores case as well, so "a1" collides with the stored "A1".
  Row dup = item("a1", "other");
  EXPECT_EQ(t->insert(dup).code, kDuplicateKey);
}

TEST_P(StorageTest, CursorPositionsAtValueAtRecordAndStepsBothWays) {
  auto t = openTable();
  for (const char* c : {"A", "C", "E", "G"}) {
    Row r = item(c, "n");
    ASSERT_TRUE(t->insert(r).ok());
  }
  ReadContext ctx;
  Cursor c;
  c.configure(t.get(), &ctx, 0, {0});
  Row r;
  // No record has the code D, so the position falls between C and E. Reading forward gives E, and
  // stepping back from E gives C. The lower-case "d" below lands in the same gap.
  c.toValue({Datum(std::string("D")), Datum(std::string())});
  ASSERT_TRUE(c.next(r).ok());
  EXPECT_EQ(text(r, 0), "E");
  ASSERT_TRUE(c.previous(r).ok());
  EXPECT_EQ(text(r, 0), "C");
  c.toValue({Datum(std::string("d"))});
  ASSERT_TRUE(c.previous(r).ok());
  EXPECT_EQ(text(r, 0), "C");
  // When a record has the value itself, the position is just before it, so the first forward read
  // returns that record and does not pass it.
  c.toValue({Datum(std::string("E"))});
  ASSERT_TRUE(c.next(r).ok());
  EXPECT_EQ(text(r, 0), "E");

  // At a record: the same record again, or its neighbour once it is gone.
  ASSERT_TRUE(c.next(r).ok());
  Row g = r;
  // A position at a record also returns the record itself first. The read past G then finds
  // nothing but leaves the cursor standing on G, so the step back gives E and not G again.
  c.toRecord(c.keyOf(g), g.id);
  ASSERT_TRUE(c.next(r).ok());
  EXPECT_EQ(r.id, g.id);
  EXPECT_EQ(c.next(r).code, kNoRecord);
  ASSERT_TRUE(c.previous(r).ok());
  EXPECT_EQ(text(r, 0), "E");
  // The row still holds the key and id of E after the removal, and these are enough to find the
  // place: the next record from there is G.
  ASSERT_TRUE(t->remove(r.id, nullptr).ok());
  c.toRecord(c.keyOf(r), r.id);
  ASSERT_TRUE(c.next(r).ok());
  EXPECT_EQ(text(r, 0), "G");

  // From the start position the direction of the first read picks the end of the file, so a
  // backward read gives the last record.
  c.toStart();
  ASSERT_TRUE(c.previous(r).ok());
  EXPECT_EQ(text(r, 0), "G");
}

TEST_P(StorageTest, PrefixCursorReadsOnlyMatchingRecordsInKeyOrder) {
  auto t = openTable();
  for (auto [code, day] : std::vector<std::pair<const char*, int64_t>>{
           {"X3", 5}, {"X1", 5}, {"Y", 4}, {"X2", 5}, {"Z", 6}}) {
    Row r = item(code, "n", 0, day);
    ASSERT_TRUE(t->insert(r).ok());
  }
  ReadContext ctx;
  Cursor c;
  // The last argument holds the first key component, DAY, equal to the prefix. Y on day 4 and Z on
  // day 6 lie directly on either side of the range, so a read that overran it in either direction
  // would pick one up.
  c.configure(t.get(), &ctx, 2, {0}, 1);
  c.setPrefix({Datum(int64_t{5})});
  std::vector<std::string> got;
  Row r;
  while (c.next(r).ok()) got.push_back(text(r, 0));
  EXPECT_EQ(got, (std::vector<std::string>{"X1", "X2", "X3"}));
}

// Reading into kept rows gives what scan gives, overwriting rows of other shapes and lengths.
TEST_P(StorageTest, AScanIntoKeptRowsReadsWhatAScanReads) {
  auto t = openTable();
  for (const char* code : {"A", "B", "C"}) {
    Row r = item(code, std::string(20, code[0]), 7);  // the name at its full width
    ASSERT_TRUE(t->insert(r).ok());
  }
  Scan scan;
  scan.key = 0;
  scan.limit = 2;
  std::vector<Row> fresh;
  ASSERT_TRUE(t->scan(scan, fresh).ok());
  // There is one row more than the scan may return, and the first two hold too few and too many
  // values, in the wrong kinds. The read must reshape those it fills and leave the vector at three
  // rows, with n alone telling how many are valid.
  std::vector<Row> kept(3);
  kept[0].values = {Datum(1.5)};
  kept[1].values = {Datum(std::string(100, 'x')),
                    Datum(int64_t{1}),
                    Datum(int64_t{2}),
                    Datum(int64_t{3}),
                    Datum(int64_t{4}),
                    Datum(0.0),
                    Datum(int64_t{6})};
  // The starting value is one the scan cannot return, so a count left unset would be noticed.
  size_t n = 99;
  ASSERT_TRUE(t->scanInto(scan, kept, n).ok());
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(kept.size(), 3u);
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(kept[i].id, fresh[i].id);
    EXPECT_EQ(kept[i].version, fresh[i].version);
    EXPECT_EQ(kept[i].values, fresh[i].values);
  }
  scan.limit = 5;
  ASSERT_TRUE(t->scanInto(scan, kept, n).ok());
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(text(kept[2], 0), "C");
}

TEST_P(StorageTest, ReadAheadIsDroppedAfterTheStationWrites) {
  auto t = openTable();
  for (const char* c : {"A", "B", "C"}) {
    Row r = item(c, "n", 1);
    ASSERT_TRUE(t->insert(r).ok());
  }
  ReadContext ctx;
  ctx.batch = 64;
  Cursor c;
  // The cursor reads CODE and QTY only, so the quantity is at index 1 of its rows, while the fully
  // fetched row below has it at index 2.
  c.configure(t.get(), &ctx, 0, {0, 2});
  Row a, b;
  ASSERT_TRUE(c.next(a).ok());
  Row full;
  ASSERT_TRUE(t->fetch(a.id, {}, full).ok());
  // Change B behind the cursor's back, as a posting pass does, and tell the cursor.
  Row bRow;
  ASSERT_TRUE(c.next(bRow).ok());
  // Going back to A makes B the next record again, at a time when a batch of 64 has already taken
  // it in. Without the note below, the cursor could serve B with its old quantity of 1.
  c.toRecord(c.keyOf(a), a.id);
  ASSERT_TRUE(c.next(a).ok());
  Row stored;
  ASSERT_TRUE(t->fetch(bRow.id, {}, stored).ok());
  stored.values[2] = Datum(int64_t{42});
  ASSERT_TRUE(t->update(stored, nullptr).ok());
  ctx.note(stored.id, false);
  ASSERT_TRUE(c.next(b).ok());
  EXPECT_EQ(std::get<int64_t>(b.values[1]), 42);
}

// With read-ahead, a range entered again with the same prefix (the lines of one invoice joined
// to their invoice) is served from what its start gave, until the station writes a record of it.
TEST_P(StorageTest, ARangeEnteredAgainIsReadAgainOnlyAfterTheStationWroteInIt) {
  auto t = openTable();
  for (const char* code : {"X1", "X2", "Y1"}) {
    Row r = item(code, "n", 1, code[0] == 'X' ? 5 : 4);
    ASSERT_TRUE(t->insert(r).ok());
  }
  ReadContext ctx;
  ctx.batch = 64;
  Cursor c;
  c.configure(t.get(), &ctx, 2, {0, 2}, 1);
  // Setting the prefix again enters the range from its start, so each call returns X1 with the
  // quantity the cursor currently believes in.
  auto firstQty = [&] {
    c.setPrefix({Datum(int64_t{5})});
    Row r;
    EXPECT_TRUE(c.next(r).ok());
    return std::pair(text(r, 0), std::get<int64_t>(r.values[1]));
  };
  EXPECT_EQ(firstQty(), std::pair(std::string("X1"), int64_t{1}));
  // Written behind the cursor without telling it: the range is not read again.
  Row stored;
  std::vector<Row> rows;
  Scan scan;
  scan.key = 0;
  scan.limit = 1;
  // The array has a name so that it still exists when the scan reads the prefix.
  const Datum x1[] = {Datum(std::string("X1"))};
  scan.prefix = x1;
  ASSERT_TRUE(t->scan(scan, rows).ok());
  ASSERT_EQ(rows.size(), 1u);
  stored = rows[0];
  stored.values[2] = Datum(int64_t{42});
  ASSERT_TRUE(t->update(stored, nullptr).ok());
  // The old quantity is the expected answer here: the cursor learns of a write only through the
  // note on its context. Code that writes behind a cursor must therefore note the record, as the
  // next step does.
  EXPECT_EQ(firstQty().second, 1) << "the range was read again";
  // Told of the write, it is.
  ctx.note(stored.id, false);
  EXPECT_EQ(firstQty().second, 42);
  // Another range in between: read afresh.
  c.setPrefix({Datum(int64_t{4})});
  Row y;
  ASSERT_TRUE(c.next(y).ok());
  EXPECT_EQ(text(y, 0), "Y1");
  EXPECT_EQ(firstQty(), std::pair(std::string("X1"), int64_t{42}));
  Row second;
  ASSERT_TRUE(c.next(second).ok());
  EXPECT_EQ(text(second, 0), "X2");
  EXPECT_EQ(c.next(second).code, kNoRecord);
}

TEST_P(StorageTest, WatchedWriteFailsWhenAnotherStationWroteOrDeleted) {
  auto mine = openTable();
  Row r = item("A", "n");
  ASSERT_TRUE(mine->insert(r).ok());
  auto other = secondStation();
  std::unique_ptr<Table> theirs;
  ASSERT_TRUE(other->open(def, Access::Shared, theirs).ok());

  Row read;
  ASSERT_TRUE(mine->fetch(r.id, {}, read).ok());
  // The version read with the record is what a watched write is checked against. Passing its
  // address asks for the check; the null pointer used for the other station writes whatever the
  // version is.
  int64_t seen = read.version;
  Row them;
  ASSERT_TRUE(theirs->fetch(r.id, {}, them).ok());
  them.values[2] = Datum(int64_t{7});
  ASSERT_TRUE(theirs->update(them, nullptr).ok());

  read.values[2] = Datum(int64_t{8});
  EXPECT_EQ(mine->update(read, &seen).code, kChangedByOther);
  EXPECT_EQ(mine->remove(read.id, &seen).code, kChangedByOther);
  // Read again, the write goes through.
  ASSERT_TRUE(mine->fetch(r.id, {}, read).ok());
  seen = read.version;
  read.values[2] = Datum(int64_t{8});
  ASSERT_TRUE(mine->update(read, &seen).ok());
  // A successful update puts the new version into the row, so the same row can be written again
  // without being fetched first.
  EXPECT_NE(read.version, seen);

  ASSERT_TRUE(theirs->remove(r.id, nullptr).ok());
  // The expected version is a copy because update may change the one in the row. A record that has
  // been deleted gives the same code as one that was changed.
  int64_t now = read.version;
  EXPECT_EQ(mine->update(read, &now).code, kChangedByOther);
}

TEST_P(StorageTest, ExclusiveUseExcludesEveryOtherOpen) {
  auto other = secondStation();
  std::unique_ptr<Table> a, b;
  ASSERT_TRUE(storage->open(def, Access::Shared, a).ok());
  EXPECT_EQ(other->open(def, Access::Exclusive, b).code, kAccessDenied);
  ASSERT_TRUE(other->open(def, Access::Shared, b).ok());
  // Creating, emptying and rebuilding need the table to themselves, so they are refused while
  // shared handles are open, even when the request comes through one of those handles.
  EXPECT_EQ(storage->create(def).code, kAccessDenied);
  EXPECT_EQ(a->empty().code, kAccessDenied);
  a.reset();
  b.reset();
  ASSERT_TRUE(other->open(def, Access::Exclusive, b).ok());
  EXPECT_EQ(storage->open(def, Access::Shared, a).code, kAccessDenied);
  EXPECT_EQ(storage->rebuildKeys(def).code, kAccessDenied);
  EXPECT_TRUE(b->empty().ok());
  // The holder of exclusive use can rebuild through its own table handle, while the same request
  // through the other storage was refused just above.
  EXPECT_TRUE(b->rebuildKeys().ok());
  b.reset();
  EXPECT_TRUE(storage->open(def, Access::Shared, a).ok());
}

TEST_P(StorageTest, RolledBackTransactionLeavesEverythingAndLocksOutOtherWriters) {
  auto t = openTable();
  Row a = item("A", "n", 1);
  ASSERT_TRUE(t->insert(a).ok());
  ASSERT_TRUE(storage->begin(2).ok());
  EXPECT_EQ(storage->begin(2).code, kTransactionActive);
  Row b = item("B", "n");
  ASSERT_TRUE(t->insert(b).ok());
  a.values[2] = Datum(int64_t{99});
  ASSERT_TRUE(t->update(a, nullptr).ok());

  auto other = secondStation();
  // The first transaction has already written, so the second station must be turned away. After
  // the rollback its begin succeeds, which shows that the lock was released with the transaction.
  EXPECT_EQ(other->begin(0).code, kFilesLocked);
  ASSERT_TRUE(storage->rollback().ok());
  EXPECT_EQ(storage->rollback().code, kNoTransaction);

  EXPECT_EQ(inOrder(*t, 0), (std::vector<std::string>{"A"}));
  Row back;
  // The row in memory still holds 99 after the rollback, so the stored quantity has to be fetched
  // to see that it is 1 again.
  ASSERT_TRUE(t->fetch(a.id, {}, back).ok());
  EXPECT_EQ(std::get<int64_t>(back.values[2]), 1);
  ASSERT_TRUE(other->begin(0).ok());
  ASSERT_TRUE(other->commit().ok());
}

// A transaction far larger than the log's limit leaves the log that size only until the next
// write after its checkpoint: the log goes back to the limit, not the size of the transaction.
TEST(SqliteStorage, TheLogShrinksBackToItsLimitAfterALargeTransaction) {
  TempDir dir;
  std::unique_ptr<Storage> storage;
  ASSERT_TRUE(sqlite::openStorage(dir.path(), storage).ok());
  const TableDef def = itemsDef();
  ASSERT_TRUE(storage->create(def).ok());
  std::unique_ptr<Table> t;
  ASSERT_TRUE(storage->open(def, Access::Shared, t).ok());
  ASSERT_TRUE(storage->begin(2).ok());
  const std::string name(20, 'n');
  for (int i = 0; i < 60000; ++i) {
    Row r = item("C" + std::to_string(i), name + std::to_string(i), i);
    ASSERT_TRUE(t->insert(r).ok());
  }
  ASSERT_TRUE(storage->commit().ok());
  // SQLite keeps its write-ahead log beside the database under this suffix and normally deletes it
  // when the last connection closes. The storage must stay open while the sizes are measured.
  const std::filesystem::path log = dir.path() / (std::string(sqlite::kDatabaseFileName) + "-wal");
  ASSERT_GT(std::filesystem::file_size(log), uintmax_t(sqlite::kLogLimitBytes) * 3 / 2)
      << "the transaction is not large enough to show the limit";
  // Each insert commits on its own, giving SQLite separate chances to start the log again from its
  // beginning, which is when it can cut the file down.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(storage->begin(2).ok());
    Row r = item("D" + std::to_string(i), "n");
    ASSERT_TRUE(t->insert(r).ok());
    ASSERT_TRUE(storage->commit().ok());
  }
  EXPECT_LE(std::filesystem::file_size(log), uintmax_t(sqlite::kLogLimitBytes));
}

// The engine's key order and the program's in-memory rule for key text must agree, or a browse
// would find records where the database does not put them.
TEST_P(StorageTest, KeyOrderAgreesWithTheProgramsKeyTextRule) {
  auto t = openTable();
  // Letters of both cases, digits, blanks inside, and punctuation on either side of the letters,
  // the six characters between the two alphabets among them.
  std::vector<std::string> texts{"b",   "B a", "ba", "Ab", "aB",  "a",  "A",  "10", "9",
                                 "!x",  "~",   "{",  "0",  "a b", "Zz", "zZ", "@",  "x-1",
                                 "X+1", "[",   "\\", "]",  "^",   "_",  "`",  "A_", "a["};
  for (size_t i = 0; i < texts.size(); ++i) {
    Row r = item("K" + std::to_string(i), texts[i]);
    ASSERT_TRUE(t->insert(r).ok());
  }
  ReadContext ctx;
  Cursor c;
  c.configure(t.get(), &ctx, 1, {1});
  std::vector<std::string> stored;
  Row r;
  while (c.next(r).ok()) stored.push_back(text(r, 0));
  std::vector<std::string> expected = texts;
  std::stable_sort(
      expected.begin(), expected.end(),
      [](const std::string& a, const std::string& b) { return qv::compareKeyText(a, b) < 0; });
  ASSERT_EQ(stored.size(), expected.size());
  // Texts that differ only in case, such as "a" and "A", compare equal, so neighbours need only be
  // in non-descending order. Writing the bound as i + 1 also keeps an empty list from wrapping
  // below zero.
  for (size_t i = 0; i + 1 < stored.size(); ++i)
    EXPECT_LE(qv::compareKeyText(stored[i], stored[i + 1]), 0)
        << stored[i] << " / " << stored[i + 1];
}

// GoogleTest applies an instantiation to the whole suite, so the StorageTest case defined after
// this line runs on the engines too.
INSTANTIATE_TEST_SUITE_P(Engines, StorageTest, qv::testing::allEngines(),
                         [](const auto& info) { return qv::testing::engineName(info); });

// Reading from a value with read-ahead takes the value's group (its first key component) first:
// whatever the group's size and the direction, the records come as read one at a time.
TEST_P(StorageTest, AValuesGroupReadFirstGivesTheRecordsOfReadingOneAtATime) {
  auto t = openTable();
  fillDays(*t);
  // Replays a string of moves, n for next and p for previous, on a new cursor. The end of the file
  // is recorded as "-" and a failure as "error", so two runs agree only if they also reach the end
  // at the same move.
  auto readFrom = [&](int batch, int64_t day, const char* code, std::string_view moves) {
    ReadContext ctx;
    ctx.batch = batch;
    Cursor c;
    c.configure(t.get(), &ctx, 2, {0});
    c.toValue({Datum(day), Datum(std::string(code))});
    std::vector<std::string> got;
    Row r;
    for (char m : moves) {
      Status s = m == 'n' ? c.next(r) : c.previous(r);
      got.push_back(s.ok() ? text(r, 0) : s.code == kNoRecord ? "-" : "error");
    }
    return got;
  };
  // Sixteen moves are more than the ten records, so a run also goes on asking after the end. From
  // day 3 forward it gives C1 to C3, D1 to D4 and F1, then eight dashes.
  const std::string forward(16, 'n'), backward(16, 'p');
  // The days include one before the first record, one in the gap at 5 and one after the last. An
  // empty code starts ahead of a day's records and "zz" after them, so the forward and backward
  // runs both take in the whole group.
  for (int64_t day = 1; day <= 7; ++day) {
    SCOPED_TRACE(day);
    EXPECT_EQ(readFrom(3, day, "", forward), readFrom(1, day, "", forward));
    EXPECT_EQ(readFrom(3, day, "zz", backward), readFrom(1, day, "zz", backward));
    EXPECT_EQ(readFrom(3, day, "", "nnnnpnnnnnpp"), readFrom(1, day, "", "nnnnpnnnnnpp"));
    EXPECT_EQ(readFrom(3, day, "", "pnnnnnnnnnnn"), readFrom(1, day, "", "pnnnnnnnnnnn"));
  }
}

// One read of a table as a cursor asked for it: the key components held equal, the records
// asked for and the records it gave.
struct Query {
  size_t held = 0;
  int limit = 0;
  size_t rows = 0;
  bool operator==(const Query&) const = default;
};
// GoogleTest finds this function through the namespace of Query, so it has to stay beside the type
// for failed comparisons to print readably.
void PrintTo(const Query& q, std::ostream* os) {
  *os << "{held " << q.held << ", limit " << q.limit << ", rows " << q.rows << "}";
}

// A table that passes every call to another and keeps the reads asked of it.
class QueryLog final : public Table {
 public:
  explicit QueryLog(Table& real) : real_(real) {}
  std::vector<Query> queries;

  const TableDef& def() const override { return real_.def(); }
  Access access() const override { return real_.access(); }
  Status insert(Row& row) override { return real_.insert(row); }
  Status update(Row& row, const int64_t* expected, const std::vector<int>* columns) override {
    return real_.update(row, expected, columns);
  }
  Status remove(int64_t id, const int64_t* expected) override { return real_.remove(id, expected); }
  Status fetch(int64_t id, std::span<const int> columns, Row& out) override {
    return real_.fetch(id, columns, out);
  }
  Status scan(const Scan& sc, std::vector<Row>& out) override {
    // The vector may already hold rows, so the number read is the difference in size. Both kinds
    // of scan are logged, and failed ones too, so the log does not depend on which one the cursor
    // calls.
    const size_t before = out.size();
    Status s = real_.scan(sc, out);
    queries.push_back({sc.prefix.size(), sc.limit, out.size() - before});
    return s;
  }
  Status scanInto(const Scan& sc, std::vector<Row>& rows, size_t& n) override {
    Status s = real_.scanInto(sc, rows, n);
    queries.push_back({sc.prefix.size(), sc.limit, n});
    return s;
  }
  Status count(int64_t& records) override { return real_.count(records); }
  Status empty() override { return real_.empty(); }
  Status rebuildKeys() override { return real_.rebuildKeys(); }

 private:
  Table& real_;
};

// What a value's entries cost, read as the statements read a customer's: from the value until
// its group ends, then `more` records beyond, three read ahead.
struct GroupCase {
  const char* name;
  int64_t day;
  int more;
  std::vector<Query> queries;
};

class GroupReadTest : public ::testing::TestWithParam<std::tuple<Engine, GroupCase>> {
 protected:
  void SetUp() override {
    QV_SKIP_UNLESS_AVAILABLE(place);
    ASSERT_TRUE(openDataLocation(place.location(), storage).ok());
    ASSERT_TRUE(storage->create(def).ok());
    ASSERT_TRUE(storage->open(def, Access::Shared, table).ok());
  }
  DataPlace place{std::get<0>(GetParam())};
  TableDef def = itemsDef();
  std::unique_ptr<Storage> storage;
  std::unique_ptr<Table> table;
};

TEST_P(GroupReadTest, TheGroupIsReadInBatchesAndTheRecordPastItAlone) {
  const GroupCase& g = std::get<1>(GetParam());
  fillDays(*table);
  QueryLog log(*table);
  ReadContext ctx;
  ctx.batch = 3;
  Cursor c;
  c.configure(&log, &ctx, 2, {0, 3});
  c.toValue({Datum(g.day), Datum(std::string())});
  Row r;
  Status s;
  // The loop ends on the first record of another day, with the status still ok, or on a status
  // that is not ok. In the first case that record has already been read, so `more` counts only the
  // ones after it.
  while ((s = c.next(r)).ok() && std::get<int64_t>(r.values[1]) == g.day) {
  }
  for (int i = 0; i < g.more && s.ok(); ++i) s = c.next(r);
  EXPECT_EQ(log.queries, g.queries);
}

// A batch that comes back short shows that the group has ended: day 2 gives 2 of 3, so one record
// is then read with nothing held. Day 3 fills its batch exactly, so an empty second read is needed
// to find the end. Going on four records past C1 takes two unheld batches, C2 to D1 and D2 to D4.
INSTANTIATE_TEST_SUITE_P(
    Engines, GroupReadTest,
    ::testing::Combine(
        qv::testing::allEngines(),
        ::testing::Values(
            GroupCase{"NoRecordOfTheValue", 1, 0, {{1, 3, 0}, {0, 1, 1}}},
            GroupCase{"FewerThanABatch", 2, 0, {{1, 3, 2}, {0, 1, 1}}},
            GroupCase{"ExactlyABatch", 3, 0, {{1, 3, 3}, {1, 3, 0}, {0, 1, 1}}},
            GroupCase{"MoreThanABatch", 4, 0, {{1, 3, 3}, {1, 3, 1}, {0, 1, 1}}},
            GroupCase{"TheLastValue", 6, 0, {{1, 3, 1}, {0, 1, 0}}},
            GroupCase{"APassGoesOnInBatches", 2, 4, {{1, 3, 2}, {0, 1, 1}, {0, 3, 3}, {0, 3, 3}}})),
    [](const auto& info) {
      // Test names must be unique within the suite, and the engine or the case alone would repeat
      // across the combinations.
      return qv::testing::engineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
}  // namespace qv::files
