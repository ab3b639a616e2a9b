// The sales browse: the invoices above and the lines of the highlighted one below, how the two
// lists follow each other, the invoice form started from its buttons, keys and popup, the
// locator, and the browse started from the frame.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/dictionary.h"
#include "entry/entry.h"
#include "platform/runtime/events.h"
#include "shell/frame.h"
#include "shell/globals.h"
#include "tests/support/sales_support.h"

using namespace qv;
using namespace qv::data;
using qv::entry::VIEWSALES;
using qv::sales_test::Rows;

namespace {

// Plays a user at the sales browse: each test stores its invoices and lines first, opens the
// browse on them, then sends clicks, keys and button presses and checks what the two lists show.
// Highlighting a row above decides which lines are read below, so most checks read the lower list
// right after moving in the upper one. Tests that save or delete go through the invoice form and
// then look at the page again, and the longer ones at the stored records too.
constexpr const char* kBrowse = "Invoices (Sales)";
// The row helpers read the upper list when no list is named, so a check of the lines has to pass
// this name.
constexpr const char* kLines = "?LIST:2";

class SalesBrowse : public sales_test::SalesTest {
 protected:
  void SetUp() override {
    SalesTest::SetUp();
    company("1");
    customer("C1", "Harbour Supplies");
    item("BOLT", "Bolt", "EA", "10.00");
    item("ROPE", "Rope", "M", "2.50");
  }
  // Invoices 1 (no lines), 2 (two lines), 3 (three lines) and 7 (one line).
  void fourInvoices() {
    // The numbers jump from 3 to 7 on purpose: a typed 5 has no exact match, and the next new
    // number, 8, differs from a mere count of invoices plus one.
    invoice("1", "C1");
    invoice("2", "C1", "12.5");
    line("2", "BOLT", "1", "10.00");
    line("2", "ROPE", "1", "2.50");
    // The amount is given, not computed here, and agrees with the lines: 3 x 2.50 + 1 x 10.00 +
    // 0.5 x 0.00 = 17.50.
    invoice("3", "C1", "17.5");
    line("3", "ROPE", "3", "2.50");
    line("3", "BOLT", "1", "10.00");
    line("3", "ROPE", "0.5", "0.00");
    invoice("7", "C1", "20");
    line("7", "BOLT", "2", "10.00");
  }
  void browse() {
    start(VIEWSALES);
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_EQ(ui().top().title(), kBrowse);
  }
  std::vector<std::pair<std::string, bool>> popupItems() {
    std::vector<std::pair<std::string, bool>> items;
    // Text and enabled state are taken together and in menu order, so one comparison covers the
    // whole popup.
    for (const auto& i : ui().popup().items) items.emplace_back(i.text, i.enabled);
    return items;
  }
};

TEST_F(SalesBrowse, WithNoInvoicesOnlyANewInvoiceIsOffered) {
  browse();
  EXPECT_EQ(page(4), Rows{});
  EXPECT_EQ(page(1, kLines), Rows{});
  EXPECT_TRUE(ui().enabled("?INSERT"));
  EXPECT_FALSE(ui().enabled("?CHANGE"));
  EXPECT_FALSE(ui().enabled("?DELETE"));
  // The print button stays enabled although there is no invoice to highlight.
  EXPECT_TRUE(ui().enabled("?BUTTON5"));
  EXPECT_EQ(EntryDate, Date::today());
  ui().rightClick("?LIST", 1);
  EXPECT_EQ(popupItems(), (std::vector<std::pair<std::string, bool>>{
                              {"&New Invoice", true}, {"&Change", false}, {"&Delete", false}}));
  // Choosing 0 closes the popup without picking an item; items count from 1.
  ui().choose(0);
  // Neither key has a row to act on, so no form may open: the browse must still be the top window
  // afterwards.
  ui().key("?LIST", rt::KEY_DELETE);
  ui().key("?LIST", rt::KEY_CTRLENTER);
  EXPECT_EQ(ui().top().title(), kBrowse);
  ui().press("?CLOSE");
  ASSERT_TRUE(ended);
}

TEST_F(SalesBrowse, TheLowerListShowsTheLinesOfTheHighlightedInvoice) {
  fourInvoices();
  browse();
  EXPECT_EQ(page(4), (Rows{"00000001", "00000002", "00000003", "00000007"}));
  EXPECT_EQ(page(5), (Rows{"0.00", "12.50", "17.50", "20.00"}));
  EXPECT_EQ(page(2), (Rows{"C1", "C1", "C1", "C1"}));
  EXPECT_EQ(page(1, kLines), Rows{});  // invoice 1 has none

  // From an invoice without lines: the new invoice's lines from the first, the first
  // highlighted.
  ui().click("?LIST", 3);
  // The lines come in the order they were stored, not sorted by item, which is why ROPE stands on
  // both sides of BOLT.
  EXPECT_EQ(page(3, kLines), (Rows{"ROPE", "BOLT", "ROPE"}));
  EXPECT_EQ(highlighted(3, kLines), "ROPE");
  EXPECT_EQ(ui().selectedRow(kLines), 1);

  // From an invoice whose lines are shown: the last row of the new page.
  ui().click("?LIST", 2);
  EXPECT_EQ(page(3, kLines), (Rows{"BOLT", "ROPE"}));
  EXPECT_EQ(ui().selectedRow(kLines), 2);
  ui().click("?LIST", 4);
  EXPECT_EQ(page(3, kLines), (Rows{"BOLT"}));
  // Column 1 of the lower list is the invoice number, which proves the row belongs to the invoice
  // just highlighted.
  EXPECT_EQ(page(1, kLines), (Rows{"00000007"}));
}

TEST_F(SalesBrowse, AnotherLineHighlightedStaysHighlighted) {
  fourInvoices();
  browse();
  ui().click("?LIST", 3);
  ui().click(kLines, 2);
  EXPECT_EQ(ui().selectedRow(kLines), 2);
  // Rows 1 and 3 both show ROPE, so the quantity column is what tells the rows apart: 3.00, 1.00
  // and 0.50.
  EXPECT_EQ(highlighted(2, kLines), "1.00");
  EXPECT_EQ(page(3, kLines), (Rows{"ROPE", "BOLT", "ROPE"}));
  ui().click(kLines, 3);
  EXPECT_EQ(ui().selectedRow(kLines), 3);
  EXPECT_EQ(highlighted(2, kLines), "0.50");
}

TEST_F(SalesBrowse, ATypedDigitFindsTheFirstInvoiceNumberedThatOrHigher) {
  fourInvoices();
  browse();
  ui().typeChar("?LIST", "5");
  EXPECT_EQ(highlighted(4), "00000007");
  EXPECT_EQ(page(3, kLines), (Rows{"BOLT"}));
  // The second digit starts a new search. Were it added to the first, the browse would look for
  // 52, beyond the last invoice, and could not land on 2.
  ui().typeChar("?LIST", "2");
  EXPECT_EQ(highlighted(4), "00000002");
  EXPECT_EQ(page(3, kLines), (Rows{"BOLT", "ROPE"}));
}

TEST_F(SalesBrowse, ASavedNewInvoiceIsHighlightedAndACancelledOneLeavesThePageAsItWas) {
  fourInvoices();
  browse();
  ui().click("?LIST", 2);
  ui().press("?INSERT");
  ASSERT_EQ(ui().top().title(), "Invoice");
  // The form proposes the highest stored number plus one: 7 + 1 = 8.
  EXPECT_EQ(SAL->INVOICENUMBER, 8);
  ui().press("?CANCEL");
  ASSERT_EQ(ui().top().title(), kBrowse);
  EXPECT_EQ(page(4), (Rows{"00000001", "00000002", "00000003", "00000007"}));
  EXPECT_EQ(highlighted(4), "00000002");

  // The Insert key has to open the same form as the button.
  ui().key("?LIST", rt::KEY_INSERT);
  ASSERT_EQ(ui().top().title(), "Invoice");
  ui().type("?SAL:CUSTNUMBER", "C1");
  ui().tab();
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), kBrowse);
  // The number is 8 again, because the cancelled invoice left no record behind.
  EXPECT_EQ(highlighted(4), "00000008");
  EXPECT_EQ(page(1, kLines), Rows{});
}

