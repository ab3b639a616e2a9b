// The period resets through their prompts: the answers typed, RESET pressed and the progress
// window ticked to its end, and the totals read back from file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dictionary.h"
#include "platform/runtime/procedures.h"
#include "posting/period_end.h"
#include "shell/frame.h"
#include "shell/globals.h"
#include "tests/support/fault_storage.h"
#include "tests/support/posting_support.h"

namespace qv::posting {
namespace {

using namespace data;
using masters_test::Rows;
using posting_test::PeriodRun;

// Each test seeds its files, opens one prompt with open(), types through answer() and starts the
// run with reset(), then compares whole records joined by "|". A field cleared by mistake
// therefore shows up just like one that was missed.
class ResetTest : public posting_test::PostingTest {
 protected:
  // Every total 1 to 5 apart, so that each field shows whether it was cleared.
  void customer(const char* number) {
    // CUS:CURRREC and CUS:DAY30 are controls that no reset may change. Amounts read back without
    // trailing zeros, so "2.00" here is 2 in the expected rows while "1.5" stays 1.5.
    put(CUSTOMER, {{"CUS:CUSTNUMBER", number},
                   {"CUS:PDSALES", "1.5"},
                   {"CUS:PDTAX1", "2.00"},
                   {"CUS:PDTAX2", "3.00"},
                   {"CUS:PDTAX3", "4.00"},
                   {"CUS:TOTALSALES", "5.5"},
                   {"CUS:CURRREC", "6.00"},
                   {"CUS:DAY30", "7.00"}});
  }
  void supplier(const char* number) {
    put(QVVENDOR, {{"VEN:VNUM", number}, {"VEN:PERIOD", "1.25"}, {"VEN:TODATE", "2.5"}});
  }
  void item(const char* number) {
    // The period totals run from 1 to 5 and the year totals from 11 to 15, so a kept value tells
    // which group it came from. The stock figures 9, 8 and 7 belong to neither group and must
    // survive both answers.
    put(QVINV, {{"INV:NUM", number},
                {"INV:ONHAND", "9"},
                {"INV:TOTCOS", "8"},
                {"INV:ONORD", "7"},
                {"INV:PDQPUR", "1"},
                {"INV:PDPUR", "2"},
                {"INV:PDCOST", "3"},
                {"INV:PDQSAL", "4"},
                {"INV:PDSAL", "5"},
                {"INV:YRQPUR", "11"},
                {"INV:YRPUR", "12"},
                {"INV:YRQSAL", "13"},
                {"INV:YRSAL", "14"},
                {"INV:YRCOST", "15"}});
  }

  // "number|period totals|year totals|the rest" of every record.
  Rows customerTotals() {
    // The column order groups the fields by answer: four period totals, one to-date total, then
    // the two controls. The literal rows in the tests depend on it.
    return onFile(CUSTOMER, "CUS:KEYCUSTNUMBER",
                  {"CUS:CUSTNUMBER", "CUS:PDSALES", "CUS:PDTAX1", "CUS:PDTAX2", "CUS:PDTAX3",
                   "CUS:TOTALSALES", "CUS:CURRREC", "CUS:DAY30"});
  }
  Rows supplierTotals() {
    return onFile(QVVENDOR, "VEN:VNUMNDX", {"VEN:VNUM", "VEN:PERIOD", "VEN:TODATE"});
  }
  Rows itemTotals() {
    // The five period and five year totals stand next to each other on purpose. The cancelled-run
    // test looks for ten zeros in a row, so a field placed between them would break that search.
    return onFile(QVINV, "INV:INVNDX",
                  {"INV:NUM", "INV:PDQPUR", "INV:PDPUR", "INV:PDCOST", "INV:PDQSAL", "INV:PDSAL",
                   "INV:YRQPUR", "INV:YRPUR", "INV:YRQSAL", "INV:YRSAL", "INV:YRCOST", "INV:ONHAND",
                   "INV:TOTCOS", "INV:ONORD"});
  }

