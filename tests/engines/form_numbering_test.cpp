// Automatic numbering: a new invoice reserves the highest number plus 1 by adding its record at
// once, writes over that record on OK, removes it when the insert does not complete, retries when
// the add fails, and two stations numbering at the same moment end with different numbers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "engines/update_form.h"
#include "platform/files/transaction.h"
#include "platform/runtime/events.h"
#include "shell/globals.h"
#include "tests/engines/form_support.h"
#include "tests/support/other_station.h"

using namespace qv;
using namespace qv::form_test;
using data::SAL;
using data::SALES;

namespace {

// Runs in the priming of the test invoice form, just before the number is looked for.
std::function<void()> g_primed;

void NumberedInvoice() {
  static const engines::UpdateFormConfig config = [] {
    engines::UpdateFormConfig c;
    c.window.title = "Invoice";
    c.window.controls = {entry("?SAL:INVOICENUMBER", cellOf(SAL->INVOICENUMBER), "n_8"),
                         entry("?SAL:CUSTNUMBER", cellOf(SAL->CUSTNUMBER), "s7")};
    for (auto& b : formButtons()) c.window.controls.push_back(b);
    c.file = &SALES;
    c.duplicateKey = "SAL:KeySalesNumber";
    c.prime = [](engines::UpdateForm&) {
      SAL->CONO = "1";
      if (g_primed) g_primed();
    };
    c.autoNumber = engines::FormAutoNumber{"SAL:KEYSALESNUMBER", "Sales"};
    return c;
  }();
  engines::RunForm(config);
}

// The file whose appearance in the data directory lets every numbering station go on at once.
constexpr const char* kGoFile = "numbering-go";

// A station that opens a new invoice, waits in its priming until the go file appears, then
// numbers it and completes it. Its exit code is the number the invoice got.
int numberOneInvoice(const std::filesystem::path& dir) {
  qv::testing::Station station(dir);
  g_primed = [dir] {
    qv::testing::reportReady();
    for (int i = 0; i < 2000 && !std::filesystem::exists(dir / kGoFile); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  bool ended = false;
  int32_t response = 0;
  station.runtime().start([&] {
    SALES.clear();
    ProcRequest = RequestInsert;
    NumberedInvoice();
    response = ProcResponse;
    ended = true;
  });
  ui::Headless& ui = station.ui();
  ui.run();
  if (!ui.hasWindow() || ui.top().title() != "Invoice") return 100;
  ui.type("?SAL:CUSTNUMBER", "C" + std::to_string(SAL->INVOICENUMBER));
  ui.press("?OK");
  if (!ended || response != ResponseCompleted) return 101;
  return SAL->INVOICENUMBER;
}
QV_STATION_SCENARIO("form-number-invoice", numberOneInvoice);

class Numbering : public FormTest {
 protected:
  void TearDown() override { g_primed = nullptr; }
  void addInvoice(int32_t number, const char* customer) {
    SALES.clear();
    SAL->INVOICENUMBER = number;
    SAL->CUSTNUMBER = customer;
    ASSERT_EQ(SALES.add(), 0);
  }
  std::vector<std::string> numbers() {
    return column(SALES, "SAL:KEYSALESNUMBER", "SAL:INVOICENUMBER");
  }
  std::vector<std::string> customers() {
    return column(SALES, "SAL:KEYSALESNUMBER", "SAL:CUSTNUMBER");
  }
  void open() {
    SALES.clear();
    call(NumberedInvoice, RequestInsert);
    ASSERT_TRUE(formOpen("Invoice"));
  }
};

TEST_F(Numbering, TheFirstInvoiceGetsOneAndIsOnFileFromTheMomentTheFormOpens) {
  use({&SALES});
  open();
  EXPECT_EQ(ui().text("?SAL:INVOICENUMBER"), "00000001");
  EXPECT_EQ(numbers(), (std::vector<std::string>{"1"}));
  EXPECT_EQ(column(SALES, "SAL:KEYSALESNUMBER", "SAL:CONO"), (std::vector<std::string>{"1"}));
}

TEST_F(Numbering, TheNextNumberIsTheHighestPlusOneAndOkWritesOverTheReservedRecord) {
  use({&SALES});
  addInvoice(1, "A");
  addInvoice(7, "B");
  addInvoice(2, "C");
  open();
  EXPECT_EQ(ui().text("?SAL:INVOICENUMBER"), "00000008");
  ui().type("?SAL:CUSTNUMBER", "C5");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "2", "7", "8"}));  // no second add
  EXPECT_EQ(customers(), (std::vector<std::string>{"A", "C", "B", "C5"}));
}

