// Damage the engine must refuse and repair on a real database: values of another storage type in
// a field, keys damaged in the middle where only a read meets them, records on damaged pages, and
// files that are empty or belong to another program.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/cursor.h"
#include "platform/files/sqlite/fault_injection.h"
#include "platform/files/sqlite/sqlite_storage.h"
#include "tests/platform/files/temp_dir.h"

namespace qv::files {
namespace {

using testing::TempDir;

TableDef goodsDef() {
  TableDef d;
  d.label = "GOODS";
  d.columns = {{"CODE", ColumnType::Text, 12, 0},
               {"NAME", ColumnType::Text, 30, 0},
               {"DAY", ColumnType::Date, 0, 0},
               {"PRICE", ColumnType::Decimal, 9, 2},
               {"WEIGHT", ColumnType::Real, 0, 0}};
  d.keys = {{"GDS:CODEKEY", {0}, true}, {"GDS:NAMEKEY", {1}, false}, {"GDS:DAYKEY", {2}, false}};
  return d;
}

std::string codeOf(int i) {
  std::string n = std::to_string(i);
  return "G" + std::string(7 - n.size(), '0') + n;
}

Row goods(int i) {
  Row r;
  r.values = {Datum(codeOf(i)), Datum("name " + std::to_string(i % 977)), Datum(int64_t{i % 50}),
              Datum(int64_t{i * 10}), Datum(0.5 * i)};
  return r;
}

std::string describe(const Status& s) {
  return std::to_string(s.code) + " " + s.driverCode + " " + s.driverMessage;
}

class DamageTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(reopen().ok()); }
  // A restart of the station: a new connection to the data directory.
  Status reopen() {
    table.reset();
    storage.reset();
    return sqlite::openStorage(dir.path(), storage);
  }
  void fill(int records) {
    ASSERT_TRUE(storage->create(def).ok());
    std::unique_ptr<Table> t;
    ASSERT_TRUE(storage->open(def, Access::Shared, t).ok());
    ASSERT_TRUE(storage->begin(2).ok());
    for (int i = 1; i <= records; ++i) {
      Row r = goods(i);
      ASSERT_TRUE(t->insert(r).ok());
    }
    ASSERT_TRUE(storage->commit().ok());
  }
  Status openTable() { return storage->open(def, Access::Shared, table); }
  // Reads the whole file in the order of a key, as a report would: the records read and how the
  // read ended. Stops after `most` records, so that a read that never ends shows as too many.
  std::pair<int64_t, Status> readAll(int key, int64_t most) {
    ReadContext ctx;
    ctx.batch = 64;
    Cursor c;
    c.configure(table.get(), &ctx, key, {0, 1, 2, 3, 4});
    Row r;
    int64_t n = 0;
    Status s;
    while ((s = c.next(r)).ok() && n <= most) ++n;
    return {n, s};
  }

  TempDir dir;
  TableDef def = goodsDef();
  std::unique_ptr<Storage> storage;
  std::unique_ptr<Table> table;
};

struct OddValue {
  const char* name;
  const char* column;
  const char* value;  // SQL
  int key;            // the key whose read meets it
};

class OddValueTest : public DamageTest, public ::testing::WithParamInterface<OddValue> {};

// Written behind the program's back while it has the file open: the read that meets the value
// ends with a clear report instead of returning the same record forever, the next open offers the
// rebuild, and the rebuilt file reads whole.
TEST_P(OddValueTest, IsRefusedAsDamageAndTheRebuildMakesTheFileReadable) {
  const OddValue& odd = GetParam();
  fill(60);
  ASSERT_TRUE(openTable().ok());
  ASSERT_TRUE(sqlite::runSql(dir.path(), std::string("UPDATE GOODS SET ") + odd.column + "=" +
                                             odd.value + " WHERE _id=30")
                  .ok());

  auto [read, end] = readAll(odd.key, 1000);
  EXPECT_LT(read, 60);
  EXPECT_EQ(end.code, kKeysDamaged) << describe(end);
  EXPECT_NE(end.driverMessage.find("record 30 of GOODS holds a value of the wrong kind in " +
                                   std::string(odd.column)),
            std::string::npos)
      << end.driverMessage;

  ASSERT_TRUE(reopen().ok());
  EXPECT_EQ(openTable().code, kKeysDamaged);
  Status rebuilt = storage->rebuildKeys(def);
  ASSERT_TRUE(rebuilt.ok()) << describe(rebuilt);
  ASSERT_TRUE(openTable().ok());
  for (int key = 0; key < 3; ++key) {
    auto [n, s] = readAll(key, 1000);
    EXPECT_EQ(n, 60) << key;
    EXPECT_EQ(s.code, kNoRecord) << key << " " << describe(s);
  }
}

