// Other stations at work while a period-end run runs: invoices entered meanwhile wait, whole, for
// the next posting, and a second period-end run is turned away while one is under way anywhere.
#include <gtest/gtest.h>

#include <string>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "posting/period_end.h"
#include "posting/period_run.h"
#include "posting/posting.h"
#include "tests/support/other_station.h"
#include "tests/support/posting_support.h"
#include "tests/support/station.h"

namespace qv::posting {
namespace {

using namespace data;
using masters_test::Rows;
using posting_test::PeriodRun;

bool putRecord(files::DataFile& file,
               std::initializer_list<std::pair<const char*, const char*>> fields) {
  file.clear();
  for (const auto& [name, value] : fields) {
    if (!file.field(name)->cell.setText(value)) return false;
  }
  return file.add() == files::kOk;
}

// The other station enters invoice 7 of customer C1, one line of three P1 at 2.00, and ends.
int enterInvoice(const std::filesystem::path& dir) {
  qv::testing::Station other(dir);
  if (useFiles({&SALES, &DTSALES}) != files::kOk) return 2;
  qv::testing::reportReady();
  const bool ok = putRecord(SALES, {{"SAL:INVOICENUMBER", "7"},
                                    {"SAL:CUSTNUMBER", "C1"},
                                    {"SAL:INVOICEAMOUNT", "6.00"}}) &&
                  putRecord(DTSALES, {{"DTS:INVOICENUMBER", "7"},
                                      {"DTS:NUM", "P1"},
                                      {"DTS:QUANTITY", "3"},
                                      {"DTS:UNITPRICE", "2.00"}});
  releaseFiles({&SALES, &DTSALES});
  return ok ? 0 : 3;
}
QV_STATION_SCENARIO("enter-sales-invoice", enterInvoice);

// The other station adds a line of three P1 at 2.00 to invoice 1 and brings the invoice's sales
// total up to its lines (10.00 + 6.00), as the invoice form does, and ends.
int addSalesLine(const std::filesystem::path& dir) {
  qv::testing::Station other(dir);
  if (useFiles({&SALES, &DTSALES}) != files::kOk) return 2;
  qv::testing::reportReady();
  SAL->INVOICENUMBER = 1;
  bool ok = putRecord(DTSALES, {{"DTS:INVOICENUMBER", "1"},
                                {"DTS:NUM", "P1"},
                                {"DTS:QUANTITY", "3"},
                                {"DTS:UNITPRICE", "2.00"}}) &&
            SALES.get(SALES.key("SAL:KEYSALESNUMBER")) == files::kOk &&
            SALES.field("SAL:INVOICEAMOUNT")->cell.setText("16.00") && SALES.change() == files::kOk;
  releaseFiles({&SALES, &DTSALES});
  return ok ? 0 : 3;
}
QV_STATION_SCENARIO("add-sales-line", addSalesLine);

// The other station adds a line of two P1 at 4.00 to purchase 1 and ends.
int enterPurchaseLine(const std::filesystem::path& dir) {
  qv::testing::Station other(dir);
  if (useFiles({&DTPURCHASES}) != files::kOk) return 2;
  qv::testing::reportReady();
  const bool ok = putRecord(
      DTPURCHASES,
      {{"DTP:INVOICENO", "1"}, {"DTP:NUM", "P1"}, {"DTP:QUANTITY", "2"}, {"DTP:UNITCOST", "4"}});
  releaseFiles({&DTPURCHASES});
  return ok ? 0 : 3;
}
QV_STATION_SCENARIO("enter-purchase-line", enterPurchaseLine);

using PostingMeanwhileTest = posting_test::PostingTest;

// The sales posting paused before one of its later runs while the other station enters an
// invoice: that invoice is neither charged, nor posted, nor purged by this posting, and the next
// posting posts it whole.
struct Pause {
  const char* name;
  const char* before;  // the progress window shown, not yet ticked
};
class SalesEnteredMeanwhileTest : public posting_test::PostingTest,
                                  public ::testing::WithParamInterface<Pause> {};

TEST_P(SalesEnteredMeanwhileTest, TheInvoiceWaitsWholeForTheNextPosting) {
  taxedCustomer("C1", "0", "0", "0");
  item("P1", "Pen", "EA", "5", "100", "100");
  invoice("1", "C1", "10.00");
  line("1", "P1", "2", "5.00");
  releaseInvoices();
  start(SALPROCESSPR);
  ui().press("?OK");
  while (running() && running()->desc().name != GetParam().before) ui().fireTimer(*running());
  ASSERT_NE(running(), nullptr);
  {
    qv::testing::OtherStation other("enter-sales-invoice", s.dir());
    ASSERT_TRUE(other.ready());
    ASSERT_EQ(other.finish(), 0);
  }
  runOut();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().text,
            "1 invoice line was entered while the posting ran: not posted, it stays with its "
            "invoice for the next posting.");
  ui().answer(rt::BUTTON_OK);
  closePrompt();
  EXPECT_EQ(receivables(), (Rows{"C1|1|10|C"}));
  EXPECT_EQ(items(), (Rows{"P1|98|98|2|2|10|10|2|2"}));
  EXPECT_EQ(customers(), (Rows{"C1|10|10|10|0|0|0"}));
  EXPECT_EQ(linesLeft(), Rows{"P1"});
  EXPECT_EQ(headersLeft(), Rows{"7"});

