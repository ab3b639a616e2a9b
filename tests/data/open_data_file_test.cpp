// Opening a data file through the standard open routine, on databases made unusable in each of
// the ways it must deal with.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>
#include <memory>

#include <cstdlib>
#include <fstream>
#include <random>
#include <utility>
#include <vector>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "data/open_data_file.h"
#include "platform/files/location/data_location.h"
#include "platform/files/sqlite/fault_injection.h"
#include "platform/files/sqlite/sqlite_storage.h"
#include "platform/runtime/events.h"
#include "tests/support/other_station.h"
#include "tests/support/scoped_env.h"
#include "tests/support/station.h"

using namespace qv;
using namespace qv::data;
using qv::testing::Station;
using qv::testing::TempDir;

namespace {

// Runs OpenDataFile on a thread of the station, as a procedure's first use of the file does.
// Whether OpenDataFile returned before the thread first waited. A thread still waiting (for the
// answer to a message) finishes later, so what it writes must outlive this call.
bool openOnThread(Station& s, files::DataFile& f) {
  auto returned = std::make_shared<bool>(false);
  s.runtime().start([returned, &f] {
    OpenDataFile(f);
    *returned = true;
  });
  s.ui().run();
  return *returned;
}

void addCustomers(const std::filesystem::path& dir, std::initializer_list<const char*> numbers) {
  Station s(dir);
  ASSERT_EQ(useFile(CUSTOMER), 0);
  for (const char* n : numbers) {
    CUSTOMER.clear();
    CUS->CUSTNUMBER = n;
    ASSERT_EQ(CUSTOMER.add(), 0);
  }
  releaseFile(CUSTOMER);
}

// Runs SQL on the database with the command-line tool, as a support person (or a broken copy)
// would change it behind the program's back.
void sql(const std::filesystem::path& dir, const std::string& statements) {
  std::string cmd =
      "sqlite3 '" + (dir / files::sqlite::kDatabaseFileName).string() + "' \"" + statements + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// Marks a path immutable, so that not even the superuser can write it (chmod is no obstacle to
// root); false where the file system cannot do that.
bool makeImmutable(const std::filesystem::path& p, bool on) {
  std::string cmd = std::string("chattr ") + (on ? "+i '" : "-i '") + p.string() + "' 2>/dev/null";
  return std::system(cmd.c_str()) == 0;
}

}  // namespace

TEST(OpenDataFile, AMissingFileIsCreatedAndOpenedWithoutAMessage) {
  Station s;
  EXPECT_TRUE(openOnThread(s, CUSTOMER));
  EXPECT_FALSE(s.ui().hasMessage());
  EXPECT_TRUE(CUSTOMER.isOpen());
  EXPECT_EQ(CUSTOMER.records(), 0);
  CUSTOMER.close();
}

// Neither a file that is not a database nor an emptied one is taken as data; the message says
// which it is.
TEST(OpenDataFile, AFileThatIsNotADatabaseOrIsEmptyEndsTheProgram) {
  const std::pair<std::string, std::string> cases[] = {
      {std::string(8192, 'Z'), "is damaged or is not a data file of this program"},
      {std::string(), "is empty (0 bytes)"}};
  for (const auto& [content, cause] : cases) {
    SCOPED_TRACE(cause);
    TempDir dir;
    std::ofstream(dir.path() / files::sqlite::kDatabaseFileName) << content;
    Station s(dir.path());
    EXPECT_FALSE(openOnThread(s, CUSTOMER));
    ASSERT_TRUE(s.ui().hasMessage());
    EXPECT_EQ(s.ui().message().caption, "Invalid File");
    const std::string& text = s.ui().message().text;
    EXPECT_EQ(text.rfind("Error: (Invalid Data File (47): the data file ", 0), 0u) << text;
    EXPECT_NE(text.find(cause + ") accessing CUSTOMER.  Press OK to end this application."),
              std::string::npos)
        << text;
    s.ui().answer(rt::BUTTON_OK);
    EXPECT_EQ(s.ui().haltText(), "Invalid File!");
  }
}

TEST(OpenDataFile, ADataFileOfAnotherLayoutEndsTheProgram) {
  Station s;
  // An older program's CUSTOMER with other fields.
  qv::Text<5> code;
  files::DataFile other("CUSTOMER", "OLD", 5, {{"OLD:CODE", cellOf(code)}}, {});
  other.attach(dataStorage());
  ASSERT_EQ(other.create(), 0);
  EXPECT_FALSE(openOnThread(s, CUSTOMER));
  ASSERT_TRUE(s.ui().hasMessage());
  EXPECT_EQ(s.ui().message().caption, "Invalid File");
  s.ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(s.ui().haltText(), "Invalid File!");
}

TEST(OpenDataFile, DamagedKeysAreRebuiltOnYesAndEndTheProgramOnNo) {
  for (int answer : {rt::BUTTON_YES, rt::BUTTON_NO}) {
    SCOPED_TRACE(answer == rt::BUTTON_YES ? "Yes" : "No");
    TempDir dir;
    addCustomers(dir.path(), {"C1", "C2", "C3"});
    ASSERT_TRUE(files::sqlite::damageKey(dir.path(), "CUS:KEYCUSTNUMBER",
                                         files::sqlite::KeyDamage::Overwritten)
                    .ok());
    Station s(dir.path());
    bool returned = openOnThread(s, CUSTOMER);
    ASSERT_TRUE(s.ui().hasMessage());
    EXPECT_EQ(s.ui().message().caption, "Invalid Key");
    EXPECT_EQ(s.ui().message().text,
              "CUSTOMER key file is invalid.  Do you want to rebuild the key?");
    EXPECT_FALSE(returned);
    s.ui().answer(answer);
    if (answer == rt::BUTTON_NO) {
      EXPECT_EQ(s.ui().haltText(), "Invalid Key!");
      continue;
    }
    EXPECT_FALSE(s.ui().halted());
    ASSERT_TRUE(CUSTOMER.isOpen());
    std::vector<std::string> numbers;
    CUSTOMER.set(CUSTOMER.key("CUS:KEYCUSTNUMBER"));
    while (CUSTOMER.next() == 0) numbers.push_back(CUS->CUSTNUMBER.str());
    EXPECT_EQ(numbers, (std::vector<std::string>{"C1", "C2", "C3"}));
    CUSTOMER.close();
  }
}

// A second window that starts on the file while the first one's question waits asks too; the
// keys are rebuilt once, whichever is answered first, and both go on with the file open.
TEST(OpenDataFile, TwoWindowsAskedAboutTheSameDamagedKeysBothGoOn) {
  for (bool secondAnsweredFirst : {false, true}) {
    SCOPED_TRACE(secondAnsweredFirst ? "the second answered first" : "in order");
    TempDir dir;
    addCustomers(dir.path(), {"C1", "C2"});
    ASSERT_TRUE(files::sqlite::damageKey(dir.path(), "CUS:KEYCUSTNUMBER",
                                         files::sqlite::KeyDamage::Overwritten)
                    .ok());
    Station s(dir.path());
    int results[2] = {-1, -1};
    for (int& r : results) {
      s.runtime().start([&r] { r = useFile(CUSTOMER); });
      s.ui().run();
    }
    std::vector<rt::MessageBox*> boxes = s.runtime().messageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    if (secondAnsweredFirst) std::swap(boxes[0], boxes[1]);
    for (rt::MessageBox* box : boxes) {
      EXPECT_EQ(box->caption, "Invalid Key");
      ASSERT_TRUE(box->press(rt::BUTTON_YES));
      s.ui().run();
    }
    EXPECT_FALSE(s.ui().halted()) << s.ui().haltText();
    EXPECT_FALSE(s.ui().hasMessage());
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(useCountOf(CUSTOMER), 2);
    CUSTOMER.clear();
    CUS->CUSTNUMBER = "C2";
    EXPECT_EQ(CUSTOMER.get(CUSTOMER.key("CUS:KEYCUSTNUMBER")), 0);
    releaseFile(CUSTOMER);
    releaseFile(CUSTOMER);
  }
}

TEST(OpenDataFile, KeysThatCannotBeRebuiltEndTheProgram) {
  TempDir dir;
  addCustomers(dir.path(), {"C1"});
  // The unique key is gone and a second record with the same number crept in: the key cannot be
  // built again until someone removes one of them.
  sql(dir.path(),
      "DROP INDEX \\\"CUS:KEYCUSTNUMBER\\\"; INSERT INTO CUSTOMER (_version, CUSTNUMBER, COMPANY) "
      "SELECT _version + 1, CUSTNUMBER, 'copy' FROM CUSTOMER;");
  Station s(dir.path());
  EXPECT_FALSE(openOnThread(s, CUSTOMER));
  ASSERT_EQ(s.ui().message().caption, "Invalid Key");
  s.ui().answer(rt::BUTTON_YES);
  ASSERT_TRUE(s.ui().hasMessage());
  EXPECT_EQ(s.ui().message().caption, "Key Rebuild Error");
  EXPECT_NE(s.ui().message().text.find("repairing key for CUSTOMER.  Press OK to end this "
                                       "application."),
            std::string::npos);
  s.ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(s.ui().haltText(), "Error Rebuilding Key!");
}

TEST(OpenDataFile, AFileThatCannotBeCreatedEndsTheProgram) {
  Station s;
  ASSERT_TRUE(openOnThread(s, QVLOCS));  // the database and its log exist now
  auto db = s.dir() / files::sqlite::kDatabaseFileName;
  auto wal = s.dir() / (std::string(files::sqlite::kDatabaseFileName) + "-wal");
  if (!makeImmutable(db, true) || !makeImmutable(wal, true)) {
    makeImmutable(db, false);
    GTEST_SKIP() << "this file system cannot make a file unwritable for the superuser";
  }
  bool returned = openOnThread(s, CUSTOMER);
  makeImmutable(db, false);
  makeImmutable(wal, false);
  EXPECT_FALSE(returned);
  ASSERT_TRUE(s.ui().hasMessage());
  EXPECT_EQ(s.ui().message().caption, "File Creation Error");
  EXPECT_NE(s.ui().message().text.find(") creating CUSTOMER.  Press OK to end this application."),
            std::string::npos);
  s.ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(s.ui().haltText(), "File Creation Error!");
  QVLOCS.close();
}

namespace {

// A station whose data directory is shared with a second station that takes every newly created
// file for itself the moment it exists.
class SnatchingStorage : public files::Storage {
 public:
  SnatchingStorage(files::Storage& inner, const std::filesystem::path& dir) : inner_(inner) {
    [[maybe_unused]] files::Status s = files::openDataLocation(dir.string(), other_);
  }
  files::Status open(const files::TableDef& def, files::Access access,
                     std::unique_ptr<files::Table>& out) override {
    return inner_.open(def, access, out);
  }
  files::Status create(const files::TableDef& def) override {
    files::Status s = inner_.create(def);
    if (s.ok()) other_->open(def, files::Access::Exclusive, held_);
    return s;
  }
  files::Status rebuildKeys(const files::TableDef& def) override { return inner_.rebuildKeys(def); }
  files::Status begin(int wait) override { return inner_.begin(wait); }
  files::Status commit() override { return inner_.commit(); }
  files::Status rollback() override { return inner_.rollback(); }
  bool inTransaction() const override { return inner_.inTransaction(); }
  std::string location() const override { return inner_.location(); }