  // The prompt opened as the frame opens it; an answer typed where one is given (nullptr: the
  // entry is left alone).
  void open(const PeriodRun& run) {
    start(rt::findProcedure(run.procedure));
    ASSERT_NE(ui().find(run.prompt), nullptr);
  }
  void answer(const char* period, const char* year) {
    // A nullptr differs from "N": nothing is typed, so the year entry keeps whatever MUSTANS2
    // already held. The period entry is blank in that case, because it takes the focus as the
    // window opens.
    if (period) ui().type("?MUSTANS1", period);
    if (year) ui().type("?MUSTANS2", year);
  }
  void reset() {
    // Pressing the button only starts the run; the records change on the timer ticks that follow.
    // A test that stops a run midway has to press ?OK itself instead of calling this.
    ui().press("?OK");
    runOut();
  }
};

// Any name other than the first two selects the inventory reset, so the spelling in an AnswerCase
// matters.
const PeriodRun& runOf(const std::string& file) {
  if (file == "Customer") return posting_test::customerReset();
  if (file == "Supplier") return posting_test::supplierReset();
  return posting_test::inventoryReset();
}

// One pair of answers and its outcome. A nullptr answer is not typed, and after leaves out the
// record number because the test puts "A1|" and "B2|" in front of it.
struct AnswerCase {
  const char* name;
  const char* file;  // "Customer", "Supplier", "Inventory"
  const char* period;
  const char* year;
  const char* after;  // the first record's row
};

class Answers : public ResetTest, public ::testing::WithParamInterface<AnswerCase> {};

// All three files are filled whichever one is reset, so each case also proves that the other two
// are left alone. Two records a file show that the run goes beyond the first.
TEST_P(Answers, ClearExactlyTheTotalsAnsweredYesInEveryRecord) {
  const AnswerCase& c = GetParam();
  const std::string file = c.file;
  for (const char* n : {"A1", "B2"}) {
    customer(n);
    supplier(n);
    item(n);
  }
  // Read back before the run, so the untouched files are compared with their own stored form and
  // need no literals.
  const Rows customersBefore = customerTotals(), suppliersBefore = supplierTotals(),
             itemsBefore = itemTotals();
  open(runOf(file));
  answer(c.period, c.year);
  reset();
  EXPECT_FALSE(ui().hasMessage());
  // The parameter reset hides the fixture's reset() inside this lambda; here it only says whether
  // the file is the one that was reset.
  auto expect = [&](const Rows& now, const Rows& before, bool reset) {
    if (!reset) {
      EXPECT_EQ(now, before) << "another file's reset touches nothing here";
      return;
    }
    EXPECT_EQ(now, (Rows{std::string("A1|") + c.after, std::string("B2|") + c.after}));
  };
  expect(customerTotals(), customersBefore, file == "Customer");
  expect(supplierTotals(), suppliersBefore, file == "Supplier");
  expect(itemTotals(), itemsBefore, file == "Inventory");
}

// In CustomersToDateOnly only the year answer is typed: the period entry is blank, so 1.5|2|3|4
// stays and 5.5 becomes 0. NeitherAnswerY shows that "x" counts as no. Cases with a nullptr year
// rely on MUSTANS2 not holding "Y" beforehand.
INSTANTIATE_TEST_SUITE_P(
    Resets, Answers,
    ::testing::Values(
        AnswerCase{"CustomersPeriodOnly", "Customer", "Y", nullptr, "0|0|0|0|5.5|6|7"},
        AnswerCase{"CustomersToDateOnly", "Customer", nullptr, "Y", "1.5|2|3|4|0|6|7"},
        AnswerCase{"CustomersBoth", "Customer", "Y", "Y", "0|0|0|0|0|6|7"},
        AnswerCase{"SuppliersPeriodOnly", "Supplier", "Y", "N", "0|2.5"},
        AnswerCase{"SuppliersBoth", "Supplier", "Y", "Y", "0|0"},
        AnswerCase{"InventoryYearOnly", "Inventory", nullptr, "Y", "1|2|3|4|5|0|0|0|0|0|9|8|7"},
        AnswerCase{"InventoryBoth", "Inventory", "Y", "Y", "0|0|0|0|0|0|0|0|0|0|9|8|7"},
        AnswerCase{"NeitherAnswerY", "Inventory", "N", "x", "1|2|3|4|5|11|12|13|14|15|9|8|7"},
        AnswerCase{"LowerCaseYMeansYes", "Customer", "y", "n", "0|0|0|0|5.5|6|7"}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

// With both answers "N" no value changes, so the rows could not show whether the records were
// written. The writes are counted at the storage instead, one for each of the three items.
TEST_F(ResetTest, EveryRecordIsWrittenBackEvenWhenNoTotalIsCleared) {
  for (const char* n : {"A1", "B2", "C3"}) item(n);
  // The test gives up its own use of QVINV before the storage beneath the file is exchanged.
  release({&QVINV});
  qv::testing::FaultStorage fault(*dataStorage());
  QVINV.attach(&fault);
  open(posting_test::inventoryReset());
  answer("N", "N");
  // Position 0 makes no write fail; the call only sets what is counted. It comes after the prompt
  // is open, so that the count covers the run alone.
  fault.failAt(0, qv::testing::kFaultWrite);
  reset();
  EXPECT_EQ(fault.calls(), 3);
  ui().press("?CANCEL");
  ASSERT_TRUE(ended);
  // QVINV outlives this test but fault is a local, so the file must be back on the real storage
  // before fault is destroyed.
  QVINV.attach(dataStorage());
}

TEST_F(ResetTest, EnteringAnAnswerBlanksItAndThePromptShowsWhatWasLeft) {
  // Both answers are set before the window opens, to tell the entry that gets the focus from the
  // one that does not: the first is blanked at once, the second keeps "Y" until it is entered.
  MUSTANS1 = "Y";
  MUSTANS2 = "Y";
  open(posting_test::supplierReset());
  rt::Window& w = ui().top();
  EXPECT_EQ(w.title(), "Reset Suppliers");
  EXPECT_EQ(ui().focusName(), "?MUSTANS1");
  EXPECT_EQ(MUSTANS1.str(), "") << "the first answer has the focus as the window opens";
  EXPECT_EQ(shown("?MUSTANS1"), "");
  EXPECT_EQ(shown("?MUSTANS2"), "Y");
  ui().focus("?MUSTANS2");
  EXPECT_EQ(MUSTANS2.str(), "");
  EXPECT_EQ(shown("?MUSTANS2"), "");
}

// An answer left "Y" by one prompt counts in the next, whose entry the user never enters.
TEST_F(ResetTest, AYearAnswerLeftByAnEarlierPromptClearsTheYearTotalsInALaterOne) {
  customer("A1");
  item("A1");
  open(posting_test::customerReset());
  answer("N", "Y");
  reset();
  ui().press("?CANCEL");
  ASSERT_TRUE(ended);
  EXPECT_EQ(customerTotals(), (Rows{"A1|1.5|2|3|4|0|6|7"}));

  // The flag is still true from the customer prompt's end, so it is cleared before the next prompt
  // starts.
  ended = false;
  open(posting_test::inventoryReset());
  EXPECT_EQ(shown("?MUSTANS2"), "Y");
  reset();  // the period answer was blanked by the focus; the year answer is still "Y"
  EXPECT_EQ(itemTotals(), (Rows{"A1|1|2|3|4|5|0|0|0|0|0|9|8|7"}));
}

TEST_F(ResetTest, ThePromptStaysOpenAfterResetAndRunsAgain) {
  customer("A1");
  open(posting_test::customerReset());
  answer("N", "N");
  reset();
  ASSERT_NE(ui().find("CUSTRESETPR$FORMWINDOW"), nullptr);
  EXPECT_FALSE(ended);
  EXPECT_EQ(shown("?MUSTANS1"), "N") << "the answers stay as they are";
  EXPECT_EQ(customerTotals(), (Rows{"A1|1.5|2|3|4|5.5|6|7"}));
  // Only the period is typed this time. The "N" left in the year entry by the first run still
  // counts, which is why 5.5 survives.
  answer("Y", nullptr);
  reset();
  EXPECT_EQ(customerTotals(), (Rows{"A1|0|0|0|0|5.5|6|7"}));
  ui().press("?CANCEL");
  ASSERT_TRUE(ended);
  // Cancel is the way out of the prompt even after a completed reset, so the response is cancelled
  // although the totals were cleared.
  EXPECT_EQ(response, ResponseCancelled);
}

// Called without open(), because no prompt stays up to be found: with no supplier on file the
// procedure ends before any progress window or message appears, even with a "Y" waiting.
TEST_F(ResetTest, AnEmptyFileEndsTheRunAtOnceAsCancelled) {
  MUSTANS1 = "Y";
  call(RESETSUPPLIER);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(running(), nullptr);
  EXPECT_FALSE(ui().hasMessage());
}

TEST_F(ResetTest, ACancelledRunLeavesTheRestAndResetAgainClearsIt) {
  // Thirty items, I10 to I39, are far more than one tick handles, so the cancel falls in the
  // middle of the file.
  for (int i = 10; i < 40; ++i) item(("I" + std::to_string(i)).c_str());
  open(posting_test::inventoryReset());
  answer("Y", "Y");
  ui().press("?OK");
  ASSERT_NE(running(), nullptr);
  EXPECT_EQ(running()->control("?PROGRESS:USERSTRING").text, "Reset Inventory...");
  ui().fireTimer(*running());
  ui().press("?PROGRESS:CANCEL");
  int cleared = 0;
  for (const std::string& row : itemTotals())
    cleared += row.find("|0|0|0|0|0|0|0|0|0|0|") != std::string::npos;
  // Five items make 960 bytes, still under 1000, so a sixth is taken and brings the tick to 1152.
  // What that tick wrote stays written after the cancel.
  EXPECT_EQ(cleared, 6) << "a tick of 1000 bytes holds six items of 192";
  // The prompt is still open and both answers still read "Y", so nothing is typed again. The six
  // items already at zero simply stay there.
  reset();
  for (const std::string& row : itemTotals())
    EXPECT_NE(row.find("|0|0|0|0|0|0|0|0|0|0|9|8|7"), std::string::npos) << row;
}

TEST_F(ResetTest, AWriteThatFailsShowsMessage31AndEndsTheRunWithTheRecordsBeforeItCleared) {
  for (const char* n : {"A1", "B2", "C3", "D4"}) supplier(n);
  release({&QVVENDOR});
  qv::testing::FaultStorage fault(*dataStorage());
  QVVENDOR.attach(&fault);
  open(posting_test::supplierReset());
  answer("Y", "Y");
  // The third write fails: A1 and B2 are already cleared, C3 is the record that fails, and D4 is
  // never reached. That gives the two zero rows and two full rows expected below.
  fault.failAt(3, qv::testing::kFaultWrite);
  ui().press("?OK");
  runOut();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Process PUT Error");
  EXPECT_NE(ui().message().text.find("Process:View"), std::string::npos) << ui().message().text;
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(running(), nullptr) << "the rest of the file is not processed";
  ASSERT_NE(ui().find("SUPLRESETPR$FORMWINDOW"), nullptr);
  // The fault is switched off and the file taken into use again, since the totals are read through
  // the same storage that was made to fail.
  fault.failAt(0);
  use({&QVVENDOR});
  EXPECT_EQ(supplierTotals(), (Rows{"A1|0|0", "B2|0|0", "C3|1.25|2.5", "D4|1.25|2.5"}));
  ui().press("?CANCEL");
  ASSERT_TRUE(ended);
  // The file is released once more before the real storage goes back under it, and that happens
  // while fault still exists.
  release({&QVVENDOR});
  QVVENDOR.attach(dataStorage());
}

// The texts of one prompt and the menu entry that opens it. The four lines belong to the controls
// ?STRING2 to ?STRING5.
struct PromptCase {
  const char* menu;
  const char* window;
  const char* caption;
  const char* lines[4];
  const char* askPeriod;
  const char* askYear;
};

class Prompts : public ResetTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(Prompts, TheResetMenuOpensEachWithItsTexts) {
  const PromptCase& c = GetParam();
  start(MAIN);
  rt::Window* frame = ui().find("MAIN$APPFRAME");
  ASSERT_NE(frame, nullptr);
  ui().chooseMenu(c.menu);
  ui().run();
  rt::Window* w = ui().find(c.window);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title(), c.caption);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(w->control("?STRING" + std::to_string(i + 2)).text, c.lines[i]);
  EXPECT_EQ(w->control("?MUSTANS1:PROMPT").text, c.askPeriod);
  EXPECT_EQ(w->control("?MUSTANS2:PROMPT").text, c.askYear);
  EXPECT_EQ(w->control("?OK").text, "RESET");
  EXPECT_EQ(w->control("?CANCEL").text, "Cancel");
  // The prompt is made the active window before the press, and later the frame before its close,
  // so that each action reaches the window meant. Closing the frame ends MAIN.
  ui().activate(*w);
  ui().press("?CANCEL");
  EXPECT_EQ(ui().find(c.window), nullptr);
  ui().activate(*frame);
  ui().close();
  ui().run();
}

// The texts are compared exactly, so the double blanks and the blanks at some line ends are part
// of what is expected.
INSTANTIATE_TEST_SUITE_P(
    Resets, Prompts,
    ::testing::Values(PromptCase{"?RESETSCUSTOMERFILE",
                                 "CUSTRESETPR$FORMWINDOW",
                                 "Customer Resets",
                                 {"This procedure will reset period sales and tax",
                                  "data to zero; and sales to date also.",
                                  "Make sure your customer sales tax and sales ",
                                  "reports have been printed before continuing."},
                                 "Set Period Sales and Tax amounts to zero?  Y/N",
                                 "Set  Sales To Date amounts to zero?  Y/N"},
                      PromptCase{"?RESETSITEM36",
                                 "SUPLRESETPR$FORMWINDOW",
                                 "Reset Suppliers",
                                 {"This procedure will reset Supplier Period Sales",
                                  "and Sales To Date to zero.",
                                  "Make sure all of your Supplier purchase reports ",
                                  "have been printed before continuing."},
                                 "Reset Period purchases?  Y/N",
                                 "Reset To date purchases?  Y/N"},
                      PromptCase{"?RESETSINVENTORYFILE",
                                 "INVRESETPR$FORMWINDOW",
                                 "RESET INVENTORY",
                                 {"This option will reset Period and/or Year amounts",
                                  "in the inventory file to zero.",
                                  "Make sure you have printed all needed Sales and",
                                  "Purchases reports before continuing."},
                                 "Reset Period data?  Y/N",
                                 "Reset Year data?  Y/N"}),
    [](const ::testing::TestParamInfo<PromptCase>& info) {
      // Test names may not contain blanks, so the captions cannot serve directly. The search is
      // case-sensitive: "RESET INVENTORY" matches neither word and falls through to the last name.
      return std::string(info.param.caption).find("Cust") != std::string::npos    ? "Customer"
             : std::string(info.param.caption).find("Suppl") != std::string::npos ? "Supplier"
                                                                                  : "Inventory";
    });

}  // namespace
}  // namespace qv::posting
