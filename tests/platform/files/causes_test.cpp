// Storage failures met for real (a read-only disk, a full disk, a damaged schema): each names its
// cause in words, and a write that fails leaves every record as it was.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/files/sqlite/fault_injection.h"
#include "platform/files/sqlite/sqlite_storage.h"
#include "tests/platform/files/small_disk.h"

namespace qv::files {
namespace {

using testing::SmallDisk;

TableDef notesDef() {
  TableDef d;
  d.label = "NOTES";
  d.columns = {{"CODE", ColumnType::Text, 10, 0}, {"BODY", ColumnType::Text, 4000, 0}};
  d.keys = {{"NTS:CODEKEY", {0}, true}};
  return d;
}

Row note(int i, size_t bytes = 100) {
  Row r;
  r.values = {Datum("N" + std::to_string(i)), Datum(std::string(bytes, char('a' + i % 26)))};
  return r;
}

// What a station meets using the data directory: connecting, making the file if it is missing,
// opening it and adding records until one fails (at most `adds`). The first failure, or success.
Status firstFailure(const std::filesystem::path& dir, int adds) {
  std::unique_ptr<Storage> storage;
  Status s = sqlite::openStorage(dir, storage);
  if (!s.ok()) return s;
  TableDef def = notesDef();
  std::unique_ptr<Table> t;
  s = storage->open(def, Access::Shared, t);
  if (s.code == kNoSuchFile) {
    s = storage->create(def);
    if (!s.ok()) return s;
    s = storage->open(def, Access::Shared, t);
  }
  if (!s.ok()) return s;
  for (int i = 0; i < adds; ++i) {
    Row r = note(1000 + i, 3000);
    s = t->insert(r);
    if (!s.ok()) return s;
  }
  return {};
}

struct Cause {
  const char* name;
  // Readies the data directory (on a small disk of its own); false when this machine cannot.
  bool (*prepare)(SmallDisk& disk);
  int adds;
  int code;
  const char* words;
};

class CauseTest : public ::testing::TestWithParam<Cause> {};

TEST_P(CauseTest, TheMessageSaysTheCauseInWords) {
  const Cause& c = GetParam();
  SmallDisk disk(1 << 20);
  if (!disk.mounted()) GTEST_SKIP() << "a file system cannot be mounted here";
  if (!c.prepare(disk)) GTEST_SKIP() << "this machine cannot make the condition";
  Status s = firstFailure(disk.path(), c.adds);
  EXPECT_EQ(s.code, c.code) << s.driverCode << " " << s.driverMessage;
  EXPECT_NE(s.driverMessage.find(c.words), std::string::npos) << s.driverMessage;
  if (c.code == kDriverError) {
    EXPECT_EQ(s.driverCode.rfind("SQLite ", 0), 0u) << s.driverCode;
  }
}

bool withData(SmallDisk& disk) {
  std::unique_ptr<Storage> storage;
  if (!sqlite::openStorage(disk.path(), storage).ok()) return false;
  TableDef def = notesDef();
  if (!storage->create(def).ok()) return false;
  std::unique_ptr<Table> t;
  if (!storage->open(def, Access::Shared, t).ok()) return false;
  Row r = note(1);
  return t->insert(r).ok();
}

INSTANTIATE_TEST_SUITE_P(
    Storage, CauseTest,
    ::testing::Values(
        Cause{"ReadOnlyDisk", [](SmallDisk& d) { return withData(d) && d.makeReadOnly(); }, 1,
              kDriverError, "is on a disk that can only be read"},
        Cause{"ReadOnlyDiskAtFirstStart", [](SmallDisk& d) { return d.makeReadOnly(); }, 1,
              kDriverError, "is on a disk that can only be read"},
        Cause{"FullDisk", withData, 1000, kDriverError, "is full"},
        Cause{"FullDiskAtFirstStart",
              [](SmallDisk& d) {
                std::ofstream filler(d.path() / "filler", std::ios::binary);
                std::string block(4096, 'x');
                while (filler.write(block.data(), std::streamsize(block.size())) &&
                       filler.flush()) {
                }
                return true;
              },
              1, kDriverError, "is full"},
        Cause{"DamagedSchema",
              [](SmallDisk& d) {
                return withData(d) &&
                       sqlite::runSql(d.path(),
                                      "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET "
                                      "sql='CREATE TABLE NOTES(' WHERE name='NOTES'")
                           .ok();
              },
              1, kDriverError, "the data file quorvane.db is damaged"}),
    [](const auto& info) { return std::string(info.param.name); });

// A save that the disk cannot take fails as a whole: the record reads as it was before.
TEST(FailedSave, LeavesTheRecordAsItWas) {
  SmallDisk disk(1 << 20);
  if (!disk.mounted()) GTEST_SKIP() << "a file system cannot be mounted here";
  std::unique_ptr<Storage> storage;
  ASSERT_TRUE(sqlite::openStorage(disk.path(), storage).ok());
  TableDef def = notesDef();
  ASSERT_TRUE(storage->create(def).ok());
  std::unique_ptr<Table> t;
  ASSERT_TRUE(storage->open(def, Access::Shared, t).ok());
  Row first = note(1, 10);
  ASSERT_TRUE(t->insert(first).ok());
  Status s;
  for (int i = 2; s.ok() && i < 2000; ++i) {
    Row r = note(i, 3000);
    s = t->insert(r);
  }
  ASSERT_FALSE(s.ok());
  int64_t before = 0;
  ASSERT_TRUE(t->count(before).ok());

  Row changed = first;
  changed.values[1] = Datum(std::string(3900, 'z'));
  for (int i = 0; i < 3 && s.code != kOk; ++i) s = t->update(changed, nullptr);
  if (s.ok()) GTEST_SKIP() << "the disk took the change after all";
  EXPECT_NE(s.driverMessage.find("is full"), std::string::npos) << s.driverMessage;
  Row back;
  ASSERT_TRUE(t->fetch(first.id, {}, back).ok());
  EXPECT_EQ(std::get<std::string>(back.values[1]), std::get<std::string>(first.values[1]));
  EXPECT_EQ(back.version, first.version);
  int64_t after = 0;
  ASSERT_TRUE(t->count(after).ok());
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace qv::files
