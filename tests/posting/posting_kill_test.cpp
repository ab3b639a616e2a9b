// The period-end runs killed (SIGKILL, a second process running them on the same files) at random
// moments, then run again here: every total equals that of one run that was never stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "data/dictionary.h"
#include "tests/support/other_station.h"
#include "tests/support/posting_support.h"
#include "tests/support/station.h"

namespace qv::posting {
namespace {

using namespace data;
using posting_test::PeriodRun;
using Clock = std::chrono::steady_clock;

// The other station runs one period-end run on the directory through its windows and ends.
int runInStation(const std::filesystem::path& dir, const PeriodRun& run) {
  qv::testing::Station other(dir);
  qv::testing::reportReady();
  posting_test::runThrough(other, run);
  return 0;
}
int postSales(const std::filesystem::path& dir) {
  return runInStation(dir, posting_test::salesPosting());
}
int postPurchases(const std::filesystem::path& dir) {
  return runInStation(dir, posting_test::purchasePosting());
}
int rollForward(const std::filesystem::path& dir) {
  return runInStation(dir, posting_test::newPeriod());
}
QV_STATION_SCENARIO("post-sales", postSales);
QV_STATION_SCENARIO("post-purchases", postPurchases);
QV_STATION_SCENARIO("new-period", rollForward);

struct KillCase {
  const PeriodRun* run;
  const char* scenario;
  int invoices, lines, entries;  // the books
};

const KillCase kCases[] = {
    {&posting_test::salesPosting(), "post-sales", 60, 5, 0},         // 300 lines
    {&posting_test::purchasePosting(), "post-purchases", 60, 5, 0},  // 300 lines
    {&posting_test::newPeriod(), "new-period", 0, 0, 600},           // 24 ticks
};

constexpr int kTrials = 30;

class PostingKillTest : public posting_test::PostingTest,
                        public ::testing::WithParamInterface<KillCase> {
 protected:
  void SetUp() override {
    posting = GetParam().run;
    PostingTest::SetUp();
    releaseAll();
  }
  void books() { freshBooks(GetParam().invoices, GetParam().lines, GetParam().entries); }
};

TEST_P(PostingKillTest, ARunKilledAnywhereAndRunAgainEndsWithTheTotalsOfOneRun) {
  const KillCase& c = GetParam();
  // One run to its end, here, for the totals.
  books();
  const posting_test::PostingTotals before = totals();
  runWhole(*c.run);
  const posting_test::PostingTotals once = totals();
  ASSERT_NE(once, before);

  // How long the other station takes for a whole run, the shortest of three (a first run on a
  // busy machine can take several times as long): the kills fall inside it.
  Clock::duration whole = Clock::duration::max();
  for (int measure = 0; measure < 3; ++measure) {
    books();
    qv::testing::OtherStation other(c.scenario, s.dir());
    ASSERT_TRUE(other.ready());
    Clock::time_point t0 = Clock::now();
    ASSERT_EQ(other.finish(), 0);
    whole = std::min(whole, Clock::now() - t0);
    ASSERT_EQ(totals(), once) << "the other station runs it as this one does";
  }

  std::mt19937 random(20261224);
  std::uniform_int_distribution<int64_t> at(
      0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count());
  int killedMidway = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    const int64_t point = at(random);
    SCOPED_TRACE(
        "trial " + std::to_string(trial) + ": killed after " + std::to_string(point) + " us of " +
        std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(whole).count()));
    books();
    {
      qv::testing::OtherStation other(c.scenario, s.dir());
      ASSERT_TRUE(other.ready());
      std::this_thread::sleep_for(std::chrono::microseconds(point));
      other.kill();
      if (other.finish() != 0) ++killedMidway;
    }
    runWhole(*c.run);
    ASSERT_EQ(totals(), once);
  }
  EXPECT_GT(killedMidway, kTrials / 2) << "most kills fall inside a run";
}

INSTANTIATE_TEST_SUITE_P(PeriodEnd, PostingKillTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KillCase>& info) {
                           return std::string(info.param.run->name);
                         });

}  // namespace
}  // namespace qv::posting
