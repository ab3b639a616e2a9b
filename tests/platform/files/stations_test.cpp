// Two real stations: this test program runs itself again as a second process ("--station") on the
// same data, on each storage engine, and the two meet through the database and its locks only.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include "platform/files/transaction.h"
#include "tests/platform/files/fixture.h"
#include "tests/support/data_place.h"
#include "tests/support/other_station.h"

namespace qv::files::testing {

// The second station's scenarios.
namespace {

const Key& codeKey(Station& s) { return s.parts->key("PRT:CODEKEY"); }

int changeElsewhere(const std::filesystem::path& dir) {
  Station s{dir.string()};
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
  Station s{dir.string()};
  s.openAll();
  if (beginTransaction({s.parts.get()}, 2) != kOk) return 2;
  qv::testing::reportReady();
  qv::testing::waitForRelease();
  return commitTransaction() == kOk ? 0 : 3;
}
QV_STATION_SCENARIO("files-hold", holdTransaction);

int useFiles(const std::filesystem::path& dir) {
  Station s{dir.string()};
  s.openAll();
  qv::testing::reportReady();
  qv::testing::waitForRelease();
  return 0;
}
QV_STATION_SCENARIO("files-use", useFiles);

// Writes to both files inside one transaction, then waits to be killed before commit.
int dieBeforeCommit(const std::filesystem::path& dir) {
  Station s{dir.string()};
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

using qv::testing::DataPlace;
using qv::testing::Engine;
using qv::testing::OtherStation;

class StationsTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    QV_SKIP_UNLESS_AVAILABLE(place);
    s.openAll();
    ASSERT_EQ(s.addPart("W", "whole", 1), kOk);
    ASSERT_EQ(s.addLine("W", 1, "line"), kOk);
  }
  DataPlace place{GetParam()};
  Station s{place.location()};
};

TEST_P(StationsTest, WatchedChangeFailsAfterTheOtherProcessChangedTheRecord) {
  s.part.CODE = "W";
  s.parts->watch();
  ASSERT_EQ(s.parts->get(s.parts->key("PRT:CODEKEY")), kOk);
  OtherStation other("files-change", place.location());
  ASSERT_TRUE(other.ready());
  ASSERT_EQ(other.finish(), 0);
  s.part.NAME = "mine";
  EXPECT_EQ(s.parts->change(), kChangedByOther);
}

TEST_P(StationsTest, TransactionHeldByTheOtherMakesThisOneGiveUpAfterItsWait) {
  OtherStation other("files-hold", place.location());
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

TEST_P(StationsTest, ExclusiveOpenIsRefusedWhileTheOtherHasTheFileOpen) {
  s.parts->close();
  OtherStation other("files-use", place.location());
  ASSERT_TRUE(other.ready());
  EXPECT_EQ(s.parts->open(kOpenExclusive), kAccessDenied);
  other.release();
  ASSERT_EQ(other.finish(), 0);
  ASSERT_EQ(s.parts->open(kOpenExclusive), kOk);
}

TEST_P(StationsTest, KilledInTheMiddleOfATransactionLeavesEveryFileAsItWas) {
  OtherStation other("files-die", place.location());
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

INSTANTIATE_TEST_SUITE_P(Engines, StationsTest, qv::testing::allEngines(),
                         [](const auto& info) { return qv::testing::engineName(info); });

}  // namespace
}  // namespace qv::files::testing
