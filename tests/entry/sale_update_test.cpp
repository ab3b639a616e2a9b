// The invoice form as the sales browse calls it: numbering, the customer and company looked up,
// the lines entered through the line form and totalled, OK, Cancel and the close box, deleting,
// and what stays on file when a new or changed invoice is left without completing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "entry/entry.h"
#include "platform/runtime/events.h"
#include "shell/globals.h"
#include "tests/support/line_amount_cases.h"
#include "tests/support/other_station.h"
#include "tests/support/sales_support.h"
#include "tests/support/station.h"

using namespace qv;
using namespace qv::data;
using qv::entry::SALEUPDATE;
using qv::sales_test::Rows;

namespace {

// The other station changes invoice 5's note and ends.
int changeInvoice5(const std::filesystem::path& dir) {
  qv::testing::Station other(dir);
  // Each step that can fail returns its own code, 2 for opening, 3 for the read and 4 for the
  // write, so a failed run tells the waiting test where it stopped. Success is 0.
  if (data::useFile(SALES) != 0) return 2;
  SALES.clear();
  SAL->INVOICENUMBER = 5;
  if (SALES.get(SALES.key("SAL:KEYSALESNUMBER")) != 0) return 3;
  SAL->INVOICENOTE = "Changed elsewhere";
  if (SALES.change() != 0) return 4;
  data::releaseFile(SALES);
  // Ready is reported only after the change is written and the file released, so a test that waits
  // for it goes on with the new note already on file.
  qv::testing::reportReady();
  return 0;
}
// The test starts the scenario by this name, so the two strings must stay equal.
QV_STATION_SCENARIO("sale-change-invoice", changeInvoice5);

// The tests tell which window is on top by its title, so these must match the forms' captions
// exactly.
constexpr const char* kForm = "Invoice";
constexpr const char* kLineForm = "Sales Item";

// Puts one company, one customer and two items on file for each test. The totals expected below
// rest on the item prices 10.00 and 2.50.
class InvoiceForm : public sales_test::SalesTest {
 protected:
  void SetUp() override {
    SalesTest::SetUp();
    company("1");
    customer("C1", "Harbour Supplies", "0", "Y");
    item("BOLT", "Bolt", "EA", "10.00");
    item("ROPE", "Rope", "M", "2.50");
  }
  // Clears the buffer first so that nothing from an earlier record reaches the new invoice. A
  // failed ASSERT in a helper leaves only the helper, and the test itself goes on.
  void insert() {
    SALES.clear();
    call(SALEUPDATE, RequestInsert);
    ASSERT_EQ(ui().top().title(), kForm);
  }
  // The stored invoice is read into the buffer before the form is called on it. The title is not
  // checked here, because a delete request brings up a question first and not the form.
  void open(int32_t request, const char* number) {
    readWatched(SALES, "SAL:KEYSALESNUMBER", {{"SAL:INVOICENUMBER", number}});
    call(SALEUPDATE, request);
  }
  // A line entered as the user does: New Item, the item, quantity, price and discount, OK.
  void addLine(const char* item, const char* quantity, const char* price = nullptr,
               const char* deduct = nullptr) {
    ui().press("?INSERT");
    ASSERT_EQ(ui().top().title(), kLineForm);
    ui().type("?DTS:NUM", item);
    ui().type("?DTS:QUANTITY", quantity);
    // A null price or discount leaves the field untouched, so the line keeps what the line form
    // proposed. Without a price BOLT is entered at its item price of 10.00.
    if (price) ui().type("?DTS:UNITPRICE:2", price);
    if (deduct) ui().type("?DTS:DEDUCT", deduct);
    ui().press("?OK");
    ASSERT_FALSE(ui().hasMessage()) << ui().message().text;
    ASSERT_EQ(ui().top().title(), kForm);
  }
  // Tabbing out of the field is what starts the lookup. The number must be on file, otherwise the
  // customer browse opens on top and the steps that follow act on the wrong window.
  void pickCustomer(const char* number) {
    ui().type("?SAL:CUSTNUMBER", number);
    ui().tab();
    ASSERT_FALSE(ui().hasMessage());
  }
  // Gives an empty string when no message is up, so it can be used in a failure text or a search
  // without checking first.
  std::string message() { return ui().hasMessage() ? ui().message().text : ""; }
};

struct NumberingCase {
  const char* name;
  // Kept in ascending order, because the expected rows are built in this order and compared with
  // the file's.
  std::vector<const char*> onFile;
  const char* next;
};
class Numbering : public InvoiceForm, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(Numbering, ANewInvoiceTakesTheHighestNumberPlusOneAndIsOnFileAtOnce) {
  // With 1, 2 and 7 on file the next number is 8: the gap from 3 to 6 is not filled. With nothing
  // on file it is 1.
  for (const char* n : GetParam().onFile) invoice(n, "C1");
  insert();
  EXPECT_EQ(std::to_string(SAL->INVOICENUMBER), GetParam().next);
  EXPECT_EQ(shown("?ACTIONMESSAGE"), "Record will be Added");
  EXPECT_EQ(ui().focusName(), "?SAL:INVOICEDATE");
  Rows expected;
  for (const char* n : GetParam().onFile) expected.push_back(std::string(n) + "|C1|0");
  // The new invoice is already stored before OK, under its number but with no customer and a zero
  // amount, as in "8||0".
  expected.push_back(std::string(GetParam().next) + "||0");
  EXPECT_EQ(invoices(), expected);
  EXPECT_EQ(SAL->CONO, "1");
  EXPECT_EQ(SAL->INVOICEDATE, Date::today());
}

INSTANTIATE_TEST_SUITE_P(Invoices, Numbering,
                         ::testing::Values(NumberingCase{"EmptyFile", {}, "1"},
                                           NumberingCase{"AfterAGap", {"1", "2", "7"}, "8"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvoiceForm, TwoLinesWithADiscountTotal2750OnScreenAndOnFile) {
  insert();
  pickCustomer("C1");
  // 3 x 10.00 less a quarter is 22.50. The second line adds 2 x 2.50 = 5.00 with no discount,
  // which makes 27.50.
  addLine("BOLT", "3", nullptr, "0.25");
  EXPECT_EQ(shown("?SAL:INVOICEAMOUNT"), "22.50");
  addLine("ROPE", "2");
  EXPECT_EQ(shown("?SAL:INVOICEAMOUNT"), "27.50");
  EXPECT_EQ(page(1), (Rows{"BOLT", "ROPE"}));
  EXPECT_EQ(page(5), (Rows{"22.50", "5.00"}));
  EXPECT_EQ(page(6), (Rows{"Bolt", "Rope"}));
  ui().press("?OK");
  ASSERT_FALSE(ui().hasMessage()) << message();
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  // Rows read from the file show numbers without trailing zeros, so the 27.50 on the screen is
  // 27.5 here.
  EXPECT_EQ(invoices(), (Rows{"1|C1|27.5"}));
  // The note was never typed: choosing the customer filled it with the company name.
  EXPECT_EQ(onFile(SALES, "SAL:KEYSALESNUMBER", {"SAL:TAX1", "SAL:TAX2", "SAL:INVOICENOTE"}),
            (Rows{"0|0|Harbour Supplies"}));
  EXPECT_EQ(EntryDate, Date::today());
}

// A line's total is the net the printed invoice shows for it, to the cent.
class SaleLineTotal : public InvoiceForm,
                      public ::testing::WithParamInterface<line_amounts_test::SaleLineCase> {};

TEST_P(SaleLineTotal, IsTheNetThePrintedInvoiceShows) {
  const line_amounts_test::SaleLineCase& c = GetParam();
  insert();
  pickCustomer("C1");
  // With a single line the line's net and the invoice's amount must be the same figure, so a
  // rounding difference between the two would show.
  addLine("BOLT", c.quantity, c.price, c.deduct);
  EXPECT_EQ(page(5), Rows{c.net});
  EXPECT_EQ(shown("?SAL:INVOICEAMOUNT"), c.net);
}

INSTANTIATE_TEST_SUITE_P(Lines, SaleLineTotal, ::testing::ValuesIn(line_amounts_test::kSaleLines),
                         line_amounts_test::caseName<line_amounts_test::SaleLineCase>);

TEST_F(InvoiceForm, ACustomerNotOnFileIsPickedFromTheCustomerBrowse) {
  customer("C2", "Second Street", "0", "N");
  insert();
  ui().type("?SAL:CUSTNUMBER", "XX");
  ui().tab();
  ASSERT_EQ(ui().top().title(), "Browse Customers");
  // Closing the browse without choosing gives no message and leaves the wrong number in the field.
  // That is why the next tab opens the browse again.
  ui().press("?CLOSE");
  ASSERT_EQ(ui().top().title(), kForm);
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(ui().focusName(), "?SAL:CUSTNUMBER");

  ui().tab();
  ASSERT_EQ(ui().top().title(), "Browse Customers");
  // The browse lists C1 and C2, so the second row is the customer added by this test. Its flag N
  // differs from C1's Y, which shows that the customer's fields were read anew.
  ui().click("?LIST", 2);
  ui().press("?SELECT");
  ASSERT_EQ(ui().top().title(), kForm);
  EXPECT_EQ(shown("?SAL:CUSTNUMBER"), "C2");
  EXPECT_EQ(shown("?CUS:COMPANY"), "Second Street");
  EXPECT_EQ(shown("?CUS:AREC"), "N");
  EXPECT_EQ(SAL->INVOICENOTE, "Second Street");
}

TEST_F(InvoiceForm, ACompanyNotOnFileIsRefusedInOksPass) {
  insert();
  pickCustomer("C1");
  {
    // The company goes after the form opened.
    COMPANY.clear();
    COM->CONO = "1";
    // The removal must come after the form has opened. The form then holds a company number that
    // was valid at the start and is found missing only when OK checks the fields again.
    ASSERT_EQ(COMPANY.get(COMPANY.key("COM:COMKEY")), 0);
    ASSERT_EQ(COMPANY.remove(), 0);
  }
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), "Company Invoice Formats");
  // Leaving the company browse without a choice stops the completion: the form stays open with the
  // focus on the field that failed.
  ui().press("?CLOSE");
  EXPECT_EQ(ui().top().title(), kForm);
  EXPECT_EQ(ui().focusName(), "?SAL:CONO");
  EXPECT_FALSE(ended);
}

TEST_F(InvoiceForm, SelectingAClearedDateFillsItWithTheEntryDate) {
  EntryDate = Date::fromYmd(2026, 3, 14).value();
  insert();
  // A new invoice starts with today's date. Clearing it first means that the date found on
  // returning to the field can only have come from EntryDate.
  ui().type("?SAL:INVOICEDATE", "");
  ui().tab();
  ui().focus("?SAL:INVOICEDATE");
  EXPECT_EQ(SAL->INVOICEDATE, EntryDate);
  EXPECT_EQ(shown("?SAL:INVOICEDATE"), "03/14/26");
}

TEST_F(InvoiceForm, AnEmptyLineListOffersOnlyNewItem) {
  insert();
  EXPECT_FALSE(ui().enabled("?CHANGE"));
  EXPECT_FALSE(ui().enabled("?DELETE"));
  ui().rightClick("?LIST", 1);
  std::vector<std::pair<std::string, bool>> items;
  for (const auto& i : ui().popup().items) items.emplace_back(i.text, i.enabled);
  EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{
                       {"&New Item", true}, {"&Change", false}, {"&Delete", false}}));
  // Choosing 0 closes the popup without taking an item, as the form is still on top afterwards.
  ui().choose(0);
  // The keys must obey the same limits as the buttons: with no line to act on these two do
  // nothing, while Insert below still opens the line form.
  ui().key("?LIST", rt::KEY_DELETE);
  ui().key("?LIST", rt::KEY_CTRLENTER);
  EXPECT_EQ(ui().top().title(), kForm);
  ui().key("?LIST", rt::KEY_INSERT);
  EXPECT_EQ(ui().top().title(), kLineForm);
}