TEST_F(Numbering, AnInsertThatDoesNotCompleteRemovesTheReservedRecord) {
  use({&SALES});
  addInvoice(3, "A");
  open();
  ui().press("?CANCEL");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(numbers(), (std::vector<std::string>{"3"}));

  // The close box after typing: No removes it, Yes writes it.
  open();
  ui().type("?SAL:CUSTNUMBER", "X");
  ui().close();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Update Cancelled");
  ui().answer(rt::BUTTON_NO);
  ASSERT_TRUE(ended);
  EXPECT_EQ(numbers(), (std::vector<std::string>{"3"}));

  open();
  ui().type("?SAL:CUSTNUMBER", "Y");
  ui().close();
  ui().answer(rt::BUTTON_YES);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(numbers(), (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(customers(), (std::vector<std::string>{"A", "Y"}));
}

TEST_F(Numbering, AnEditedNumberThatExistsIsRefusedAndTheOtherInvoiceIsLeftAlone) {
  use({&SALES});
  addInvoice(7, "Mine");
  open();
  ui().type("?SAL:INVOICENUMBER", "7");
  ui().type("?SAL:CUSTNUMBER", "New");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().text,
            "Adding this record creates a duplicate entry for the key:SAL:KeySalesNumber");
  ui().answer(rt::BUTTON_OK);
  EXPECT_FALSE(ended);
  EXPECT_EQ(ui().focusName(), "?SAL:INVOICENUMBER");
  ui().press("?CANCEL");
  ui().answer(rt::BUTTON_NO);
  ASSERT_TRUE(ended);
  EXPECT_EQ(numbers(), (std::vector<std::string>{"7"}));
  EXPECT_EQ(customers(), (std::vector<std::string>{"Mine"}));
}

// Every add fails while another station holds the file: after three attempts the user is asked.
TEST_F(Numbering, ThreeFailedAddsInARowAskWhetherToTryAgain) {
  shortWriteWait(50);
  use({&SALES});
  auto other = std::make_unique<qv::testing::OtherStation>(kHoldScenario, s.dir());
  ASSERT_TRUE(other->ready());
  int primings = 0;
  g_primed = [&] { ++primings; };
  SALES.clear();
  call(NumberedInvoice, RequestInsert);
  auto asked = [&] {
    ASSERT_TRUE(ui().hasMessage());
    EXPECT_EQ(ui().message().caption, "Auto Increment Error");
    EXPECT_EQ(ui().message().buttons, rt::BUTTON_RETRY | rt::BUTTON_CANCEL);
    EXPECT_EQ(ui().message().text.rfind(
                  "Attempts to automatically number this record have failed.  Error: ", 0),
              0u)
        << ui().message().text;
    EXPECT_FALSE(formOpen("Invoice"));
  };
  asked();
  ui().answer(rt::BUTTON_RETRY);
  asked();  // three more attempts, all refused
  other->release();
  ASSERT_EQ(other->finish(), 0);
  ui().answer(rt::BUTTON_RETRY);
  ASSERT_TRUE(formOpen("Invoice"));
  EXPECT_EQ(ui().text("?SAL:INVOICENUMBER"), "00000001");
  EXPECT_EQ(primings, 1);  // retries number again; they do not prime again
  ui().press("?CANCEL");
  ASSERT_TRUE(ended);
  EXPECT_TRUE(numbers().empty());

  // Cancel gives up: the form closes at once, cancelled, and nothing is on file.
  other = std::make_unique<qv::testing::OtherStation>(kHoldScenario, s.dir());
  ASSERT_TRUE(other->ready());
  SALES.clear();
  call(NumberedInvoice, RequestInsert);
  asked();
  ui().answer(rt::BUTTON_CANCEL);
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_FALSE(ui().hasWindow());
  other->release();
  ASSERT_EQ(other->finish(), 0);
  EXPECT_TRUE(numbers().empty());
}

TEST_F(Numbering, AHighestNumberThatCannotBeReadIsReportedAndTheFormCloses) {
  use({&SALES});
  addInvoice(4, "A");
  g_primed = [] { SALES.close(); };  // the number key can no longer be read
  SALES.clear();
  call(NumberedInvoice, RequestInsert);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Record Retrieval Error");
  EXPECT_EQ(ui().message().text,
            "Error: (File Not Open (37)) attempting to access a record from the Sales file.  "
            "Returning to previous window.");
  ui().answer(rt::BUTTON_OK);
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_FALSE(ui().hasWindow());
  ASSERT_EQ(SALES.open(), 0);
  EXPECT_EQ(numbers(), (std::vector<std::string>{"4"}));
}

// Both stations look for the highest number before either adds (this station keeps them from
// adding until both have looked): both find none, the slower add meets the faster one's record,
// and its next attempt takes the number after it.
TEST_F(Numbering, TwoStationsNumberingAtTheSameMomentGetDifferentNumbers) {
  use({&SALES});
  qv::testing::OtherStation first("form-number-invoice", s.dir());
  qv::testing::OtherStation second("form-number-invoice", s.dir());
  ASSERT_TRUE(first.ready());
  ASSERT_TRUE(second.ready());
  ASSERT_EQ(files::beginTransaction({&SALES}, 2), 0);
  std::ofstream(s.dir() / kGoFile).put('\n');
  // Time for both to read the highest number and wait at their adds.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  ASSERT_EQ(files::commitTransaction(), 0);
  std::set<int> got{first.finish(), second.finish()};
  EXPECT_EQ(got, (std::set<int>{1, 2}));
  EXPECT_EQ(numbers(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(customers(), (std::vector<std::string>{"C1", "C2"}));
}

}  // namespace
