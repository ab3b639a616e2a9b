// The purchases browse: the purchases above and the lines of the highlighted one below, how the
// two lists follow each other, the purchase form started from its buttons, keys and popup, the
// locator, the browse started from the frame, and a user's first purchases entered through the
// windows.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/dictionary.h"
#include "entry/entry.h"
#include "platform/runtime/events.h"
#include "shell/frame.h"
#include "shell/globals.h"
#include "tests/support/purchase_entry_support.h"

using namespace qv;
using namespace qv::data;
using qv::entry::VIEWPURCHASES;
using qv::purchase_entry_test::Rows;

namespace {

// The helpers that take a list read the upper one when none is given, so checks on the lines have
// to pass this name.
constexpr const char* kLines = "?LIST:2";

class PurchasesBrowse : public purchase_entry_test::PurchaseEntryTest {
 protected:
  void SetUp() override {
    PurchaseEntryTest::SetUp();
    // The figure after the price is the unit cost, 2.50 for BOLT and 1.25 for ROPE. Lines entered
    // without a cost take it, and the totals below are worked out from it.
    supplier("V1", "Dockside Fixings");
    item("BOLT", "Hex bolt", "EA", "9.95", "2.50", "10", "25", "5");
    item("ROPE", "Rope", "M", "3.00", "1.25", "0", "0", "0");
  }
  // Purchases 1 (no lines), 2 (two lines), 3 (three lines) and 7 (one line).
  void fourPurchases() {
    purchase("1", "V1");
    // 4 x 2.50 + 3 x 1.25 = 13.75.
    purchase("2", "V1", "13.75");
    line("2", "BOLT", "4", "2.50");
    line("2", "ROPE", "3", "1.25");
    purchase("3", "V1", "20");
    line("3", "ROPE", "8", "1.25");
    line("3", "BOLT", "2", "2.50");
    line("3", "ROPE", "0.5", "0");
    // The numbers 4 to 6 are left out so that the locator can be tried with a number that is not
    // on file.
    purchase("7", "V1", "5");
    line("7", "BOLT", "2", "2.50");
  }
  void browse() {
    start(VIEWPURCHASES);
    ASSERT_EQ(ui().top().title(), kBrowse);
  }
  // Needs an open popup. Text and state are kept together and in order, so one comparison covers
  // the wording, the sequence and what is greyed.
  std::vector<std::pair<std::string, bool>> popupItems() {
    std::vector<std::pair<std::string, bool>> items;
    for (const auto& i : ui().popup().items) items.emplace_back(i.text, i.enabled);
    return items;
  }
};

TEST_F(PurchasesBrowse, WithNoPurchasesOnlyANewInvoiceIsOffered) {
  // An old date is set so that the check below can tell that opening the browse puts EntryDate
  // back to today.
  EntryDate = Date::fromYmd(2026, 3, 14).value();
  browse();
  EXPECT_EQ(page(3), Rows{});
  EXPECT_EQ(page(1, kLines), Rows{});
  EXPECT_TRUE(ui().enabled("?INSERT"));
  EXPECT_FALSE(ui().enabled("?CHANGE"));
  EXPECT_FALSE(ui().enabled("?DELETE"));
  EXPECT_EQ(ui().top().feq("?BUTTON5"), 0);  // purchases are not printed from here
  EXPECT_EQ(EntryDate, Date::today());
  ui().rightClick("?LIST", 1);
  EXPECT_EQ(popupItems(), (std::vector<std::pair<std::string, bool>>{
                              {"&New Invoice", true}, {"&Change", false}, {"&Delete", false}}));
  // Choosing 0 closes the popup with nothing taken. The two keys after it must do nothing on an
  // empty list, like their disabled buttons.
  ui().choose(0);
  ui().key("?LIST", rt::KEY_DELETE);
  ui().key("?LIST", rt::KEY_CTRLENTER);
  EXPECT_EQ(ui().top().title(), kBrowse);
  ui().key("?LIST", rt::KEY_INSERT);
  EXPECT_EQ(ui().top().title(), kForm);
  // The form is left first: it lies on top of the browse, and the presses go to the top window.
  ui().press("?CANCEL");
  ui().press("?CLOSE");
  ASSERT_TRUE(ended);
}

TEST_F(PurchasesBrowse, TheLowerListShowsTheLinesOfTheHighlightedPurchase) {
  fourPurchases();
  browse();
  // The numbers are shown padded with zeros to eight digits, unlike the plain numbers in rows read
  // from the file.
  EXPECT_EQ(page(3), (Rows{"00000001", "00000002", "00000003", "00000007"}));
  EXPECT_EQ(page(4), (Rows{"0.00", "13.75", "20.00", "5.00"}));
  EXPECT_EQ(page(1), (Rows{"V1", "V1", "V1", "V1"}));
  EXPECT_EQ(page(1, kLines), Rows{});  // purchase 1 has none

  // From a purchase without lines: the new purchase's lines from the first, the first
  // highlighted.
  ui().click("?LIST", 3);
  // The lines come in the order they were entered and are not sorted by item, so ROPE appears both
  // first and last.
  EXPECT_EQ(page(2, kLines), (Rows{"ROPE", "BOLT", "ROPE"}));
  EXPECT_EQ(page(5, kLines), (Rows{"1.250", "2.500", "0.000"}));
  EXPECT_EQ(ui().selectedRow(kLines), 1);

  // From a purchase whose lines are shown: the last row of the new page.
  ui().click("?LIST", 2);
  EXPECT_EQ(page(2, kLines), (Rows{"BOLT", "ROPE"}));
  EXPECT_EQ(ui().selectedRow(kLines), 2);
  // Going from two lines to a single one must leave no row of the earlier purchase in the lower
  // list.
  ui().click("?LIST", 4);
  EXPECT_EQ(page(2, kLines), (Rows{"BOLT"}));
  EXPECT_EQ(page(1, kLines), (Rows{"00000007"}));
}

TEST_F(PurchasesBrowse, AnotherLineHighlightedStaysHighlighted) {
  fourPurchases();
  browse();
  ui().click("?LIST", 3);
  // Moving within the lower list must not load it again, as that would move the highlight. The
  // quantities 8, 2 and 0.5 tell the rows apart where ROPE appears twice.
  ui().click(kLines, 2);
  EXPECT_EQ(ui().selectedRow(kLines), 2);
  EXPECT_EQ(highlighted(3, kLines), "2.00");
  EXPECT_EQ(page(2, kLines), (Rows{"ROPE", "BOLT", "ROPE"}));
  ui().click(kLines, 3);
  EXPECT_EQ(ui().selectedRow(kLines), 3);
  EXPECT_EQ(highlighted(3, kLines), "0.50");
}

TEST_F(PurchasesBrowse, ATypedDigitFindsTheFirstPurchaseNumberedThatOrHigher) {
  fourPurchases();
  browse();
  // There is no purchase 5, so the search goes on to the next higher number, 7. The lower list has
  // to follow the locator just as it follows a click.
  ui().typeChar("?LIST", "5");
  EXPECT_EQ(highlighted(3), "00000007");
  EXPECT_EQ(page(2, kLines), (Rows{"BOLT"}));
  // The second digit starts a new search. Added to the first it would look for 52, which is beyond
  // the last purchase.
  ui().typeChar("?LIST", "2");
  EXPECT_EQ(highlighted(3), "00000002");
  EXPECT_EQ(page(2, kLines), (Rows{"BOLT", "ROPE"}));
}

TEST_F(PurchasesBrowse, ASavedNewPurchaseIsHighlightedAndACancelledOneLeavesThePageAsItWas) {
  fourPurchases();
  browse();
  ui().click("?LIST", 2);
  ui().press("?INSERT");
  ASSERT_EQ(ui().top().title(), kForm);
  // The highest number is 7, so the new purchase is 8. Cancel frees the number again, and the
  // purchase saved further down is 8 as well.
  EXPECT_EQ(PUR->INVOICENO, 8);
  ui().press("?CANCEL");
  ASSERT_EQ(ui().top().title(), kBrowse);
  EXPECT_EQ(page(3), (Rows{"00000001", "00000002", "00000003", "00000007"}));
  // After Cancel the highlight returns to the purchase it was on before the form was opened, and
  // not to the first row.
  EXPECT_EQ(highlighted(3), "00000002");

  ui().key("?LIST", rt::KEY_INSERT);
  ASSERT_EQ(ui().top().title(), kForm);
  ui().type("?PUR:VNUM", "V1");
  // Leaving the field looks the supplier up. The name shown in the browse afterwards belongs to
  // V1.
  ui().tab();
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), kBrowse);
  EXPECT_EQ(highlighted(3), "00000008");
  EXPECT_EQ(highlighted(2), "Dockside Fixings");
  EXPECT_EQ(page(1, kLines), Rows{});
}