  postAll();
  EXPECT_EQ(receivables(), (Rows{"C1|1|10|C", "C1|7|6|C"}));
  EXPECT_EQ(items(), (Rows{"P1|95|95|5|5|16|16|5|5"}));
  EXPECT_EQ(customers(), (Rows{"C1|16|16|16|0|0|0"}));
  EXPECT_EQ(linesLeft(), Rows{});
  EXPECT_EQ(headersLeft(), Rows{});
}

// A line added to an invoice the posting has charged already: the next posting charges that line
// alone, so that the invoice's lines are charged once each, as one posting of them all would.
TEST_P(SalesEnteredMeanwhileTest, ALineAddedToAChargedInvoiceIsChargedOnce) {
  taxedCustomer("C1", "0", "0", "0");
  item("P1", "Pen", "EA", "5", "100", "100");
  invoice("1", "C1", "10.00");
  line("1", "P1", "2", "5.00");
  releaseInvoices();
  start(SALPROCESSPR);
  ui().press("?OK");
  while (running() && running()->desc().name != GetParam().before) ui().fireTimer(*running());
  ASSERT_NE(running(), nullptr);
  {
    qv::testing::OtherStation other("add-sales-line", s.dir());
    ASSERT_TRUE(other.ready());
    ASSERT_EQ(other.finish(), 0);
  }
  runOut();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().text,
            "1 invoice line was entered while the posting ran: not posted, it stays with its "
            "invoice for the next posting; the sales total of an invoice already charged now "
            "counts only its lines not yet posted.");
  ui().answer(rt::BUTTON_OK);
  closePrompt();
  EXPECT_EQ(receivables(), (Rows{"C1|1|10|C"}));
  EXPECT_EQ(linesLeft(), Rows{"P1"});
  EXPECT_EQ(headersLeft(), Rows{"1"});

  postAll();
  EXPECT_EQ(receivables(), (Rows{"C1|1|10|C", "C1|1|6|C"}));
  EXPECT_EQ(items(), (Rows{"P1|95|95|5|5|16|16|5|5"}));
  EXPECT_EQ(customers(), (Rows{"C1|16|16|16|0|0|0"}));
  EXPECT_EQ(linesLeft(), Rows{});
  EXPECT_EQ(headersLeft(), Rows{});
}

INSTANTIATE_TEST_SUITE_P(
    Pauses, SalesEnteredMeanwhileTest,
    ::testing::Values(Pause{"BeforeInventory", "PROCESSSALES2$PROGRESSWINDOW"},
                      Pause{"BeforeCustomers", "PROCESSSALES3$PROGRESSWINDOW"}),
    [](const ::testing::TestParamInfo<Pause>& info) { return std::string(info.param.name); });

// A purchase line added while the purchase posting runs is either posted with the rest or left
// on file with its header for the next posting: the item ends as if the line had been there all
// along, never posted twice, never purged unposted.
TEST_F(PostingMeanwhileTest, APurchaseLineEnteredMidPostingIsPostedOnce) {
  posting = &posting_test::purchasePosting();
  releaseAll();
  auto addLine = [this] {
    use({&DTPURCHASES});
    put(DTPURCHASES,
        {{"DTP:INVOICENO", "1"}, {"DTP:NUM", "P1"}, {"DTP:QUANTITY", "2"}, {"DTP:UNITCOST", "4"}});
    release({&DTPURCHASES});
  };
  freshBooks(30, 40);
  addLine();
  postAll();
  const Rows expected = purchasedItems();

  freshBooks(30, 40);
  start(PURCHASEANS);
  ui().press("?OK");
  ASSERT_NE(running(), nullptr);
  ui().fireTimer(*running());
  {
    qv::testing::OtherStation other("enter-purchase-line", s.dir());
    ASSERT_TRUE(other.ready());
    ASSERT_EQ(other.finish(), 0);
  }
  runOut();
  if (ui().hasMessage()) {
    EXPECT_NE(ui().message().text.find("entered while the posting ran"), std::string::npos)
        << ui().message().text;
    ui().answer(rt::BUTTON_OK);
    EXPECT_EQ(linesLeft(), Rows{"P1"});
    EXPECT_EQ(headersLeft(), Rows{"1"}) << "its header stays with it";
  }
  closePrompt();
  postAll();
  EXPECT_EQ(purchasedItems(), expected);
  EXPECT_EQ(linesLeft(), Rows{});
  EXPECT_EQ(headersLeft(), Rows{});
}