TEST_F(InvoiceForm, AnInvoiceWithLinesIsNotDeletedUntilItsLinesAre) {
  invoice("5", "C1", "10");
  line("5", "BOLT", "1", "10.00");
  // The delete runs through three messages: the question, the refusal naming the file that still
  // holds lines, and the error whose No gives up. The invoice must be unchanged after them.
  open(RequestDelete, "5");
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_OK);  // message 32: delete?
  EXPECT_NE(message().find("cannot be deleted while these references exist"), std::string::npos);
  EXPECT_NE(message().find("DTSales"), std::string::npos);
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_NE(message().find("experienced deleting this record"), std::string::npos);
  ui().answer(rt::BUTTON_NO);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(invoices(), (Rows{"5|C1|10"}));

  // Once its only line is deleted the total falls from 10 to 0, and after OK the same delete
  // request goes through with a single question.
  open(RequestChange, "5");
  ui().click("?LIST", 1);
  ui().press("?DELETE");
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(shown("?SAL:INVOICEAMOUNT"), "0.00");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(invoices(), (Rows{"5|C1|0"}));
  open(RequestDelete, "5");
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(invoices(), Rows{});
}

TEST_F(InvoiceForm, ANewNumberForAStoredInvoiceTakesItsLinesAlong) {
  invoice("5", "C1", "12.5");
  line("5", "BOLT", "1", "10.00");
  line("5", "ROPE", "1", "2.50");
  // Invoice 6 has a line of its own so that the test can tell moving the lines of 5 from moving
  // whatever is in the file.
  line("6", "ROPE", "4", "2.50");
  invoice("6", "C1", "10");
  open(RequestChange, "5");
  EXPECT_EQ(shown("?SAL:INVOICEAMOUNT"), "12.50");
  ui().type("?SAL:INVOICENUMBER", "9");
  ui().tab();
  EXPECT_EQ(page(1), (Rows{"BOLT", "ROPE"}));  // still the invoice's lines, still its total
  // Completion moves the header and its lines together. Both lines, 10.00 and 2.50, must end up
  // under 9, or the stored 12.5 would have no lines behind it.
  ui().press("?OK");
  ASSERT_FALSE(ui().hasMessage()) << message();
  ASSERT_TRUE(ended);
  EXPECT_EQ(invoices(), (Rows{"6|C1|10", "9|C1|12.5"}));
  EXPECT_EQ(lines(), (Rows{"6|ROPE|4|2.5|0", "9|BOLT|1|10|0", "9|ROPE|1|2.5|0"}));
}