 private:
  files::Storage& inner_;
  std::unique_ptr<files::Storage> other_;
  std::unique_ptr<files::Table> held_;
};

int holdCustomersExclusively(const std::filesystem::path& dir) {
  Station other(dir);
  if (CUSTOMER.open(files::kOpenExclusive) != 0) return 2;
  qv::testing::reportReady();
  qv::testing::waitForRelease();
  CUSTOMER.close();
  return 0;
}
QV_STATION_SCENARIO("open-exclusive", holdCustomersExclusively);

}  // namespace

TEST(OpenDataFile, ACreatedFileThatCannotBeOpenedEndsTheProgram) {
  Station s;
  SnatchingStorage storage(*dataStorage(), s.dir());
  CUSTOMER.attach(&storage);
  bool returned = openOnThread(s, CUSTOMER);
  CUSTOMER.attach(dataStorage());
  EXPECT_FALSE(returned);
  ASSERT_TRUE(s.ui().hasMessage());
  EXPECT_EQ(s.ui().message().caption, "File Creation Error");
  EXPECT_EQ(s.ui().message().text,
            "Error: (Access Denied (5)) opening created file:CUSTOMER.  Press OK to end this "
            "application.");
  s.ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(s.ui().haltText(), "File Creation Error!");
}

TEST(OpenDataFile, AFileAnotherStationHoldsForItselfEndsTheProgramWithADiskError) {
  TempDir dir;
  addCustomers(dir.path(), {"C1"});
  qv::testing::OtherStation other("open-exclusive", dir.path());
  ASSERT_TRUE(other.ready());
  Station s(dir.path());
  EXPECT_FALSE(openOnThread(s, CUSTOMER));
  ASSERT_TRUE(s.ui().hasMessage());
  EXPECT_EQ(s.ui().message().caption, "File Access Error");
  EXPECT_EQ(s.ui().message().text,
            "File (CUSTOMER) could not be opened.  Error: Access Denied (5).");
  s.ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(s.ui().haltText(), "Disk Error");
  other.release();
  EXPECT_EQ(other.finish(), 0);
}

namespace {

// A station that saves customers and their phones in a loop (adds, changes, deletes) until it is
// released.
int saveCustomersInALoop(const std::filesystem::path& dir) {
  Station s(dir);
  if (useFile(CUSTOMER) != 0 || useFile(PHONES) != 0) return 2;
  qv::testing::reportReady();
  for (int i = 0;; ++i) {
    pollfd in{0, POLLIN, 0};
    if (::poll(&in, 1, 0) > 0) return 0;  // released
    CUSTOMER.clear();
    CUS->CUSTNUMBER = "L" + std::to_string(i);
    CUS->COMPANY = "Loop " + std::to_string(i);
    if (CUSTOMER.add() != 0) return 3;
    PHONES.clear();
    PHO->CUSTNUMBER = CUS->CUSTNUMBER;
    PHO->PHONE = 5550000 + i;
    if (PHONES.add() != 0) return 4;
    CUS->COMPANY = "Loop changed " + std::to_string(i);
    if (CUSTOMER.change() != 0) return 5;
    if (i % 3 == 0 && (PHONES.remove() != 0 || CUSTOMER.remove() != 0)) return 6;
  }
}
QV_STATION_SCENARIO("open-save-loop", saveCustomersInALoop);

}  // namespace

// The open check of a file never mistakes another station's save, committed while it runs, for
// damaged keys.
TEST(OpenDataFile, AnotherStationSavingMeanwhileNeverLooksLikeDamagedKeys) {
  TempDir dir;
  addCustomers(dir.path(), {"C1", "C2", "C3"});
  {
    Station first(dir.path());
    ASSERT_EQ(useFile(PHONES), 0);
    releaseFile(PHONES);
  }
  qv::testing::OtherStation other("open-save-loop", dir.path());
  ASSERT_TRUE(other.ready());
  Station s(dir.path());
  int damaged = 0, failed = 0;
  for (int i = 0; i < 500; ++i) {
    for (files::DataFile* f : {&CUSTOMER, &PHONES}) {
      int code = f->open(files::kOpenShared);
      if (code == files::kKeysDamaged)
        ++damaged;
      else if (code != 0)
        ++failed;
      else
        f->close();
    }
  }
  other.release();
  EXPECT_EQ(other.finish(), 0);
  EXPECT_EQ(damaged, 0);
  EXPECT_EQ(failed, 0);
}

// A customer file with a damaged page of records: the rebuild saves every record that can be
// read, tells how many and where the damaged data was kept, and the program goes on with them.
TEST(OpenDataFile, RecordsOnADamagedPageAreSalvagedAndTheUserIsTold) {
  TempDir dir;
  {
    Station s(dir.path());
    ASSERT_EQ(useFile(CUSTOMER), 0);
    for (int i = 0; i < 800; ++i) {
      CUSTOMER.clear();
      CUS->CUSTNUMBER = "C" + std::to_string(1000 + i);
      CUS->COMPANY = "Company number " + std::to_string(i);
      ASSERT_EQ(CUSTOMER.add(), 0);
    }
    releaseFile(CUSTOMER);
  }
  ASSERT_TRUE(files::sqlite::damageRecords(dir.path(), "CUSTOMER").ok());
  Station s(dir.path());
  EXPECT_FALSE(openOnThread(s, CUSTOMER));
  ASSERT_EQ(s.ui().message().caption, "Invalid Key");
  s.ui().answer(rt::BUTTON_YES);
  ASSERT_TRUE(s.ui().hasMessage());
  EXPECT_EQ(s.ui().message().caption, "Damaged File Rebuilt");
  const std::string text = s.ui().message().text;
  s.ui().answer(rt::BUTTON_OK);
  EXPECT_FALSE(s.ui().halted()) << s.ui().haltText();
  ASSERT_TRUE(CUSTOMER.isOpen());
  const int64_t kept = CUSTOMER.records();
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 800);
  const std::string told = "CUSTOMER could not be read in full.  The " + std::to_string(kept) +
                           " record(s) that could be read were saved in a rebuilt file.  A copy "
                           "of the damaged data was kept as " +
                           (dir.path() / "quorvane-damaged-").string();
  EXPECT_EQ(text.rfind(told, 0), 0u) << text;
  const size_t at = text.find(dir.path().string());
  ASSERT_NE(at, std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(text.substr(at, text.size() - at - 1))) << text;
  int64_t read = 0;
  CUSTOMER.set(CUSTOMER.key("CUS:KEYCUSTNUMBER"));
  while (CUSTOMER.next() == 0) ++read;
  EXPECT_EQ(read, kept);
  CUSTOMER.close();
}

