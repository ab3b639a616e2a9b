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
    release({&COMPANY, &CUSTOMER, &DTSALES, &QVINV, &SALES, &RECEIVE});
    released_ = true;
    for (files::DataFile* f : dataFiles()) f->attach(&fault);
    POSTSTATE.attach(&fault);
  }
  void TearDown() override {
    fault.failAt(0);
    for (files::DataFile* f : dataFiles()) f->attach(dataStorage());
  }

  // Three customers (one paying cash), three items, six invoices of five lines each: more than
  // one tick in every run.
  void books() {
    fault.failAt(0);
    for (files::DataFile* f : {&CUSTOMER, &QVINV, &SALES, &DTSALES, &RECEIVE, &POSTSTATE})
      ASSERT_EQ(f->create(), files::kOk) << f->name();
    use({&CUSTOMER, &QVINV, &SALES, &DTSALES});
    taxedCustomer("C1", "0.05", "0.01", "0");
    taxedCustomer("C2", "0", "0.0725", "0.01");
    taxedCustomer("C3", "0.05", "0", "0", "N");
    item("P1", "Pen", "EA", "1.25", "500", "400");
    item("P2", "Pad", "EA", "3.10", "0", "0");
    item("P3", "Ink", "BX", "9.99", "40", "250");
    const char* who[] = {"C1", "C2", "C3"};
    const char* what[] = {"P1", "P2", "P3"};
    for (int i = 1; i <= 6; ++i) {
      std::string n = std::to_string(i);
      invoice(n.c_str(), who[i % 3], "37.45");
      for (int l = 0; l < 5; ++l) {
        line(n.c_str(), what[(i + l) % 3], std::to_string(l + 1).c_str(), "2.99",
             l % 2 ? "0.1" : "0");
      }
    }
    release({&CUSTOMER, &QVINV, &SALES, &DTSALES});
  }

  struct Totals {
    Rows charges, customers, items;
    bool operator==(const Totals&) const = default;
  };
  Totals totals() {
    use({&CUSTOMER, &QVINV, &RECEIVE});
    Totals t{receivables(), customers(), items()};
    release({&CUSTOMER, &QVINV, &RECEIVE});
    return t;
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
  books();
  fault.failAt(0, kPosting);
  postAll();
  const int64_t steps = fault.calls();
  const Totals once = totals();
  ASSERT_EQ(once.charges.size(), 4u) << "the cash customer's invoices are not charged";
  ASSERT_GT(steps, 50);

  for (int64_t n = 1; n <= steps; ++n) {
    SCOPED_TRACE("storage call " + std::to_string(n) + " of " + std::to_string(steps) + " failed");
    books();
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
    fault.failAt(0, kPosting);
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
