// The purchase line form as the purchase form calls it: the item looked up as its field is left
// (and not in OK's validate-all pass), the unit, the proposed unit cost and new price, the item's
// present cost, the on-order flag, and the line written to the file at once.
#include <gtest/gtest.h>

#include <string>

#include "data/dictionary.h"
#include "data/keep_record.h"
#include "entry/entry.h"
#include "platform/runtime/events.h"
#include "shell/globals.h"
#include "tests/support/purchase_entry_support.h"

using namespace qv;
using namespace qv::data;
using qv::entry::PURUPDATE;
using qv::purchase_entry_test::Rows;

namespace {

class PurchaseLine : public purchase_entry_test::PurchaseEntryTest {
 protected:
  // As the purchase form calls the line form for purchase 4: the line cleared and given the
  // number the purchase's lines are filed under.
  void insert() {
    PURCHASE.clear();
    PUR->INVOICENO = 4;
    DTPURCHASES.clear();
    DTP->INVOICENO = 4;
    call(PURUPDATE, RequestInsert);
    ASSERT_EQ(ui().top().title(), kLineForm);
  }
  void change() {
    readWatched(DTPURCHASES, "DTP:KEYPURCHNUMBER", {{"DTP:INVOICENO", "4"}});
    call(PURUPDATE, RequestChange);
    ASSERT_EQ(ui().top().title(), kLineForm);
  }
  void acceptItem(const char* number) {
    ui().type("?DTP:NUM", number);
    ui().tab();
    ASSERT_FALSE(ui().hasMessage()) << ui().message().text;
  }
};

TEST_F(PurchaseLine, ANewLineTakesTheItemsUnitLastCostAndPriceAndAdjustsTheOnOrderQuantity) {
  item("BOLT", "Hex bolt", "EA", "9.95", "6.40");
  insert();
  EXPECT_EQ(ui().focusName(), "?DTP:NUM");
  EXPECT_EQ(shown("?ACTIONMESSAGE"), "Record will be Added");
  EXPECT_EQ(shown("?DTP:ONORDER"), "Y");
  acceptItem("BOLT");
  EXPECT_EQ(shown("?DTP:UNITCOST:2"), "6.400");
  EXPECT_EQ(shown("?DTP:NEWPRICE"), "9.950");
  EXPECT_EQ(shown("?INV:DESC"), "Hex bolt");
  EXPECT_EQ(shown("?INV:UNIT"), "EA");
  EXPECT_EQ(shown("?INV:PRICE"), "9.950");
  EXPECT_EQ(DTP->UNIT, "EA");
  ui().type("?DTP:QUANTITY", "4");
  ui().press("?OK");
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(lines(), (Rows{"4|BOLT|4|6.4|9.95|Y"}));
  EXPECT_EQ(onFile(DTPURCHASES, "DTP:KEYPURCHNUMBER", {"DTP:UNIT"}), (Rows{"EA"}));
}

struct CostCase {
  const char* name;
  const char* onhand;
  const char* totcos;
  const char* shown;
};
class CurrentCost : public PurchaseLine, public ::testing::WithParamInterface<CostCase> {};

TEST_P(CurrentCost, IsTheItemsAverageCostWhenThereIsStockToAverageOver) {
  item("BOLT", "Hex bolt", "EA", "9.95", "6.40", GetParam().onhand, GetParam().totcos);
  insert();
  acceptItem("BOLT");
  EXPECT_EQ(shown("?OLDUNITCOST"), GetParam().shown);
  EXPECT_EQ(shown("?INV:ONHAND"), GetParam().onhand);
}

INSTANTIATE_TEST_SUITE_P(Stock, CurrentCost,
                         ::testing::Values(CostCase{"TenAt25", "10.00", "25", "2.50"},
                                           CostCase{"ThreeRoundedToCents", "3.00", "10", "3.33"},
                                           CostCase{"NothingOnHand", "0.00", "25", "0.00"},
                                           CostCase{"OnlyATrace", "0.01", "25", "0.00"},
                                           CostCase{"BelowNothing", "-2.00", "25", "0.00"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The present cost of the line's item shows from the first, for a stored line as for a new one.
TEST_F(PurchaseLine, AStoredLineShowsItsItemsPresentCostAsItOpens) {
  item("BOLT", "Hex bolt", "EA", "9.95", "6.40", "10", "25");
  line("4", "BOLT", "2", "6.00", "10.00", "N");
  change();
  EXPECT_EQ(shown("?OLDUNITCOST"), "2.50");
  EXPECT_EQ(shown("?DTP:ONORDER"), "N");
}

// The user corrects the cost and price proposed, then the item: what was typed stays.
TEST_F(PurchaseLine, ACostOrPriceTypedBeforeTheItemIsAcceptedIsKept) {
  item("BOLT", "Hex bolt", "EA", "9.95", "6.40");
  item("ROPE", "Rope", "M", "3.00", "1.10");
  insert();
  acceptItem("BOLT");
  ui().type("?DTP:UNITCOST:2", "5.5");
  ui().type("?DTP:NEWPRICE", "8.25");
  ui().tab();
  ui().focus("?DTP:NUM");
  acceptItem("ROPE");
  EXPECT_EQ(shown("?DTP:UNITCOST:2"), "5.500");
  EXPECT_EQ(shown("?DTP:NEWPRICE"), "8.250");
  EXPECT_EQ(shown("?INV:UNIT"), "M");
  EXPECT_EQ(shown("?INV:PRICE"), "3.000");
}

// A stored line's cost and price are the user's too.
TEST_F(PurchaseLine, AnotherItemKeepsTheLinesCostAndPriceAndTakesTheNewUnit) {
  item("BOLT", "Hex bolt", "EA", "9.95", "6.40");
  item("ROPE", "Rope", "M", "3.00", "1.10");
  line("4", "BOLT", "2", "6.00", "10.00", "N");
  change();
  acceptItem("ROPE");
  ui().press("?OK");
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(lines(), (Rows{"4|ROPE|2|6|10|N"}));
  EXPECT_EQ(DTP->UNIT, "M");
}

TEST_F(PurchaseLine, AnItemNotOnFileOpensTheItemBrowseForPicking) {
  item("BOLT", "Hex bolt", "EA", "9.95", "6.40");
  insert();
  ui().type("?DTP:NUM", "NOSUCH");
  ui().tab();
  ASSERT_EQ(ui().top().title(), "Browse Inventory");
  ui().press("?CLOSE");
  EXPECT_EQ(ui().top().title(), kLineForm);
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(ui().focusName(), "?DTP:NUM");
  EXPECT_EQ(shown("?DTP:NUM"), "NOSUCH");

  ui().tab();
  ASSERT_EQ(ui().top().title(), "Browse Inventory");
  ui().press("?SELECT");
  ASSERT_EQ(ui().top().title(), kLineForm);
  EXPECT_EQ(shown("?DTP:NUM"), "BOLT");
  EXPECT_EQ(shown("?DTP:UNITCOST:2"), "6.400");
}

// The item is removed from the file after the user left its field (by another window, say).
TEST_F(PurchaseLine, OksPassRefusesAnItemNotOnFileWithoutOfferingTheBrowse) {
  item("GONE", "Hex bolt", "EA", "9.95", "6.40");
  line("4", "GONE", "1", "6.00");
  change();
  ui().tab();
  EXPECT_EQ(ui().focusName(), "?DTP:QUANTITY");
  {
    data::KeepRecord keep(QVINV);
    INV->NUM = "GONE";
    ASSERT_EQ(QVINV.get(QVINV.key("INV:INVNDX")), 0);
    ASSERT_EQ(QVINV.remove(), 0);
  }
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().text, "The value for DTP:NUM must be found in the QVINV file.");
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(ui().top().title(), kLineForm);
  EXPECT_EQ(ui().focusName(), "?DTP:NUM");
  EXPECT_FALSE(ended);
  EXPECT_EQ(lines(), (Rows{"4|GONE|1|6|0|Y"}));  // nothing written
}

// The purchase form's number field may hold a number the user is still typing; the line goes
// where the purchase's lines are filed until the purchase completes.
TEST_F(PurchaseLine, TheLineIsFiledUnderTheNumberItsCallerGaveIt) {
  item("BOLT", "Hex bolt", "EA", "9.95", "6.40");
  insert();
  PUR->INVOICENO = 9;
  acceptItem("BOLT");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(lines(), (Rows{"4|BOLT|0|6.4|9.95|Y"}));
}

TEST_F(PurchaseLine, ADeleteAsksFirstAndRemovesTheLineWithoutAWindow) {
  line("4", "BOLT", "1", "6.00");
  line("4", "ROPE", "2", "1.10");
  readWatched(DTPURCHASES, "DTP:KEYPURCHNUMBER", {{"DTP:INVOICENO", "4"}});
  call(PURUPDATE, RequestDelete);
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(lines(), (Rows{"4|ROPE|2|1.1|0|Y"}));
}

}  // namespace
