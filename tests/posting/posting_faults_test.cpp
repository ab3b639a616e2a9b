// Each posting failed at every storage call in turn, then run again: every charge, customer,
// supplier and item total equals that of one posting that met no fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dictionary.h"
#include "platform/runtime/procedures.h"
#include "posting/posting_state.h"
#include "tests/support/fault_storage.h"
#include "tests/support/posting_support.h"

namespace qv::posting {
namespace {

using namespace data;
using masters_test::Rows;

// The calls a posting answers itself. A file that cannot be opened ends the program in the
// open routine, whoever opens it: those faults are not the posting's.
constexpr unsigned kPosting = testing::kFaultRead | testing::kFaultWrite | testing::kFaultDelete |
                              testing::kFaultBegin | testing::kFaultCommit;

class PostingFaultsTest : public posting_test::PostingTest,
                          public ::testing::WithParamInterface<const posting_test::Posting*> {
 protected:
  void SetUp() override {
    posting = GetParam();
    PostingTest::SetUp();
    // Every file closed, so that each opens through the injector.
    releaseAll();
    for (files::DataFile* f : dataFiles()) f->attach(&fault);
    POSTSTATE.attach(&fault);
  }
  void TearDown() override {
    fault.failAt(0);
    for (files::DataFile* f : dataFiles()) f->attach(dataStorage());
  }

  // Everything the user is told answered, the runs ticked on, until the posting has stopped.
  void sitOut() {
    for (;;) {
      if (ui().hasMessage()) {
        told.push_back(ui().message().text);
        ui().answer(ui().message().buttons & rt::BUTTON_OK ? rt::BUTTON_OK : rt::BUTTON_CANCEL);
      } else if (rt::Window* w = running()) {
        ui().fireTimer(*w);
      } else {
        return;
      }
    }
  }

  testing::FaultStorage fault{*dataStorage()};
  std::vector<std::string> told;
};

TEST_P(PostingFaultsTest, AFaultAtEveryStorageCallAndARerunPostEverythingOnce) {
  freshBooks(6, 5);
  const posting_test::PostingTotals before = totals();
  fault.failAt(0, kPosting);
  postAll();
  const int64_t steps = fault.calls();
  const posting_test::PostingTotals once = totals();
  ASSERT_NE(once, before) << "the books have something to post";
  ASSERT_GT(steps, 50);

  for (int64_t n = 1; n <= steps; ++n) {
    SCOPED_TRACE("storage call " + std::to_string(n) + " of " + std::to_string(steps) + " failed");
    freshBooks(6, 5);
    fault.failAt(n, kPosting);
    start(rt::findProcedure(posting->prompt));
    sitOut();
    if (ui().find(posting->window)) {
      ui().press("?OK");
      sitOut();
      if (ui().find(posting->window)) closePrompt();
    }
    ASSERT_TRUE(ended);
    ASSERT_EQ(fault.failed(), 1);
    ASSERT_TRUE(!told.empty() || headersLeft().empty()) << "a posting that stopped says so";
    told.clear();
    fault.failAt(0);
    postAll();
    ASSERT_EQ(totals(), once);
    ASSERT_EQ(linesLeft(), Rows{});
    ASSERT_EQ(headersLeft(), Rows{});
  }
}

INSTANTIATE_TEST_SUITE_P(EachPosting, PostingFaultsTest,
                         ::testing::ValuesIn(posting_test::everyPosting()),
                         posting_test::postingName);

}  // namespace
}  // namespace qv::posting