TEST_F(PurchasesBrowse, ChangeAndDeleteActOnTheHighlightedPurchase) {
  fourPurchases();
  browse();
  // A double click works like the Change button. The item codes checked next are read from the
  // form's own list, which is on top by then.
  ui().doubleClick("?LIST", 2);
  ASSERT_EQ(ui().top().title(), kForm);
  EXPECT_EQ(PUR->INVOICENO, 2);
  EXPECT_EQ(page(1), (Rows{"BOLT", "ROPE"}));
  ui().press("?CANCEL");
  ASSERT_EQ(ui().top().title(), kBrowse);

  // A purchase with lines stays.
  ui().key("?LIST", rt::KEY_DELETE);
  // Three answers are needed: OK to the question, OK to the refusal that names the file of the
  // lines, and No to the error that follows, which returns to the browse.
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_NE(ui().message().text.find("DTPurchases"), std::string::npos);
  ui().answer(rt::BUTTON_OK);
  ui().answer(rt::BUTTON_NO);
  ASSERT_EQ(ui().top().title(), kBrowse);
  EXPECT_EQ(page(3), (Rows{"00000001", "00000002", "00000003", "00000007"}));

  ui().click("?LIST", 1);
  ui().press("?DELETE");
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_OK);
  ASSERT_EQ(ui().top().title(), kBrowse);
  EXPECT_EQ(page(3), (Rows{"00000002", "00000003", "00000007"}));
  // Purchase 1 has no lines and can go. The highlight moves on to purchase 2, and the lower list
  // must show its lines at once.
  EXPECT_EQ(page(2, kLines), (Rows{"BOLT", "ROPE"}));
}

