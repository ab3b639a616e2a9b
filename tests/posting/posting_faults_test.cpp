// The period-end runs failed at every storage call in turn, then run again: every charge,
// balance, customer, supplier and item total, and what is left of the invoices, equals that of
// one run that met no fault.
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
using posting_test::PeriodRun;

// The calls a run answers itself. A file that cannot be opened ends the program in the open
// routine, whoever opens it: those faults are not the run's.
constexpr unsigned kPosting = testing::kFaultRead | testing::kFaultWrite | testing::kFaultDelete |
                              testing::kFaultBegin | testing::kFaultCommit;

struct FaultCase {
  const PeriodRun* run;
  int invoices, lines, entries;  // the books
  int minSteps;
};

const FaultCase kCases[] = {
    {&posting_test::salesPosting(), 6, 5, 0, 50},
    {&posting_test::purchasePosting(), 6, 5, 0, 50},
    {&posting_test::newPeriod(), 0, 0, 30, 100},
};

class PostingFaultsTest : public posting_test::PostingTest,
                          public ::testing::WithParamInterface<FaultCase> {
 protected:
  void SetUp() override {
    posting = GetParam().run;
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
  void books() { freshBooks(GetParam().invoices, GetParam().lines, GetParam().entries); }

  // Everything the user is told answered, the runs ticked on, until the run has stopped.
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

TEST_P(PostingFaultsTest, AFaultAtEveryStorageCallAndARerunCountEverythingOnce) {
  const PeriodRun& run = *GetParam().run;
  books();
  fault.failAt(0, kPosting);
  runWhole(run);
  const int64_t steps = fault.calls();
  const posting_test::PostingTotals once = totals();
  ASSERT_GT(steps, GetParam().minSteps);

  for (int64_t n = 1; n <= steps; ++n) {
    SCOPED_TRACE("storage call " + std::to_string(n) + " of " + std::to_string(steps) + " failed");
    books();
    fault.failAt(n, kPosting);
    start(rt::findProcedure(run.procedure));
    sitOut();
    if (run.prompt && ui().find(run.prompt)) {
      ui().press("?OK");
      sitOut();
      if (ui().find(run.prompt)) finish(run);
    }
    ASSERT_TRUE(ended);
    ASSERT_EQ(fault.failed(), 1);
    fault.failAt(0);
    ASSERT_TRUE(!told.empty() || totals() == once) << "a run that stopped says so";
    told.clear();
    runWhole(run);
    ASSERT_EQ(totals(), once);
  }
}

INSTANTIATE_TEST_SUITE_P(PeriodEnd, PostingFaultsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                           return std::string(info.param.run->name);
                         });

}  // namespace
}  // namespace qv::posting