TEST_F(SalesBrowse, ChangeAndDeleteActOnTheHighlightedInvoice) {
  fourInvoices();
  browse();
  ui().click("?LIST", 1);
  ui().doubleClick("?LIST", 1);
  ASSERT_EQ(ui().top().title(), "Invoice");
  EXPECT_EQ(SAL->INVOICENUMBER, 1);
  ui().press("?CANCEL");
  ASSERT_EQ(ui().top().title(), kBrowse);
  ui().key("?LIST", rt::KEY_DELETE);
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_OK);
  ASSERT_EQ(ui().top().title(), kBrowse);
  EXPECT_EQ(page(4), (Rows{"00000002", "00000003", "00000007"}));
  // With invoice 1 gone the highlight falls on invoice 2, and the lower list must follow without
  // another click.
  EXPECT_EQ(page(3, kLines), (Rows{"BOLT", "ROPE"}));
}

TEST_F(SalesBrowse, BothListsKeepTheirThumbs) {
  for (int i = 1; i <= 40; ++i) invoice(std::to_string(i).c_str(), "C1");
  // Quantities 1 to 20 make each line recognisable although all name the same item.
  for (int i = 0; i < 20; ++i) line("1", "BOLT", std::to_string(i + 1).c_str(), "1.00");
  browse();
  rt::Window& w = ui().top();
  EXPECT_EQ(w.control(w.feq("?LIST")).thumb, 0);
  ui().key("?LIST", rt::KEY_PGDN);
  EXPECT_EQ(w.control(w.feq("?LIST")).thumb, 50);
  // Only invoice 1 has lines, so the upper list must return to it before the lower one can be
  // paged.
  ui().key("?LIST", rt::KEY_HOME);
  EXPECT_EQ(highlighted(4), "00000001");
  ui().key(kLines, rt::KEY_PGDN);
  EXPECT_EQ(w.control(w.feq(kLines)).thumb, 50);
  ui().key(kLines, rt::KEY_CTRLEND);
  ui().key(kLines, rt::KEY_PGDN);  // nothing more to read
  EXPECT_EQ(w.control(w.feq(kLines)).thumb, 100);
  EXPECT_EQ(highlighted(2, kLines), "20.00");
  EXPECT_EQ(highlighted(4), "00000001");  // the upper list stays where it was
}

