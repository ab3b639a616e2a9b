// Each posting killed (SIGKILL, a second process posting on the same files) at random moments,
// then run again here: every total equals that of one posting that was never stopped.
#include <gtest/gtest.h>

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
using masters_test::Rows;
using Clock = std::chrono::steady_clock;

// The other station posts the directory's sales, or purchases, through its windows and ends.
int postThrough(const std::filesystem::path& dir, const posting_test::Posting& posting) {
  qv::testing::Station other(dir);
  qv::testing::reportReady();
  posting_test::postThrough(other, posting);
  return 0;
}
int postSales(const std::filesystem::path& dir) {
  return postThrough(dir, posting_test::salesPosting());
}
int postPurchases(const std::filesystem::path& dir) {
  return postThrough(dir, posting_test::purchasePosting());
}
QV_STATION_SCENARIO("post-sales", postSales);
QV_STATION_SCENARIO("post-purchases", postPurchases);

constexpr int kInvoices = 60, kLines = 5;  // 300 lines
constexpr int kTrials = 30;

class PostingKillTest : public posting_test::PostingTest,
                        public ::testing::WithParamInterface<const posting_test::Posting*> {
 protected:
  void SetUp() override {
    posting = GetParam();
    PostingTest::SetUp();
    releaseAll();
  }
};

TEST_P(PostingKillTest, APostingKilledAnywhereAndRunAgainEndsWithTheTotalsOfOnePosting) {
  // One posting that runs to its end, here, for the totals.
  freshBooks(kInvoices, kLines);
  const posting_test::PostingTotals before = totals();
  postAll();
  const posting_test::PostingTotals once = totals();
  ASSERT_NE(once, before) << "the books have something to post";

  // How long the other station takes for a whole posting: the kills fall inside it.
  freshBooks(kInvoices, kLines);
  Clock::duration whole;
  {
    qv::testing::OtherStation other(posting->scenario, s.dir());
    ASSERT_TRUE(other.ready());
    Clock::time_point t0 = Clock::now();
    ASSERT_EQ(other.finish(), 0);
    whole = Clock::now() - t0;
  }
  ASSERT_EQ(totals(), once) << "the other station posts as this one does";

  std::mt19937 random(20261224);
  std::uniform_int_distribution<int64_t> at(
      0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count());
  int killedMidway = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    const int64_t point = at(random);
    SCOPED_TRACE(
        "trial " + std::to_string(trial) + ": killed after " + std::to_string(point) + " us of " +
        std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(whole).count()));
    freshBooks(kInvoices, kLines);
    {
      qv::testing::OtherStation other(posting->scenario, s.dir());
      ASSERT_TRUE(other.ready());
      std::this_thread::sleep_for(std::chrono::microseconds(point));
      other.kill();
      if (other.finish() != 0) ++killedMidway;
    }
    postAll();
    ASSERT_EQ(totals(), once);
    ASSERT_EQ(linesLeft(), Rows{});
    ASSERT_EQ(headersLeft(), Rows{});
  }
  EXPECT_GT(killedMidway, kTrials / 2) << "most kills fall inside a posting";
}

INSTANTIATE_TEST_SUITE_P(EachPosting, PostingKillTest,
                         ::testing::ValuesIn(posting_test::everyPosting()),
                         posting_test::postingName);

}  // namespace
}  // namespace qv::posting