TEST_F(InvoiceForm, AnInvoiceChangedByAnotherStationMeanwhileIsNotOverwritten) {
  invoice("5", "C1", "0");
  open(RequestChange, "5");
  {
    // The change has to fall between this form's read and its OK. The block ends the other station
    // before the form goes on, and its exit code 0 confirms that the note was written.
    qv::testing::OtherStation other("sale-change-invoice", s.dir());
    ASSERT_TRUE(other.ready());
    ASSERT_EQ(other.finish(), 0);
  }
  pickCustomer("C1");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(message(), "This record was changed by another station.");
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Record Update Error");
  ui().answer(rt::BUTTON_CANCEL);  // stays open
  EXPECT_EQ(ui().top().title(), kForm);
  EXPECT_EQ(ui().focusName(), "?SAL:INVOICEDATE");
  // A second OK is refused just like the first: staying in the form does not make the record it
  // read current again.
  ui().press("?OK");
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_NO);  // closes without saving
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(onFile(SALES, "SAL:KEYSALESNUMBER", {"SAL:INVOICENOTE"}), (Rows{"Changed elsewhere"}));
}

TEST_F(InvoiceForm, CancellingANewInvoiceBeforeAnyLineLeavesSalesAsItWas) {
  invoice("3", "C1", "4");
  insert();
  // The highest number on file is 3, so the new invoice is already stored as 4 when Cancel is
  // pressed. Cancel has to take it off again, and with no line entered it does so without asking.
  EXPECT_EQ(invoices(), (Rows{"3|C1|4", "4||0"}));
  ui().press("?CANCEL");
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(invoices(), (Rows{"3|C1|4"}));
}