// A read of the lines that fails names the lines' file and closes the browse.
TEST_F(SalesBrowse, ALinesReadThatFailsIsReportedAndTheBrowseCloses) {
  fourInvoices();
  browse();
  // Reads are made to fail only once the browse is open, so the first to fail is the one the click
  // below causes.
  ASSERT_TRUE(s.failReadsOf("DTSALES", "DTS:KEYSALESNUMBER"));
  ui().click("?LIST", 3);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_NE(ui().message().text.find("attempting to access a record from the DTSales file."),
            std::string::npos)
      << ui().message().text;
  ui().answer(rt::BUTTON_OK);
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_TRUE(ended);
  EXPECT_EQ(ui().find(kBrowse), nullptr);
}

// The print prompt runs on a thread of its own, which starts with blank records: the highlighted
// invoice reaches it by number, and the browse stays usable beside it.
TEST_F(SalesBrowse, PrintInvoiceOpensThePrintPromptProposingTheHighlightedInvoice) {
  invoice("5", "C1");
  invoice("12", "C1", "20");
  line("12", "BOLT", "2", "10.00");
  invoice("20", "C1");
  browse();
  // Row 2 holds invoice 12, so a row number passed in place of the invoice number would show.
  ui().click("?LIST", 2);
  ASSERT_EQ(highlighted(4), "00000012");
  ui().press("?BUTTON5");
  ASSERT_EQ(ui().top().title(), "Single Invoice");
  EXPECT_EQ(ui().focusName(), "?INVNOPRINT");
  EXPECT_EQ(shown("?INVNOPRINT"), "00000012");
  EXPECT_EQ(InvoiceNumber, 12);
  ui().press("?CANCEL");
  EXPECT_EQ(ui().top().title(), kBrowse);
  // Another invoice highlighted is the next one proposed.
  ui().click("?LIST", 3);
  ui().press("?BUTTON5");
  ASSERT_EQ(ui().top().title(), "Single Invoice");
  EXPECT_EQ(shown("?INVNOPRINT"), "00000020");
  ui().press("?CANCEL");
  ui().press("?CLOSE");
  EXPECT_TRUE(ended);
}