// A read that fails names the file of the list that read and closes the browse.
struct DamageCase {
  const char* name;
  // The data file is damaged by its label, but the message uses another spelling of the name, so
  // the two are held separately.
  const char* label;  // of the data file
  const char* key;
  const char* file;  // as the message names it
};
class PurchasesReadFailure : public PurchasesBrowse,
                             public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PurchasesReadFailure, IsReportedNamingTheListsFileAndTheBrowseCloses) {
  fourPurchases();
  browse();
  // The reads are made to fail only once the browse is open, so the failure comes from the locator
  // and not from the opening.
  ASSERT_TRUE(s.failReadsOf(GetParam().label, GetParam().key));
  // Finding purchase 3 reads the upper list's file and then, for its lines, the lower list's. One
  // keystroke therefore reaches either failure.
  ui().typeChar("?LIST", "3");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_NE(ui().message().text.find(std::string("attempting to access a record from the ") +
                                     GetParam().file + " file."),
            std::string::npos)
      << ui().message().text;
  ui().answer(rt::BUTTON_OK);
  // One failed read gives one message, and answering it is enough to close the browse.
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_TRUE(ended);
  EXPECT_EQ(ui().find(kBrowse), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, PurchasesReadFailure,
    ::testing::Values(DamageCase{"Purchases", "PURCHASE", "PUR:KEYPURCHNUMBER", "Purchase"},
                      DamageCase{"Lines", "DTPURCHASES", "DTP:KEYPURCHNUMBER", "DTPurchases"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurchasesBrowse, TheFrameStartsItFromTheToolbarAndTheViewMenu) {
  for (const char* command : {"?PURCHASESBUTTON", "?VIEWVIEWPURCHASES"}) {
    start(MAIN);
    rt::Window* frame = ui().find("MAIN$APPFRAME");
    ASSERT_NE(frame, nullptr);
    // The controls are looked for in the active window, so the frame has to be made active before
    // its toolbar or menu is used, and the browse before its Close button.
    ui().activate(*frame);
    EXPECT_TRUE(ui().enabled(command));
    if (std::string(command) == "?PURCHASESBUTTON") {
      ui().press(command);
    } else {
      ui().chooseMenu(command);
    }
    ASSERT_NE(ui().find(kBrowse), nullptr) << command;
    ui().activate(*ui().find(kBrowse));
    ui().press("?CLOSE");
    EXPECT_EQ(ui().find(kBrowse), nullptr);
    ui().activate(*frame);
    // The frame is closed at the end of each round, because the next round starts it again to try
    // the other command.
    ui().close();
    ui().run();
  }
}

// A new user's first delivery notes: two purchases of two lines from two suppliers, then one line
// changed and another deleted; each header's total is its lines', and no item has changed.
TEST_F(PurchasesBrowse, ANewUserEntersTwoPurchasesAndCorrectsThem) {
  supplier("V2", "Harbour Timber");
  // Taken before any purchase is entered, and compared at the end to show that entering, changing
  // and deleting purchase lines leaves the items as they were.
  const Rows itemsBefore = items();
  browse();
  // The two purchases take the same items in opposite order, so the same quantities give different
  // totals, and BOLT is the second line of purchase 2.
  const std::pair<const char*, std::pair<const char*, const char*>> purchasesToEnter[] = {
      {"V1", {"BOLT", "ROPE"}}, {"V2", {"ROPE", "BOLT"}}};
  for (const auto& [who, what] : purchasesToEnter) {
    ui().press("?INSERT");
    ASSERT_EQ(ui().top().title(), kForm);
    ui().type("?PUR:VNUM", who);
    ui().tab();
    addLine(what.first, "4");
    addLine(what.second, "2");
    ui().press("?OK");
    ASSERT_FALSE(ui().hasMessage());
    ASSERT_EQ(ui().top().title(), kBrowse);
  }
  // 4 x 2.50 + 2 x 1.25, and 4 x 1.25 + 2 x 2.50
  EXPECT_EQ(purchases(), (Rows{"1|V1|12.5", "2|V2|10"}));

  // Purchase 1: four bolts become six, at 2.40.
  ui().click("?LIST", 1);
  ui().press("?CHANGE");
  ASSERT_EQ(ui().top().title(), kForm);
  // The form is now on top, so this click is on its own line list, although the control has the
  // same name as the list of the browse.
  ui().click("?LIST", 1);
  ui().press("?CHANGE");
  ASSERT_EQ(ui().top().title(), kLineForm);
  ui().type("?DTP:QUANTITY", "6");
  ui().type("?DTP:UNITCOST:2", "2.40");
  ui().press("?OK");
  // 6 x 2.40 = 14.40, and with ROPE's 2 x 1.25 = 2.50 it makes 16.90. The total follows as soon as
  // the line form closes, before the purchase itself is saved.
  EXPECT_EQ(shown("?PUR:INVOICEAMOUNT"), "16.90");
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), kBrowse);

  // Purchase 2: the bolts go.
  ui().click("?LIST", 2);
  ui().press("?CHANGE");
  ui().click("?LIST", 2);
  // Checked before deleting, so that the test cannot remove the wrong line and still go on.
  EXPECT_EQ(highlighted(1), "BOLT");
  ui().key("?LIST", rt::KEY_DELETE);
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_OK);
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), kBrowse);

  // Without the bolts, 2 x 2.50 = 5.00, purchase 2 falls from 10 to 5.
  EXPECT_EQ(purchases(), (Rows{"1|V1|16.9", "2|V2|5"}));
  // The changed line has the new cost of 2.4, while its price is still the item's 9.95: correcting
  // the cost does not touch the price.
  EXPECT_EQ(lines(), (Rows{"1|BOLT|6|2.4|9.95|Y", "1|ROPE|2|1.25|3|Y", "2|ROPE|4|1.25|3|Y"}));
  EXPECT_EQ(page(4), (Rows{"16.90", "5.00"}));
  EXPECT_EQ(page(2), (Rows{"Dockside Fixings", "Harbour Timber"}));
  // Purchase 2 is still highlighted after its form closed, and the lower list no longer shows the
  // deleted line.
  EXPECT_EQ(page(2, kLines), (Rows{"ROPE"}));
  EXPECT_EQ(items(), itemsBefore);
}

}  // namespace
