// Two real stations: this test program runs itself again as a second process ("--station") on the
// same data directory, and the two meet through the database and its locks only.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "platform/files/transaction.h"
#include "tests/platform/files/fixture.h"
#include "tests/platform/files/temp_dir.h"
#include "tests/support/other_station.h"

namespace qv::files::testing {

// The second station's scenarios.
namespace {

const Key& codeKey(Station& s) { return s.parts->key("PRT:CODEKEY"); }

int changeElsewhere(const std::filesystem::path& dir) {
  Station s{dir};
  s.openAll();
  s.part.CODE = "W";
  if (s.parts->get(codeKey(s)) != kOk) return 2;
  s.part.QTY = s.part.QTY + 1;
  if (s.parts->change() != kOk) return 3;
  qv::testing::reportReady();
  return 0;
}
QV_STATION_SCENARIO("files-change", changeElsewhere);

int holdTransaction(const std::filesystem::path& dir) {
  Station s{dir};
  s.openAll();
  if (beginTransaction({s.parts.get()}, 2) != kOk) return 2;
  qv::testing::reportReady();
  qv::testing::waitForRelease();
  return commitTransaction() == kOk ? 0 : 3;
}
QV_STATION_SCENARIO("files-hold", holdTransaction);

int useFiles(const std::filesystem::path& dir) {
  Station s{dir};
  s.openAll();
  qv::testing::reportReady();
  qv::testing::waitForRelease();
  return 0;
}
QV_STATION_SCENARIO("files-use", useFiles);

// Writes to both files inside one transaction, then waits to be killed before commit.
int dieBeforeCommit(const std::filesystem::path& dir) {
  Station s{dir};
  s.openAll();
  if (beginTransaction({s.parts.get(), s.lines.get()}, 2) != kOk) return 2;
  s.part.CODE = "W";
  if (s.parts->get(codeKey(s)) != kOk) return 3;
  s.part.NAME = "half done";
  if (s.parts->change() != kOk) return 4;
  if (s.addPart("NEW") != kOk) return 5;
  s.lines->set(s.lines->key("LIN:PARTKEY"));
  if (s.lines->next() != kOk || s.lines->remove() != kOk) return 6;
  if (s.addLine("NEW", 1) != kOk) return 7;
  qv::testing::reportReady();
  for (;;) ::pause();
}
QV_STATION_SCENARIO("files-die", dieBeforeCommit);

using qv::testing::OtherStation;

class StationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.openAll();
    ASSERT_EQ(s.addPart("W", "whole", 1), kOk);
    ASSERT_EQ(s.addLine("W", 1, "line"), kOk);
  }
  TempDir dir;
  Station s{dir.path()};
};

TEST_F(StationsTest, WatchedChangeFailsAfterTheOtherProcessChangedTheRecord) {
  s.part.CODE = "W";
  s.parts->watch();
  ASSERT_EQ(s.parts->get(s.parts->key("PRT:CODEKEY")), kOk);
  OtherStation other("files-change", dir.path());
  ASSERT_TRUE(other.ready());
  ASSERT_EQ(other.finish(), 0);
  s.part.NAME = "mine";
  EXPECT_EQ(s.parts->change(), kChangedByOther);
}

TEST_F(StationsTest, TransactionHeldByTheOtherMakesThisOneGiveUpAfterItsWait) {
  OtherStation other("files-hold", dir.path());
  ASSERT_TRUE(other.ready());
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(beginTransaction({s.parts.get()}, 1), kFilesLocked);
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  other.release();
  ASSERT_EQ(other.finish(), 0);
  ASSERT_EQ(beginTransaction({s.parts.get()}, 1), kOk);
  ASSERT_EQ(commitTransaction(), kOk);
}

TEST_F(StationsTest, ExclusiveOpenIsRefusedWhileTheOtherHasTheFileOpen) {
  s.parts->close();
  OtherStation other("files-use", dir.path());
  ASSERT_TRUE(other.ready());
  EXPECT_EQ(s.parts->open(kOpenExclusive), kAccessDenied);
  other.release();
  ASSERT_EQ(other.finish(), 0);
  ASSERT_EQ(s.parts->open(kOpenExclusive), kOk);
}

TEST_F(StationsTest, KilledInTheMiddleOfATransactionLeavesEveryFileAsItWas) {
  OtherStation other("files-die", dir.path());
  ASSERT_TRUE(other.ready());
  other.kill();
  EXPECT_EQ(other.finish(), 128 + SIGKILL);

  EXPECT_EQ(s.parts->records(), 1);
  EXPECT_EQ(s.lines->records(), 1);
  s.part.CODE = "W";
  ASSERT_EQ(s.parts->get(s.parts->key("PRT:CODEKEY")), kOk);
  EXPECT_EQ(s.part.NAME, "whole");
  s.lines->set(s.lines->key("LIN:PARTKEY"));
  ASSERT_EQ(s.lines->next(), kOk);
  EXPECT_EQ(s.line.NOTE, "line");
  // Its locks died with it.
  ASSERT_EQ(beginTransaction({s.parts.get(), s.lines.get()}, 0), kOk);
  ASSERT_EQ(commitTransaction(), kOk);
  s.parts->close();
  EXPECT_EQ(s.parts->open(kOpenExclusive), kOk);
}

}  // namespace
}  // namespace qv::files::testing