// The open check finds the value in a file small enough to be read through, before any read.
TEST_P(OddValueTest, IsFoundByTheOpenCheck) {
  const OddValue& odd = GetParam();
  fill(60);
  ASSERT_TRUE(sqlite::runSql(dir.path(), std::string("UPDATE GOODS SET ") + odd.column + "=" +
                                             odd.value + " WHERE _id=30")
                  .ok());
  ASSERT_TRUE(reopen().ok());
  EXPECT_EQ(openTable().code, kKeysDamaged);
}

// The station read the file through at its first open and found it clean; the value written by
// another connection since is still found when the station opens the file again, though it does
// not read a file through again at every open.
TEST_P(OddValueTest, IsFoundByTheOpenCheckAfterACleanOpenOfTheSameStation) {
  const OddValue& odd = GetParam();
  fill(60);
  ASSERT_TRUE(openTable().ok());
  table.reset();
  ASSERT_TRUE(openTable().ok()) << "opened again with nothing changed";
  table.reset();
  ASSERT_TRUE(sqlite::runSql(dir.path(), std::string("UPDATE GOODS SET ") + odd.column + "=" +
                                             odd.value + " WHERE _id=30")
                  .ok());
  EXPECT_EQ(openTable().code, kKeysDamaged);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, OddValueTest,
    ::testing::Values(OddValue{"BlobInATextKey", "CODE", "X'47303030303033FF'", 0},
                      OddValue{"TextInAWholeNumberKey", "DAY", "'soon'", 2},
                      OddValue{"FractionInAWholeNumberKey", "DAY", "7.5", 2},
                      OddValue{"BlobInAWholeNumberKey", "DAY", "X'07'", 2},
                      OddValue{"TextInAFractionField", "WEIGHT", "'heavy'", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A big file's open check probes only the ends of each key; damage in the middle is met by the
// first read that reaches it. From then on every open, in this run or after a restart, offers
// the rebuild, which makes every record readable again.
TEST_F(DamageTest, KeyDamagedInTheMiddleIsFoundByAReadAndOfferedForRebuildAtTheNextOpen) {
  const int records = 100050;
  fill(records);
  ASSERT_TRUE(reopen().ok());
  ASSERT_TRUE(sqlite::damageKey(dir.path(), "GDS:NAMEKEY", sqlite::KeyDamage::Middle).ok());
  ASSERT_TRUE(reopen().ok());
  ASSERT_TRUE(openTable().ok());
  auto [read, end] = readAll(1, records);
  EXPECT_LT(read, records);
  ASSERT_EQ(end.code, kKeysDamaged) << describe(end);

  table.reset();
  EXPECT_EQ(openTable().code, kKeysDamaged);  // the same run
  ASSERT_TRUE(reopen().ok());
  EXPECT_EQ(openTable().code, kKeysDamaged);  // after a restart
  Status rebuilt = storage->rebuildKeys(def);
  ASSERT_TRUE(rebuilt.ok()) << describe(rebuilt);
  Salvage salvage;
  EXPECT_FALSE(storage->takeSalvage(def, salvage));  // every record was readable
  ASSERT_TRUE(reopen().ok());
  ASSERT_TRUE(openTable().ok());
  auto [after, how] = readAll(1, records);
  EXPECT_EQ(after, records);
  EXPECT_EQ(how.code, kNoRecord);
}

// Records on a damaged page are lost, but the rebuild keeps a copy of the damaged database and
// saves every other record, with its identity, into a file that reads whole in every order.
TEST_F(DamageTest, DamagedRecordsAreSalvagedAndACopyOfTheDamagedDataIsKept) {
  const int records = 3000;
  fill(records);
  ASSERT_TRUE(reopen().ok());
  ASSERT_TRUE(sqlite::damageRecords(dir.path(), "GOODS").ok());
  ASSERT_TRUE(reopen().ok());
  EXPECT_EQ(openTable().code, kKeysDamaged);

  Status rebuilt = storage->rebuildKeys(def);
  ASSERT_TRUE(rebuilt.ok()) << describe(rebuilt);
  Salvage salvage;
  ASSERT_TRUE(storage->takeSalvage(def, salvage));
  EXPECT_FALSE(storage->takeSalvage(def, salvage));  // told once
  EXPECT_GT(salvage.recordsSaved, records / 2);
  EXPECT_LT(salvage.recordsSaved, records);
  std::filesystem::path copy = salvage.keptCopy;
  EXPECT_EQ(copy.parent_path(), dir.path());
  EXPECT_EQ(copy.filename().string().rfind("quorvane-damaged-", 0), 0u) << copy;
  EXPECT_GT(std::filesystem::file_size(copy), 0u);

  ASSERT_TRUE(reopen().ok());
  ASSERT_TRUE(openTable().ok());
  int64_t count = 0;
  ASSERT_TRUE(table->count(count).ok());
  EXPECT_EQ(count, salvage.recordsSaved);
  for (int key : {kFileOrder, 0, 1, 2}) {
    auto [n, s] = readAll(key, records);
    EXPECT_EQ(n, salvage.recordsSaved) << key;
    EXPECT_EQ(s.code, kNoRecord) << key << " " << describe(s);
  }
  // Each saved record is the one it was, and new records never take a lost one's id.
  Row last;
  ASSERT_TRUE(table->fetch(records, {}, last).ok());
  EXPECT_EQ(std::get<std::string>(last.values[0]), codeOf(records));
  Row added = goods(records + 1);
  ASSERT_TRUE(table->insert(added).ok());
  EXPECT_EQ(added.id, records + 1);
}

struct NotOurs {
  const char* name;
  void (*make)(const std::filesystem::path& dir);
  const char* cause;
};

class NotOursTest : public ::testing::TestWithParam<NotOurs> {};

// Neither an emptied data file nor another program's database is ever taken as a set of data
// files: both are refused as not valid, with the cause in words, and left as they were.
TEST_P(NotOursTest, IsRefusedWithItsCauseAndLeftAlone) {
  TempDir dir;
  GetParam().make(dir.path());
  const auto file = dir.path() / sqlite::kDatabaseFileName;
  const auto size = std::filesystem::file_size(file);
  std::unique_ptr<Storage> storage;
  ASSERT_TRUE(sqlite::openStorage(dir.path(), storage).ok());
  TableDef def = goodsDef();
  std::unique_ptr<Table> t;
  Status opened = storage->open(def, Access::Shared, t);
  EXPECT_EQ(opened.code, kBadLayout);
  EXPECT_NE(opened.driverMessage.find(GetParam().cause), std::string::npos) << opened.driverMessage;
  Status created = storage->create(def);
  EXPECT_EQ(created.code, kBadLayout);
  EXPECT_EQ(created.driverMessage, opened.driverMessage);
  storage.reset();
  EXPECT_EQ(std::filesystem::file_size(file), size);
}

INSTANTIATE_TEST_SUITE_P(
    Files, NotOursTest,
    ::testing::Values(
        NotOurs{"Empty",
                [](const std::filesystem::path& d) {
                  std::ofstream(d / sqlite::kDatabaseFileName, std::ios::trunc);
                },
                "is empty (0 bytes)"},
        NotOurs{"AnotherProgramsDatabase",
                [](const std::filesystem::path& d) {
                  std::ofstream(d / sqlite::kDatabaseFileName, std::ios::trunc);
                  ASSERT_TRUE(sqlite::runSql(d,
                                             "CREATE TABLE photos (id INTEGER, path TEXT);"
                                             "INSERT INTO photos VALUES (1, 'a.jpg')")
                                  .ok());
                },
                "belongs to another program"},
        NotOurs{"MarkedByAnotherProgram",
                [](const std::filesystem::path& d) {
                  std::ofstream(d / sqlite::kDatabaseFileName, std::ios::trunc);
                  ASSERT_TRUE(
                      sqlite::runSql(d, "PRAGMA application_id=1234; CREATE TABLE t(x)").ok());
                },
                "belongs to another program"},
        NotOurs{"NotADatabase",
                [](const std::filesystem::path& d) {
                  std::ofstream(d / sqlite::kDatabaseFileName) << std::string(8192, 'Z');
                },
                "is damaged or is not a data file of this program"}),
    [](const auto& info) { return std::string(info.param.name); });

// Data made before databases were marked as this program's keeps working, and is marked now.
TEST_F(DamageTest, DataMadeBeforeTheMarkKeepsWorking) {
  fill(3);
  ASSERT_TRUE(reopen().ok());
  ASSERT_TRUE(sqlite::runSql(dir.path(), "PRAGMA application_id=0").ok());
  ASSERT_TRUE(reopen().ok());
  ASSERT_TRUE(openTable().ok());
  int64_t n = 0;
  ASSERT_TRUE(table->count(n).ok());
  EXPECT_EQ(n, 3);
  // Marked: a table of another program added later does not make the data another program's.
  ASSERT_TRUE(reopen().ok());
  ASSERT_TRUE(sqlite::runSql(dir.path(), "CREATE TABLE notes (x)").ok());
  ASSERT_TRUE(reopen().ok());
  EXPECT_TRUE(openTable().ok());
}

// A file opened inside the station's own transaction is checked within that transaction.
TEST_F(DamageTest, AFileOpensInsideTheStationsOwnTransaction) {
  fill(5);
  ASSERT_TRUE(storage->begin(2).ok());
  Row r = goods(6);
  std::unique_ptr<Table> writer;
  ASSERT_TRUE(storage->open(def, Access::Shared, writer).ok());
  ASSERT_TRUE(writer->insert(r).ok());
  ASSERT_TRUE(openTable().ok());
  EXPECT_TRUE(storage->inTransaction());
  ASSERT_TRUE(storage->rollback().ok());
  int64_t n = 0;
  ASSERT_TRUE(table->count(n).ok());
  EXPECT_EQ(n, 5);
}

}  // namespace
}  // namespace qv::files
