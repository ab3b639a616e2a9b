// The invoice line form as the invoice form calls it: the customer's discount and cash flag when
// the item field is entered, the item looked up as it is left (and not in OK's validate-all
// pass), the unit and the proposed price, and the line written to the file at once.
#include <gtest/gtest.h>

#include <string>

#include "data/dictionary.h"
#include "data/keep_record.h"
#include "entry/entry.h"
#include "platform/runtime/events.h"
#include "shell/globals.h"
#include "tests/support/sales_support.h"

using namespace qv;
using namespace qv::data;
using qv::entry::UPDATEDETAIL;
using qv::sales_test::Rows;

namespace {

constexpr const char* kForm = "Sales Item";

class LineForm : public sales_test::SalesTest {
 protected:
  // The invoice form's buffers as it calls the line form for invoice 4: its customer and company
  // read, the line cleared and given the invoice's number.
  void holdInvoice(const char* deduct = "0.0500", const char* arec = "Y",
                   const char* atCost = "N") {
    // The company, customer and invoice are only placed in the buffers and not filed, because the
    // line form takes them from there. A test must therefore call this before it opens the form.
    COMPANY.clear();
    COM->CONO = "1";
    COM->INV = atCost;
    CUSTOMER.clear();
    CUS->CUSTNUMBER = "C1";
    // The text is parsed and then set with a check, so a discount that does not fit the field
    // stops the helper here and does not give a wrong figure later.
    ASSERT_TRUE(CUS->DEDUCT.trySet(Number::parse(deduct).value()));
    CUS->DEDUCTDESC = "Trade";
    CUS->AREC = arec;
    SALES.clear();
    SAL->INVOICENUMBER = 4;
  }
  void insert() {
    DTSALES.clear();
    // The number must be set after the clear and before the call, because the new line is filed
    // under it.
    DTS->INVOICENUMBER = 4;
    call(UPDATEDETAIL, RequestInsert);
    ASSERT_EQ(ui().top().title(), kForm);
  }
};

TEST_F(LineForm, EnteringTheItemOffersTheCustomersDiscountAgainOnceItIsCleared) {
  item("BOLT", "Bolt", "EA", "12.50");
  holdInvoice("0.0500");
  insert();
  EXPECT_EQ(ui().focusName(), "?DTS:NUM");
  // The form opens with the focus on the item field, so the customer's discount is already in
  // place before anything is typed.
  EXPECT_EQ(shown("?DTS:DEDUCT"), "0.0500");
  EXPECT_EQ(DTS->DEDUCTDESC, "Trade");
  ui().type("?DTS:NUM", "BOLT");
  // A discount of zero counts as not given, so going back to the item field puts the customer's
  // 0.0500 in again.
  ui().type("?DTS:DEDUCT", "0");
  ui().focus("?DTS:NUM");
  EXPECT_EQ(shown("?DTS:DEDUCT"), "0.0500");
}

struct CashCase {
  const char* name;
  const char* arec;
  const char* shown;
};
class CashSale : public LineForm, public ::testing::WithParamInterface<CashCase> {};

TEST_P(CashSale, TheAccountFlagDecidesWhatShowsBesideTheQuantity) {
  // No item is filed here: the text depends on the customer's flag alone and is there as soon as
  // the form opens. Only N gives it, and a blank flag counts like Y.
  holdInvoice("0", GetParam().arec);
  insert();
  EXPECT_EQ(shown("?RECSTATUS"), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Flags, CashSale,
                         ::testing::Values(CashCase{"CashCustomer", "N", "CASH SALE"},
                                           CashCase{"OnAccount", "Y", ""},
                                           CashCase{"NoFlag", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PriceCase {
  const char* name;
  const char* atCost;  // COM:INV
  const char* onhand;
  const char* totcos;
  const char* proposed;
};
class ProposedPrice : public LineForm, public ::testing::WithParamInterface<PriceCase> {};

TEST_P(ProposedPrice, AcceptingTheItemOnANewLineProposesItsPrice) {
  const PriceCase& c = GetParam();
  item("BOLT", "Bolt", "EA", "12.50", c.onhand, c.totcos);
  holdInvoice("0", "Y", c.atCost);
  insert();
  ui().type("?DTS:NUM", "BOLT");
  // Leaving the item field looks the item up and proposes the price, which both price controls
  // then show.
  ui().tab();
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(shown("?DTS:UNITPRICE:2"), c.proposed);
  EXPECT_EQ(shown("?DTS:UNITPRICE"), c.proposed);
  EXPECT_EQ(shown("?INV:DESC"), "Bolt");
  EXPECT_EQ(DTS->UNIT, "EA");
}

// At cost, the price is the total cost over the quantity on hand: 30 / 4 = 7.500. With 0.01 on
// hand that would give 3000, and with -2 it would be negative, so in both cases the item price of
// 12.500 is proposed.
INSTANTIATE_TEST_SUITE_P(
    Pricing, ProposedPrice,
    ::testing::Values(PriceCase{"ItemPrice", "N", "4", "30", "12.500"},
                      PriceCase{"AverageCost", "Y", "4", "30", "7.500"},
                      PriceCase{"AtCostWithoutStock", "Y", "0.01", "30", "12.500"},
                      PriceCase{"AtCostBelowNothing", "Y", "-2", "30", "12.500"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineForm, AnotherItemKeepsAPriceAboveZeroAndTakesTheNewUnit) {
  item("BOLT", "Bolt", "EA", "12.50");
  item("ROPE", "Rope", "M", "3.00");
  line("4", "BOLT", "1", "9.00");
  holdInvoice();
  readWatched(DTSALES, "DTS:KEYSALESNUMBER", {{"DTS:INVOICENUMBER", "4"}});
  call(UPDATEDETAIL, RequestChange);
  ASSERT_EQ(ui().top().title(), kForm);
  ui().type("?DTS:NUM", "ROPE");
  // The stored price of 9.00 is kept and ROPE's 3.00 is not proposed, while the unit changes to M.
  // The discount goes from 0 to 0.05 because entering the item field offered the customer's.
  ui().press("?OK");
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(lines(), (Rows{"4|ROPE|1|9|0.05"}));
  EXPECT_EQ(DTS->UNIT, "M");
}

TEST_F(LineForm, AnItemNotOnFileOpensTheItemBrowseAndCancellingItReturnsToTheField) {
  item("BOLT", "Bolt", "EA", "12.50");
  holdInvoice();
  insert();
  ui().type("?DTS:NUM", "NOSUCH");
  ui().tab();
  ASSERT_EQ(ui().top().title(), "Browse Inventory");
  // Closing the browse keeps the typed text and puts the focus back on the field, so the user can
  // correct it.
  ui().press("?CLOSE");
  EXPECT_EQ(ui().top().title(), kForm);
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(ui().focusName(), "?DTS:NUM");
  EXPECT_EQ(shown("?DTS:NUM"), "NOSUCH");
}

TEST_F(LineForm, AnItemPickedFromTheBrowseFillsTheLineAndOkWritesItUnderTheInvoice) {
  item("BOLT", "Bolt", "EA", "12.50");
  holdInvoice("0.1000");
  insert();
  ui().type("?DTS:NUM", "B");
  ui().tab();
  ASSERT_EQ(ui().top().title(), "Browse Inventory");
  // "B" is not an item number, so the browse opens. BOLT is the only item and already highlighted,
  // so Select takes it without a click.
  ui().press("?SELECT");
  ASSERT_EQ(ui().top().title(), kForm);
  EXPECT_EQ(shown("?DTS:NUM"), "BOLT");
  EXPECT_EQ(shown("?INV:UNIT"), "EA");
  ui().type("?DTS:QUANTITY", "3");
  ui().press("?OK");
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(lines(), (Rows{"4|BOLT|3|12.5|0.1"}));
}

// The item is removed from the file after the user left its field (by another window, say).
TEST_F(LineForm, OksPassRefusesAnItemNotOnFileWithoutOfferingTheBrowse) {
  item("GONE", "Bolt", "EA", "12.50");
  line("4", "GONE", "1", "9.00");
  holdInvoice();
  readWatched(DTSALES, "DTS:KEYSALESNUMBER", {{"DTS:INVOICENUMBER", "4"}});
  call(UPDATEDETAIL, RequestChange);
  ASSERT_EQ(ui().top().title(), kForm);
  // The item is still on file at this point, so leaving the field succeeds. The removal has to
  // come after this, or the tab would open the item browse.
  ui().tab();
  EXPECT_EQ(ui().focusName(), "?DTS:QUANTITY");
  {
    // The removal uses the same item buffer as the open form, so KeepRecord holds it for the
    // length of this block only and is gone before OK is pressed.
    data::KeepRecord keep(QVINV);
    INV->NUM = "GONE";
    ASSERT_EQ(QVINV.get(QVINV.key("INV:INVNDX")), 0);
    ASSERT_EQ(QVINV.remove(), 0);
  }
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().text, "The value for DTS:NUM must be found in the QVINV file.");
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(ui().top().title(), kForm);
  // The check in OK's pass answers with a message where leaving the field would open the browse.
  // The focus goes to the field at fault.
  EXPECT_EQ(ui().focusName(), "?DTS:NUM");
  EXPECT_FALSE(ended);
  EXPECT_EQ(lines(), (Rows{"4|GONE|1|9|0"}));  // nothing written
}

TEST_F(LineForm, ADeleteAsksFirstAndRemovesTheLineWithoutAWindow) {
  line("4", "BOLT", "1", "9.00");
  line("4", "ROPE", "2", "3.00");
  holdInvoice();
  // Reading by the invoice number alone stops at the first of its two lines, BOLT, so only that
  // one may be gone afterwards. Neither item is on file, and the delete does not need them.
  readWatched(DTSALES, "DTS:KEYSALESNUMBER", {{"DTS:INVOICENUMBER", "4"}});
  call(UPDATEDETAIL, RequestDelete);
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(lines(), (Rows{"4|ROPE|2|3|0"}));
}

}  // namespace