// ---- one period-end run at a time ----

// The other station starts a run and stops after its first tick, holding it under way until the
// test kills it.
int runMidway(const std::filesystem::path& dir, const PeriodRun& run) {
  qv::testing::OneBatchPerTick pacing;  // its first tick leaves the run under way
  qv::testing::Station other(dir);
  posting_test::startRun(other, run);
  rt::Window* w = posting_test::progressWindow(other.ui());
  if (!w) return 2;
  other.ui().fireTimer(*w);
  qv::testing::reportReady();
  qv::testing::waitForRelease();
  return 0;
}
int salesMidway(const std::filesystem::path& dir) {
  return runMidway(dir, posting_test::salesPosting());
}
int newPeriodMidway(const std::filesystem::path& dir) {
  return runMidway(dir, posting_test::newPeriod());
}
QV_STATION_SCENARIO("sales-posting-midway", salesMidway);
QV_STATION_SCENARIO("new-period-midway", newPeriodMidway);

struct Clash {
  const char* name;
  const char* elsewhere;  // the scenario of the other station
  const PeriodRun* held;  // the run it holds under way
  const PeriodRun* here;  // the run started here meanwhile
  const char* caption;    // of the message here
};

const Clash kClashes[] = {
    {"SalesWhileNewPeriod", "new-period-midway", &posting_test::newPeriod(),
     &posting_test::salesPosting(), "Process Sales"},
    {"NewPeriodWhileSales", "sales-posting-midway", &posting_test::salesPosting(),
     &posting_test::newPeriod(), "New Period Process"},
    {"SalesWhileSales", "sales-posting-midway", &posting_test::salesPosting(),
     &posting_test::salesPosting(), "Process Sales"},
    {"PurchasesWhileSales", "sales-posting-midway", &posting_test::salesPosting(),
     &posting_test::purchasePosting(), "Process Purchases"},
    {"ResetWhileNewPeriod", "new-period-midway", &posting_test::newPeriod(),
     &posting_test::customerReset(), "Customer Resets"},
};

class PeriodRunClashTest : public posting_test::PostingTest,
                           public ::testing::WithParamInterface<Clash> {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    releaseAll();
    freshBooks(60, 5, 600);
  }
};

TEST_P(PeriodRunClashTest, TheSecondRunIsToldAndTheKilledStationsHoldGoesWithIt) {
  const Clash& c = GetParam();
  const posting_test::PostingTotals before = totals();
  qv::testing::OtherStation other(c.elsewhere, s.dir());
  ASSERT_TRUE(other.ready());

  begin(*c.here);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().text, kPeriodRunElsewhere);
  EXPECT_EQ(ui().message().caption, c.caption);
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(running(), nullptr) << "nothing runs here";
  finish(*c.here);

  other.kill();
  EXPECT_NE(other.finish(), 0);
  // The killed run is finished here, then the one that was turned away runs.
  posting = c.held;
  runWhole(*c.held);
  runWhole(*c.here);
  EXPECT_NE(totals(), before);
}

INSTANTIATE_TEST_SUITE_P(Stations, PeriodRunClashTest, ::testing::ValuesIn(kClashes),
                         [](const ::testing::TestParamInfo<Clash>& info) {
                           return std::string(info.param.name);
                         });

// Two windows of one station: the second run waits for the first as a second station would.
TEST_F(PostingMeanwhileTest, ASecondWindowOfThisStationIsToldToo) {
  releaseAll();
  freshBooks(0, 0, 600);
  start(PROCESSREC);
  ASSERT_NE(running(), nullptr);
  ui().fireTimer(*running());
  start(PROCESSREC);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().text, kPeriodRunElsewhere);
  ui().answer(rt::BUTTON_OK);
  runOut();
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(receivables().size(), 0u);
}

}  // namespace
}  // namespace qv::posting
