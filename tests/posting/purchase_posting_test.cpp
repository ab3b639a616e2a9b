// The purchase posting as the user runs it: Process and Purge's prompt, the progress window
// ticked to its end, and the suppliers, items and purchase files read back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "posting/posting.h"
#include "shell/frame.h"
#include "shell/globals.h"
#include "tests/support/fault_storage.h"
#include "tests/support/other_station.h"
#include "tests/support/posting_support.h"
#include "tests/support/purchase_support.h"

namespace qv::posting {
namespace {

int holdPurchases(const std::filesystem::path& dir) {
  return posting_test::holdInStation(dir, data::PURCHASE);
}
QV_STATION_SCENARIO("posting-hold-purchases", holdPurchases);

using namespace data;
using masters_test::Rows;
using purchase_test::addPurchase;
using purchase_test::addPurchaseLine;
using ::testing::HasSubstr;

class PurchasePostingTest : public posting_test::PostingTest {
 protected:
  void SetUp() override {
    posting = &posting_test::purchasePosting();
    PostingTest::SetUp();
  }
  // The message in front, answered with OK; "" when there is none.
  std::string told() {
    if (!ui().hasMessage()) return "";
    std::string text = ui().message().text;
    ui().answer(rt::BUTTON_OK);
    return text;
  }
};

TEST_F(PurchasePostingTest, ThePromptSaysWhatItDoesAndHoldsThePurchasesWhileOpen) {
  const int32_t before = useCountOf(PURCHASE);
  start(PURCHASEANS);
  rt::Window* w = ui().find("PURCHASEANS$FORMWINDOW");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title(), "Process Purchases");
  Rows lines;
  for (const rt::ControlDesc& c : w->desc().controls) {
    if (c.kind == rt::ControlKind::Prompt) lines.push_back(c.text);
  }
  EXPECT_EQ(lines, (Rows{"This procedure will process the purchased items to",
                         "the inventory and will also purge the current purchase", "transactions.",
                         "Make sure you have printed all your needed",
                         "purchase transactions before proceeding with this", "procedure."}));
  EXPECT_EQ(w->control("?OK").text, "Process");
  EXPECT_EQ(w->control("?CANCEL").text, "Cancel");
  EXPECT_EQ(useCountOf(PURCHASE), before + 1);
  closePrompt();
  EXPECT_EQ(useCountOf(PURCHASE), before);
}

TEST_F(PurchasePostingTest, TheFramesPurchsMenuOpensThePrompt) {
  s.runtime().start(MAIN, "MAIN");
  ui().run();
  rt::Window* frame = ui().find("MAIN$APPFRAME");
  ASSERT_NE(frame, nullptr);
  ui().activate(*frame);
  ui().chooseMenu("?PURCHASESPROCESSPURCHASES");
  EXPECT_EQ(ui().top().title(), "Process Purchases");
  ui().press("?CANCEL");
  EXPECT_EQ(ui().find("PURCHASEANS$FORMWINDOW"), nullptr);
}

// One line of S1's purchase 1 for item P1 (6 on hand costing 15.00, price 4.99, last cost 2.40),
// posted; the supplier and the item read back.
struct LineCase {
  const char* name;
  double quantity, unitCost;
  const char* newPrice;
  const char* onOrder;
  const char* onOrderBefore;
  const char* supplier;  // VEN:VNUM|PERIOD|TODATE after
  const char* item;      // NUM|ONHAND|TOTCOS|PDPUR|YRPUR|PDQPUR|YRQPUR|PRICE|ONORD|LASCOS after
};

class PostedLine : public PurchasePostingTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(PostedLine, AddsItsCostAndQuantityAndTakesOverItsPriceAndOnOrder) {
  const LineCase& c = GetParam();
  supplier("S1", "100", "1000");
  stockItem("P1", "6", "15", c.onOrderBefore, "4.99", "2.40");
  addPurchase({.number = 1, .supplier = "S1"});
  addPurchaseLine({.invoice = 1,
                   .item = "P1",
                   .quantity = c.quantity,
                   .unitCost = c.unitCost,
                   .newPrice = c.newPrice,
                   .onOrder = c.onOrder});
  postAll();
  EXPECT_EQ(suppliers(), Rows{c.supplier});
  EXPECT_EQ(purchasedItems(), Rows{c.item});
  EXPECT_EQ(linesLeft(), Rows{});
  EXPECT_EQ(headersLeft(), Rows{});
}

INSTANTIATE_TEST_SUITE_P(
    Purchases, PostedLine,
    ::testing::Values(
        // Price and quantity on order stay as they were; the last cost is never the posting's.
        LineCase{"TenAt250WithNoNewPriceNotOnOrder", 10, 2.50, "0", "N", "4", "S1|125|1025",
                 "P1|16|40|25|25|10|10|4.99|4|2.4"},
        LineCase{"OnOrderBelowTheQuantityStopsAtNothing", 10, 2.50, "0", "Y", "4", "S1|125|1025",
                 "P1|16|40|25|25|10|10|4.99|0|2.4"},
        LineCase{"OnOrderAboveTheQuantityKeepsTheRest", 10, 2.50, "0", "Y", "15", "S1|125|1025",
                 "P1|16|40|25|25|10|10|4.99|5|2.4"},
        LineCase{"ASmallYIsAYes", 10, 2.50, "0", "y", "15", "S1|125|1025",
                 "P1|16|40|25|25|10|10|4.99|5|2.4"},
        LineCase{"AnyOtherAnswerLeavesTheOnOrder", 10, 2.50, "0", "", "15", "S1|125|1025",
                 "P1|16|40|25|25|10|10|4.99|15|2.4"},
        LineCase{"ANewPriceBecomesTheSellingPrice", 10, 2.50, "3.125", "N", "0", "S1|125|1025",
                 "P1|16|40|25|25|10|10|3.125|0|2.4"},
        // Reals added as they are, never rounded to cents: 3 x 1.333 is 3.9989999999999997.
        LineCase{"CostsAddUnrounded", 3, 1.333, "0", "N", "0", "S1|103.999|1003.999",
                 "P1|9|18.999|3.9989999999999997|3.9989999999999997|3|3|4.99|0|2.4"},
        // A return: a negative quantity takes stock and cost off, and adds to what is on order
        // only when asked.
        LineCase{"AReturnTakesOff", -2, 2.50, "0", "N", "1", "S1|95|995",
                 "P1|4|10|-5|-5|-2|-2|4.99|1|2.4"}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

TEST_F(PurchasePostingTest, TwoLinesOfOneInvoiceForOneItemEachAddTheirOwn) {
  supplier("S1");
  stockItem("P1", "0", "0", "20");
  addPurchase({.number = 7, .supplier = "S1"});
  addPurchaseLine({.invoice = 7, .item = "P1", .quantity = 10, .unitCost = 2.5, .onOrder = "Y"});
  addPurchaseLine({.invoice = 7, .item = "P1", .quantity = 4, .unitCost = 3, .onOrder = "Y"});
  postAll();
  EXPECT_EQ(suppliers(), Rows{"S1|37|37"});
  EXPECT_EQ(purchasedItems(), Rows{"P1|14|37|37|37|14|14|1|6|0"});
}

// A line whose item, invoice or supplier is not on file posts what it can and is deleted all
// the same; nothing else changes.
TEST_F(PurchasePostingTest, ALineWithoutItsItemInvoiceOrSupplierPostsWhatItCanAndGoes) {
  supplier("S1");
  supplier("S2", "5", "50");
  stockItem("P1", "0", "0");
  stockItem("P2", "1", "2");
  addPurchase({.number = 1, .supplier = "S1"});
  addPurchase({.number = 2, .supplier = "S9"});  // not on file
  addPurchaseLine({.invoice = 1, .item = "GONE", .quantity = 1, .unitCost = 4});
  addPurchaseLine({.invoice = 2, .item = "P1", .quantity = 2, .unitCost = 1});
  addPurchaseLine({.invoice = 99, .item = "P1", .quantity = 3, .unitCost = 1});  // no header
  addPurchaseLine({.invoice = 1, .item = "p1", .quantity = 5, .unitCost = 1});   // small letters
  postAll();
  EXPECT_EQ(suppliers(), (Rows{"S1|9|9", "S2|5|50"}));
  EXPECT_EQ(purchasedItems(), (Rows{"P1|10|10|10|10|10|10|1|0|0", "P2|1|2|0|0|0|0|1|0|0"}));
  EXPECT_EQ(linesLeft(), Rows{});
  EXPECT_EQ(headersLeft(), Rows{});
}

TEST_F(PurchasePostingTest, APostingPurgesTheInvoicesAndASecondOneFindsNothing) {
  supplier("S1");
  stockItem("P1", "0", "0");
  addPurchase({.number = 1, .supplier = "S1"});
  addPurchaseLine({.invoice = 1, .item = "P1", .quantity = 10, .unitCost = 2.5});
  releaseInvoices();
  call(PROCESSPURCHASES);
  runOut();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(response, ResponseCompleted) << "every line posted";
  const posting_test::PostingTotals once = totals();
  EXPECT_EQ(linesLeft(), Rows{});
  EXPECT_EQ(headersLeft(), Rows{});
  call(PROCESSPURCHASES);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(running(), nullptr) << "an empty file ends the run at once";
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(totals(), once);
}

// With no line on file there is nothing to post; the end work still purges the headers.
TEST_F(PurchasePostingTest, HeadersWithoutLinesArePurgedByARunThatFindsNothing) {
  addPurchase({.number = 1, .supplier = "S1"});
  addPurchase({.number = 2, .supplier = "S2"});
  releaseInvoices();
  call(PROCESSPURCHASES);
  EXPECT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(headersLeft(), Rows{});
}

// Fifty lines of 45 bytes: a tick reads 1000 bytes, so the first posts 23 lines and has read 24
// (the view's first row, then 23 more, the last passing the thousand): 48%. Cancelled then, the run
// keeps the 27 lines left and their invoices, says so, and Process again posts them, every line
// once.
TEST_F(PurchasePostingTest, ACancelledRunKeepsWhatIsLeftAndTheRerunPostsEachLineOnce) {
  supplier("S1");
  stockItem("P1", "0", "0");
  for (int i = 1; i <= 5; ++i) {
    addPurchase({.number = i, .supplier = "S1"});
    for (int l = 0; l < 10; ++l) {
      addPurchaseLine({.invoice = i, .item = "P1", .quantity = 1, .unitCost = 2});
    }
  }
  releaseInvoices();
  start(PURCHASEANS);
  ui().press("?OK");
  rt::Window* w = running();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->desc().name, "PROCESSPURCHASES$PROGRESSWINDOW");
  EXPECT_EQ(w->title(), "Processing Records");
  EXPECT_EQ(w->control("?PROGRESS:USERSTRING").text, "Processing Purchases...");
  ui().fireTimer(*w);
  EXPECT_EQ(w->control("?PROGRESS:PCTTEXT").text, " 48% Completed");
  ui().press("?PROGRESS:CANCEL");
  EXPECT_EQ(told(),
            "The posting stopped before its end: 27 purchase lines were not posted, and the "
            "purchase invoices were not purged. Process again to post the rest: what was posted "
            "is not posted twice.");
  closePrompt();
  EXPECT_EQ(suppliers(), Rows{"S1|46|46"});
  EXPECT_EQ(linesLeft().size(), 27u);
  EXPECT_EQ(headersLeft(), (Rows{"1", "2", "3", "4", "5"}));

  postAll();
  EXPECT_EQ(suppliers(), Rows{"S1|100|100"});
  EXPECT_EQ(purchasedItems(), Rows{"P1|50|100|100|100|50|50|1|0|0"});
  EXPECT_EQ(linesLeft(), Rows{});
  EXPECT_EQ(headersLeft(), Rows{});
}

// A cost past the largest real refuses its line: the tick is undone whole (the good line before
// it too), the user is told which field of which record, and nothing is purged.
TEST_F(PurchasePostingTest, ACostPastTheLargestNumberStopsThePostingAndLeavesTheTickUnwritten) {
  supplier("S1");
  stockItem("P1", "0", "0");
  addPurchase({.number = 1, .supplier = "S1"});
  addPurchaseLine({.invoice = 1, .item = "P1", .quantity = 1, .unitCost = 2});
  addPurchaseLine({.invoice = 1, .item = "P1", .quantity = 1e300, .unitCost = 1e300});
  const posting_test::PostingTotals before = totals();
  process();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Process Error");
  EXPECT_EQ(told(),
            "The process stopped: the VEN:PERIOD of supplier S1 would pass the largest number it "
            "holds. Nothing of its last batch of records was written.");
  EXPECT_THAT(told(), HasSubstr("stopped before its end: 2 purchase lines were not posted"));
  closePrompt();
  EXPECT_EQ(totals(), before);
  EXPECT_EQ(linesLeft(), (Rows{"P1", "P1"}));
  EXPECT_EQ(headersLeft(), Rows{"1"});
}

// The disk failing after the first tick: message 35 naming the file, and the run ends cancelled
// and holds the purge back; once the disk reads again, Process posts the rest. The lines are of
// two items in turn, so that the second tick reads (the record of one item, changed by every
// line of it, would be taken from the first tick's read).
TEST_F(PurchasePostingTest, AReadErrorIsShownAndTheRerunPostsTheRest) {
  supplier("S1");
  stockItem("P1", "0", "0");
  stockItem("P2", "0", "0");
  addPurchase({.number = 1, .supplier = "S1"});
  for (int l = 0; l < 60; ++l) {
    addPurchaseLine({.invoice = 1, .item = l % 2 ? "P2" : "P1", .quantity = 1, .unitCost = 2});
  }
  releaseAll();
  testing::FaultStorage fault(*dataStorage());
  for (files::DataFile* f : dataFiles()) f->attach(&fault);
  start(PURCHASEANS);
  ui().press("?OK");
  ASSERT_NE(running(), nullptr);
  ui().fireTimer(*running());
  fault.failAt(1, testing::kFaultRead, testing::FaultStorage::disk(), true);
  ui().fireTimer(*running());
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Record Retrieval Error");
  EXPECT_THAT(told(), HasSubstr("attempting to access a record from the Purchase file"));
  EXPECT_THAT(told(), HasSubstr("The posting stopped before its end"));
  EXPECT_EQ(running(), nullptr);
  closePrompt();
  fault.failAt(0);
  EXPECT_EQ(totals().suppliers, Rows{"S1|46|46"}) << "the first tick stays posted";
  EXPECT_EQ(headersLeft(), Rows{"1"});
  EXPECT_EQ(linesLeft().size(), 37u);

  postAll();
  EXPECT_EQ(totals().suppliers, Rows{"S1|120|120"});
  EXPECT_EQ(linesLeft(), Rows{});
  EXPECT_EQ(headersLeft(), Rows{});
  for (files::DataFile* f : dataFiles()) f->attach(dataStorage());
}

// Purchases another station still has open are not purged, and the user is told so; once they
// are free, Process purges them without posting anything again.
TEST_F(PurchasePostingTest, InvoicesInUseElsewhereStayUntilTheyAreFreeAndTheUserIsTold) {
  supplier("S1");
  stockItem("P1", "0", "0");
  addPurchase({.number = 1, .supplier = "S1"});
  addPurchaseLine({.invoice = 1, .item = "P1", .quantity = 10, .unitCost = 2.5});
  releaseInvoices();
  qv::testing::OtherStation other("posting-hold-purchases", s.dir());
  ASSERT_TRUE(other.ready());
  process();
  EXPECT_EQ(told(),
            "Every purchase line is posted, but the purchase invoices were not purged: PURCHASE is "
            "in use by another window or station. Process again when it is free to purge them.");
  closePrompt();
  posting_test::PostingTotals posted = totals();
  EXPECT_EQ(suppliers(), Rows{"S1|25|25"});
  EXPECT_EQ(headersLeft(), Rows{"1"});
  EXPECT_EQ(linesLeft(), Rows{});

  other.release();
  ASSERT_EQ(other.finish(), 0);
  postAll();
  EXPECT_EQ(headersLeft(), Rows{});
  posted.purchases = {};  // the purge is all that the second Process does
  EXPECT_EQ(totals(), posted);
}

// An open purchase browse holds both files: the lines, which the purge needs for itself to know
// that none is being entered, are named.
TEST_F(PurchasePostingTest, InvoicesAnotherWindowHoldsAreNotPurged) {
  supplier("S1");
  addPurchase({.number = 1, .supplier = "S1"});
  start(PURCHASEANS);
  ui().press("?OK");
  runOut();
  EXPECT_EQ(told(),
            "Every purchase line is posted, but the purchase invoices were not purged: DTPURCHASES "
            "is in use by another window or station. Process again when it is free to purge "
            "them.");
  closePrompt();
  EXPECT_EQ(headersLeft(), Rows{"1"});
}

// The prompt's own hold on the purchases is let go of for the run and its purge, and taken again
// for the next Process.
TEST_F(PurchasePostingTest, ThePromptsOwnHoldDoesNotKeepThePurge) {
  supplier("S1");
  addPurchase({.number = 1, .supplier = "S1"});
  releaseInvoices();
  start(PURCHASEANS);
  EXPECT_EQ(useCountOf(PURCHASE), 1);
  ui().press("?OK");
  runOut();
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(useCountOf(PURCHASE), 1);
  EXPECT_EQ(headersLeft(), Rows{});
  addPurchase({.number = 2, .supplier = "S1"});  // entered while the prompt stays open
  ui().press("?OK");
  runOut();
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(headersLeft(), Rows{});
  closePrompt();
  EXPECT_EQ(useCountOf(PURCHASE), 0);
}

}  // namespace
}  // namespace qv::posting
