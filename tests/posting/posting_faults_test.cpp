// The sales posting failed at every storage call in turn, then run again: every charge,
// customer and item total equals that of one posting that met no fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dictionary.h"
#include "posting/posting.h"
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

class PostingFaultsTest : public posting_test::PostingTest {
 protected:
  void SetUp() override {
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

TEST_F(PostingFaultsTest, AFaultAtEveryStorageCallAndARerunPostEverythingOnce) {
  freshBooks(6, 5);
  fault.failAt(0, kPosting);
  postAll();
  const int64_t steps = fault.calls();
  const posting_test::PostingTotals once = totals();
  ASSERT_EQ(once.charges.size(), 4u) << "the cash customer's invoices are not charged";
  ASSERT_GT(steps, 50);

  for (int64_t n = 1; n <= steps; ++n) {
    SCOPED_TRACE("storage call " + std::to_string(n) + " of " + std::to_string(steps) + " failed");
    freshBooks(6, 5);
    fault.failAt(n, kPosting);
    start(SALPROCESSPR);
    sitOut();
    if (ui().find("SALPROCESSPR")) {
      ui().press("?OK");
      sitOut();
      if (ui().find("SALPROCESSPR")) closePrompt();
    }
    ASSERT_TRUE(ended);
    ASSERT_EQ(fault.failed(), 1);
    ASSERT_TRUE(!told.empty() ||
                fileRecords(SALES, "SAL:KEYSALESNUMBER", "SAL:INVOICENUMBER").empty())
        << "a posting that stopped says so";
    told.clear();
    fault.failAt(0);
    postAll();
    ASSERT_EQ(totals(), once);
    ASSERT_EQ(fileRecords(DTSALES, "DTS:KEYSALESNUMBER", "DTS:NUM"), Rows{});
    ASSERT_EQ(fileRecords(SALES, "SAL:KEYSALESNUMBER", "SAL:INVOICENUMBER"), Rows{});
  }
}

}  // namespace
}  // namespace qv::posting