TEST_F(SalesBrowse, TheFrameStartsItFromTheToolbarAndTheViewMenu) {
  for (const char* command : {"?SALESBUTTON", "?VIEWVIEWSALES"}) {
    start(MAIN);
    rt::Window* frame = ui().find("MAIN$APPFRAME");
    ASSERT_NE(frame, nullptr);
    ui().activate(*frame);
    // Comparing as a string compares the text; two char pointers would compare addresses.
    if (std::string(command) == "?SALESBUTTON") {
      ui().press(command);
    } else {
      ui().chooseMenu(command);
    }
    ASSERT_NE(ui().find(kBrowse), nullptr) << command;
    ui().activate(*ui().find(kBrowse));
    ui().press("?CLOSE");
    EXPECT_EQ(ui().find(kBrowse), nullptr);
    ui().activate(*frame);
    // The frame is closed in each pass so that the next command starts from a fresh one.
    ui().close();
    ui().run();
  }
}

// A new user's first morning: two invoices of two lines for two customers, then one line changed
// and another deleted; each header's total is its lines'.
TEST_F(SalesBrowse, ANewUserEntersTwoInvoicesAndCorrectsThem) {
  customer("C2", "Second Street");
  browse();
  // The items are entered in opposite orders, so the bolts are row 1 of the first invoice and row
  // 2 of the second.
  const std::pair<const char*, std::pair<const char*, const char*>> invoicesToEnter[] = {
      {"C1", {"BOLT", "ROPE"}}, {"C2", {"ROPE", "BOLT"}}};
  for (const auto& [who, items] : invoicesToEnter) {
    ui().press("?INSERT");
    ASSERT_EQ(ui().top().title(), "Invoice");
    ui().type("?SAL:CUSTNUMBER", who);
    ui().tab();
    for (const char* what : {items.first, items.second}) {
      // The browse and the invoice form both have a button of this name; the press goes to the
      // window on top, hence the title checks around it.
      ui().press("?INSERT");
      ASSERT_EQ(ui().top().title(), "Sales Item");
      ui().type("?DTS:NUM", what);
      ui().type("?DTS:QUANTITY", "2");
      ui().press("?OK");
      ASSERT_EQ(ui().top().title(), "Invoice");
    }
    ui().press("?OK");
    ASSERT_FALSE(ui().hasMessage());
    ASSERT_EQ(ui().top().title(), kBrowse);
  }
  // No price is typed, so it comes from the item: 2 x 10.00 + 2 x 2.50 = 25 for either invoice.
  EXPECT_EQ(invoices(), (Rows{"1|C1|25", "2|C2|25"}));

  // Invoice 1: two bolts become three.
  ui().click("?LIST", 1);
  ui().press("?CHANGE");
  ASSERT_EQ(ui().top().title(), "Invoice");
  ui().click("?LIST", 1);
  ui().press("?CHANGE");
  ASSERT_EQ(ui().top().title(), "Sales Item");
  ui().type("?DTS:QUANTITY", "3");
  ui().press("?OK");
  // The form shows the new total before the invoice is saved: 3 x 10.00 + 2 x 2.50 = 35.00.
  EXPECT_EQ(shown("?SAL:INVOICEAMOUNT"), "35.00");
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), kBrowse);

  // Invoice 2: the bolts go.
  ui().click("?LIST", 2);
  ui().press("?CHANGE");
  ui().click("?LIST", 2);
  // Makes sure the delete below hits the bolts; what remains is 2 x 2.50 = 5.
  EXPECT_EQ(highlighted(1), "BOLT");
  ui().key("?LIST", rt::KEY_DELETE);
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_OK);
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), kBrowse);

  EXPECT_EQ(invoices(), (Rows{"1|C1|35", "2|C2|5"}));
  EXPECT_EQ(lines(), (Rows{"1|BOLT|3|10|0", "1|ROPE|2|2.5|0", "2|ROPE|2|2.5|0"}));
  EXPECT_EQ(page(5), (Rows{"35.00", "5.00"}));
  EXPECT_EQ(page(3, kLines), (Rows{"ROPE"}));
}

}  // namespace