// Left without completing, a new invoice goes with the lines filed under its number: the next
// new invoice, numbered the same, starts empty.
TEST_F(InvoiceForm, CancelAfterALineAsksAndNoRemovesTheNewInvoiceWithItsLines) {
  invoice("3", "C1", "4");
  // A line under another number shows that only the lines of the abandoned invoice are removed.
  line("3", "ROPE", "1", "4.00");
  insert();
  pickCustomer("C1");
  addLine("BOLT", "2");
  EXPECT_EQ(lines(), (Rows{"3|ROPE|1|4|0", "4|BOLT|2|10|0"}));
  ui().press("?CANCEL");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Update Cancelled");
  ui().answer(rt::BUTTON_NO);
  ASSERT_TRUE(ended);
  EXPECT_EQ(invoices(), (Rows{"3|C1|4"}));
  EXPECT_EQ(lines(), (Rows{"3|ROPE|1|4|0"}));

  // With 4 gone the highest number is 3 again, so the next invoice is also 4. A line left behind
  // under 4 would appear in its list and total.
  insert();
  EXPECT_EQ(SAL->INVOICENUMBER, 4);
  EXPECT_EQ(page(1), Rows{});
  EXPECT_EQ(shown("?SAL:INVOICEAMOUNT"), "0.00");
}