// A value of the wrong kind written behind the program's back (an outside tool, a damaged record
// header) ends a read in key order with the damaged-keys error instead of reading forever; the
// next open offers the rebuild, after which every customer reads again.
TEST(OpenDataFile, AReadThatMetAWrongValueHasTheNextOpenOfferTheRebuild) {
  TempDir dir;
  addCustomers(dir.path(), {"C1", "C2", "C3", "C4", "C5"});
  Station s(dir.path());
  ASSERT_EQ(CUSTOMER.open(files::kOpenShared), 0);
  ASSERT_TRUE(files::sqlite::runSql(dir.path(),
                                    "UPDATE CUSTOMER SET CUSTNUMBER=X'4333FF' WHERE "
                                    "CUSTNUMBER='C3'")
                  .ok());
  CUSTOMER.set(CUSTOMER.key("CUS:KEYCUSTNUMBER"));
  int read = 0, code = 0;
  while ((code = CUSTOMER.next()) == 0 && read < 100) ++read;
  EXPECT_LT(read, 5);
  EXPECT_EQ(code, files::kKeysDamaged);
  CUSTOMER.close();

  EXPECT_FALSE(openOnThread(s, CUSTOMER));
  ASSERT_TRUE(s.ui().hasMessage());
  EXPECT_EQ(s.ui().message().caption, "Invalid Key");
  s.ui().answer(rt::BUTTON_YES);
  EXPECT_FALSE(s.ui().hasMessage());
  ASSERT_TRUE(CUSTOMER.isOpen());
  std::vector<std::string> numbers;
  CUSTOMER.set(CUSTOMER.key("CUS:KEYCUSTNUMBER"));
  while (CUSTOMER.next() == 0 && numbers.size() < 100) numbers.push_back(CUS->CUSTNUMBER.str());
  EXPECT_EQ(numbers.size(), 5u);
  CUSTOMER.close();
}