TEST_F(InvoiceForm, ANewInvoicesTypedNumberTakesItsLinesAlongOnCompletion) {
  insert();
  pickCustomer("C1");
  addLine("BOLT", "1");
  addLine("ROPE", "2");
  // OK is pressed without leaving the number field first, so the typed 40 must still be taken. The
  // lines were filed under 1 until then, and 1 x 10.00 + 2 x 2.50 gives 15.
  ui().type("?SAL:INVOICENUMBER", "40");
  ui().press("?OK");
  ASSERT_FALSE(ui().hasMessage()) << message();
  ASSERT_TRUE(ended);
  EXPECT_EQ(invoices(), (Rows{"40|C1|15"}));
  EXPECT_EQ(lines(), (Rows{"40|BOLT|1|10|0", "40|ROPE|2|2.5|0"}));
}

TEST_F(InvoiceForm, ANewInvoiceCannotTakeTheNumberOfAnother) {
  invoice("2", "C1", "4");
  insert();
  pickCustomer("C1");
  ui().type("?SAL:INVOICENUMBER", "2");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  // The message names the key that refuses the second 2. The stored row stays "3||0", without the
  // customer, since the refused OK wrote nothing.
  EXPECT_NE(message().find("SAL:KeySalesNumber"), std::string::npos);
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(ui().focusName(), "?SAL:INVOICEDATE");
  EXPECT_FALSE(ended);
  EXPECT_EQ(invoices(), (Rows{"2|C1|4", "3||0"}));
}

// The header stays on file while its lines were changed: the stored total follows them, as
// posting charges the customer from it.
struct LeftCase {
  const char* name;
  bool closeBox;  // else Cancel
};
class LeftWithChangedLines : public InvoiceForm, public ::testing::WithParamInterface<LeftCase> {};

TEST_P(LeftWithChangedLines, AStoredInvoiceKeepsATotalEqualToItsLines) {
  invoice("5", "C1", "10");
  line("5", "BOLT", "1", "10.00");
  open(RequestChange, "5");
  // The line is written at once and takes the total from 10.00 to 15.00. Leaving without
  // completing does not take the line back, so a stored 10 would no longer match the lines.
  addLine("ROPE", "2");
  EXPECT_EQ(shown("?SAL:INVOICEAMOUNT"), "15.00");
  // Both ways out lead to the same question, and No must have the same effect for either.
  if (GetParam().closeBox) {
    ui().close();
  } else {
    ui().press("?CANCEL");
  }
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_NO);
  ASSERT_TRUE(ended);
  EXPECT_EQ(invoices(), (Rows{"5|C1|15"}));
}

INSTANTIATE_TEST_SUITE_P(Closing, LeftWithChangedLines,
                         ::testing::Values(LeftCase{"CloseBox", true}, LeftCase{"Cancel", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The close box after a line action leaves a new invoice's header as last written (the line
// form answered completed); its total is its line's.
TEST_F(InvoiceForm, ANewInvoiceLeftByTheCloseBoxKeepsATotalEqualToItsLines) {
  insert();
  pickCustomer("C1");
  addLine("ROPE", "2");
  ui().close();
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_NO);
  ASSERT_TRUE(ended);
  // The customer is blank although C1 was entered, because the header was not saved after that.
  // Only the total follows the line, 2 x 2.50 = 5.
  EXPECT_EQ(invoices(), (Rows{"1||5"}));
  EXPECT_EQ(lines(), (Rows{"1|ROPE|2|2.5|0"}));
}

}  // namespace
