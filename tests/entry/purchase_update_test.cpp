// The purchase form as the purchases browse calls it: numbering, the supplier looked up, the lines
// entered through the line form and totalled, OK, Cancel and the close box, deleting, and what
// stays on file when a new or changed purchase is left without completing.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/dictionary.h"
#include "entry/entry.h"
#include "platform/runtime/events.h"
#include "shell/globals.h"
#include "tests/support/fault_storage.h"
#include "tests/support/line_amount_cases.h"
#include "tests/support/purchase_entry_support.h"

using namespace qv;
using namespace qv::data;
using qv::entry::UPDATEPURCHASE;
using qv::purchase_entry_test::Rows;

namespace {

// Drives the purchase form through a simulated user interface and checks what it shows and what it
// leaves in the purchases and lines files. A test seeds records, calls UPDATEPURCHASE through
// insert() or open(), works the controls by name, and compares file rows written as fields joined
// by "|". The supplier and two items added in SetUp are shared starting data, so the amounts in
// the tests follow from them: BOLT costs 2.50 and ROPE 1.25. A new purchase is stored as soon as
// the form opens, which is why several tests look at the file before OK and after leaving.
class PurchaseForm : public purchase_entry_test::PurchaseEntryTest {
 protected:
  // The base fixture is set up first, as the records are added through its helpers. An item's last
  // two arguments are its price and its cost; the cost is what a new line proposes.
  void SetUp() override {
    PurchaseEntryTest::SetUp();
    supplier("V1", "Dockside Fixings");
    item("BOLT", "Hex bolt", "EA", "9.95", "2.50");
    item("ROPE", "Rope", "M", "3.00", "1.25");
  }
  // Clears the record first so that nothing from an earlier purchase is carried into the new one.
  // The fatal assertion ends this helper and not the calling test, which runs on with the failure
  // recorded.
  void insert() {
    PURCHASE.clear();
    call(UPDATEPURCHASE, RequestInsert);
    ASSERT_EQ(ui().top().title(), kForm);
  }
  // Reads the purchase into its record by number before the call, as the form works on the current
  // record. The title is not checked here because a delete request puts up a question instead of
  // the form.
  void open(int32_t request, const char* number) {
    readWatched(PURCHASE, "PUR:KEYPURCHNUMBER", {{"PUR:INVOICENO", number}});
    call(UPDATEPURCHASE, request);
  }
  // Expects a number that is on file. An unknown one opens the supplier browse without a message,
  // so the tests of that case type the number themselves.
  void pickSupplier(const char* number) {
    ui().type("?PUR:VNUM", number);
    ui().tab();
    ASSERT_FALSE(ui().hasMessage()) << message();
  }
  // Gives an empty string when no message is up, so it can be streamed into the text of any failed
  // check.
  std::string message() { return ui().hasMessage() ? ui().message().text : ""; }
};

// The numbers in onFile must be ascending and below next, because the test builds its expected
// rows in that order with the new purchase last, and the file is listed in number order.
struct NumberingCase {
  const char* name;
  std::vector<const char*> onFile;
  const char* next;
};
class PurchaseNumbering : public PurchaseForm,
                          public ::testing::WithParamInterface<NumberingCase> {};

// With 1, 2 and 7 on file the new purchase gets 8: the gap from 3 to 6 is not filled. With an
// empty file numbering starts at 1.
TEST_P(PurchaseNumbering, ANewPurchaseTakesTheHighestNumberPlusOneAndIsOnFileAtOnce) {
  for (const char* n : GetParam().onFile) purchase(n, "V1");
  insert();
  EXPECT_EQ(std::to_string(PUR->INVOICENO), GetParam().next);
  EXPECT_EQ(shown("?PUR:INVOICENO"), GetParam().next);
  EXPECT_EQ(shown("?ACTIONMESSAGE"), "Record will be Added");
  EXPECT_EQ(ui().focusName(), "?PUR:INVOICEDATE");
  Rows expected;
  for (const char* n : GetParam().onFile) expected.push_back(std::string(n) + "|V1|0");
  // The new header is already stored at this point, with its supplier blank and its total zero,
  // giving "8||0" in the second case.
  expected.push_back(std::string(GetParam().next) + "||0");
  EXPECT_EQ(purchases(), expected);
  EXPECT_EQ(PUR->INVOICEDATE, Date::today());
}

INSTANTIATE_TEST_SUITE_P(Purchases, PurchaseNumbering,
                         ::testing::Values(NumberingCase{"EmptyFile", {}, "1"},
                                           NumberingCase{"AfterAGap", {"1", "2", "7"}, "8"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The purchase is called directly and not through insert(), whose check of the form's title would
// not hold while the error message is up.
TEST_F(PurchaseForm, ANumberThatCannotBeReadIsReportedAndTheFormCloses) {
  purchase("3", "V1");
  ASSERT_TRUE(s.failReadsOf("PURCHASE", "PUR:KEYPURCHNUMBER"));
  PURCHASE.clear();
  call(UPDATEPURCHASE, RequestInsert);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_NE(message().find("attempting to access a record from the Purchase file."),
            std::string::npos)
      << message();
  ui().answer(rt::BUTTON_OK);
  // The failed read is told once: answering the message brings up no second one, and the form ends
  // as cancelled.
  EXPECT_FALSE(ui().hasMessage()) << message();
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
}

// The total follows each line as it is added: 4 x 2.50 is 10.00, and 3 x 1.25 adds 3.75 to make
// 13.75. Neither call gives a unit cost, so the item's own cost is taken.
TEST_F(PurchaseForm, TwoLinesTotal1375OnScreenAndOnFile) {
  insert();
  pickSupplier("V1");
  addLine("BOLT", "4");
  EXPECT_EQ(shown("?PUR:INVOICEAMOUNT"), "10.00");
  addLine("ROPE", "3");
  EXPECT_EQ(shown("?PUR:INVOICEAMOUNT"), "13.75");
  // The list's columns checked here are item, unit cost, description, line total and new price,
  // the last proposed from the item's price.
  EXPECT_EQ(page(1), (Rows{"BOLT", "ROPE"}));
  EXPECT_EQ(page(4), (Rows{"2.500", "1.250"}));
  EXPECT_EQ(page(5), (Rows{"Hex bolt", "Rope"}));
  EXPECT_EQ(page(6), (Rows{"10.00", "3.75"}));
  EXPECT_EQ(page(7), (Rows{"9.950", "3.000"}));
  ui().press("?OK");
  ASSERT_FALSE(ui().hasMessage()) << message();
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(purchases(), (Rows{"1|V1|13.75"}));
  EXPECT_EQ(PUR->INVOICEAMOUNT, 13.75);
  // The supplier's name is copied into the purchase record, not merely shown from the supplier
  // file.
  EXPECT_EQ(onFile(PURCHASE, "PUR:KEYPURCHNUMBER", {"PUR:VNAME"}), (Rows{"Dockside Fixings"}));
  EXPECT_EQ(EntryDate, Date::today());
}

// A line's total is the purchase reports' extension of it, to the cent.
class PurchaseLineTotal
    : public PurchaseForm,
      public ::testing::WithParamInterface<line_amounts_test::PurchaseLineCase> {};

// With a single line the purchase's total must equal that line's total, so one expected value
// serves both checks.
TEST_P(PurchaseLineTotal, IsTheExtensionThePurchaseReportsPrint) {
  const line_amounts_test::PurchaseLineCase& c = GetParam();
  insert();
  pickSupplier("V1");
  addLine("ROPE", c.quantity, c.unitCost);
  EXPECT_EQ(page(6), Rows{c.total});
  EXPECT_EQ(shown("?PUR:INVOICEAMOUNT"), c.total);
}

INSTANTIATE_TEST_SUITE_P(Lines, PurchaseLineTotal,
                         ::testing::ValuesIn(line_amounts_test::kPurchaseLines),
                         line_amounts_test::caseName<line_amounts_test::PurchaseLineCase>);

// Each line's total is rounded to cents before it is added: 3 x 0.333 is 1.00, not 0.999.
TEST_F(PurchaseForm, TheTotalAddsEachLinesTotalRoundedToCents) {
  insert();
  pickSupplier("V1");
  for (int i = 0; i < 3; ++i) addLine("ROPE", "3", "0.333");
  EXPECT_EQ(page(6), (Rows{"1.00", "1.00", "1.00"}));
  ui().press("?OK");
  ASSERT_TRUE(ended);
  // The stored amount is compared and not the text on screen, because an unrounded sum of 2.997
  // would also show as 3.00 with two decimals.
  EXPECT_EQ(PUR->INVOICEAMOUNT, 3.0);
}

// 99999999.99 x 1000 is about a hundred thousand million, far above the limit of 9999999.99. The
// 10.00 of the first line must still be showing after the message is answered.
TEST_F(PurchaseForm, ALineTooLargeForALineTotalIsToldAndTheTotalStaysAsItWas) {
  insert();
  pickSupplier("V1");
  addLine("BOLT", "4");
  ui().press("?INSERT");
  ui().type("?DTP:NUM", "ROPE");
  ui().type("?DTP:QUANTITY", "99999999.99");
  ui().type("?DTP:UNITCOST:2", "1000");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Invoice Total");
  EXPECT_EQ(message(),
            "A line of this purchase comes to more than a line total holds (9999999.99).");
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(ui().top().title(), kForm);
  EXPECT_EQ(shown("?PUR:INVOICEAMOUNT"), "10.00");
}

// Closing the browse without a choice returns to the supplier field with XX still in it, so the
// next Tab opens the browse again. Row 2 is V2, as V1 from SetUp comes before it.
TEST_F(PurchaseForm, ASupplierNotOnFileIsPickedFromTheSupplierBrowse) {
  supplier("V2", "Harbour Timber");
  insert();
  ui().type("?PUR:VNUM", "XX");
  ui().tab();
  ASSERT_EQ(ui().top().title(), "Browse Suppliers");
  ui().press("?CLOSE");
  ASSERT_EQ(ui().top().title(), kForm);
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(ui().focusName(), "?PUR:VNUM");

  ui().tab();
  ASSERT_EQ(ui().top().title(), "Browse Suppliers");
  ui().click("?LIST", 2);
  ui().press("?SELECT");
  ASSERT_EQ(ui().top().title(), kForm);
  EXPECT_EQ(shown("?PUR:VNUM"), "V2");
  EXPECT_EQ(shown("?VEN:VNAME"), "Harbour Timber");
  EXPECT_EQ(PUR->VNAME, "Harbour Timber");
}

// Leaving the field accepted V1, so the form has to look the number up again during OK to notice
// that it has gone. Unlike the line form, which refuses a missing item with a message at that
// stage, this form offers the browse.
TEST_F(PurchaseForm, ASupplierGoneSinceItWasAcceptedIsLookedUpAgainInOksPass) {
  insert();
  pickSupplier("V1");
  {
    QVVENDOR.clear();
    VEN->VNUM = "V1";
    // The record must be read successfully by its key before remove(), which deletes the current
    // record.
    ASSERT_EQ(QVVENDOR.get(QVVENDOR.key("VEN:VNUMNDX")), 0);
    ASSERT_EQ(QVVENDOR.remove(), 0);
  }
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), "Browse Suppliers");
  ui().press("?CLOSE");
  EXPECT_EQ(ui().top().title(), kForm);
  EXPECT_EQ(ui().focusName(), "?PUR:VNUM");
  EXPECT_FALSE(ended);
}

// A new purchase opens with today's date, so the field is emptied and left first, and a fixed
// EntryDate is used to tell the two apart. Completing the purchase works the other way round:
// EntryDate takes the date that was entered.
TEST_F(PurchaseForm, SelectingAClearedDateFillsItWithTheEntryDate) {
  EntryDate = Date::fromYmd(2026, 3, 14).value();
  insert();
  ui().type("?PUR:INVOICEDATE", "");
  ui().tab();
  ui().focus("?PUR:INVOICEDATE");
  EXPECT_EQ(PUR->INVOICEDATE, EntryDate);
  EXPECT_EQ(shown("?PUR:INVOICEDATE"), "03/14/26");
  ui().type("?PUR:INVOICEDATE", "04/01/26");
  ui().tab();
  pickSupplier("V1");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(EntryDate, Date::fromYmd(2026, 4, 1).value());
}

TEST_F(PurchaseForm, AnEmptyLineListOffersOnlyNewItem) {
  insert();
  EXPECT_FALSE(ui().enabled("?CHANGE"));
  EXPECT_FALSE(ui().enabled("?DELETE"));
  ui().rightClick("?LIST", 1);
  std::vector<std::pair<std::string, bool>> items;
  for (const auto& i : ui().popup().items) items.emplace_back(i.text, i.enabled);
  EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{
                       {"&New Item", true}, {"&Change", false}, {"&Delete", false}}));
  // Choices count from 1, so 0 closes the menu with nothing chosen.
  ui().choose(0);
  // With no line to act on, the Delete and Ctrl+Enter keys must leave the form as it is; Insert
  // still opens the line form.
  ui().key("?LIST", rt::KEY_DELETE);
  ui().key("?LIST", rt::KEY_CTRLENTER);
  EXPECT_EQ(ui().top().title(), kForm);
  ui().key("?LIST", rt::KEY_INSERT);
  EXPECT_EQ(ui().top().title(), kLineForm);
}

// A refused deletion takes three answers: the confirmation, the notice naming the file that still
// refers to the purchase, and the question whether to try again. No to the last ends the call as
// cancelled with the purchase intact.
TEST_F(PurchaseForm, APurchaseWithLinesIsNotDeletedUntilItsLinesAre) {
  purchase("5", "V1", "10");
  line("5", "BOLT", "4", "2.50");
  open(RequestDelete, "5");
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_OK);  // delete?
  EXPECT_NE(message().find("cannot be deleted while these references exist"), std::string::npos);
  EXPECT_NE(message().find("DTPurchases"), std::string::npos) << message();
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_NE(message().find("experienced deleting this record"), std::string::npos);
  ui().answer(rt::BUTTON_NO);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(purchases(), (Rows{"5|V1|10"}));

  // The line is then deleted through the form, which brings the total from 10.00 to 0.00 at once,
  // and after that the purchase itself can be deleted.
  open(RequestChange, "5");
  ui().click("?LIST", 1);
  ui().press("?DELETE");
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(shown("?PUR:INVOICEAMOUNT"), "0.00");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(purchases(), (Rows{"5|V1|0"}));
  open(RequestDelete, "5");
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(purchases(), Rows{});
}

// Purchase 6 and its line are there to show that only the lines of the renumbered purchase move
// from 5 to 9.
TEST_F(PurchaseForm, ANewNumberForAStoredPurchaseTakesItsLinesAlong) {
  purchase("5", "V1", "13.75");
  line("5", "BOLT", "4", "2.50");
  line("5", "ROPE", "3", "1.25");
  line("6", "ROPE", "4", "1.25");
  purchase("6", "V1", "5");
  open(RequestChange, "5");
  EXPECT_EQ(shown("?PUR:INVOICEAMOUNT"), "13.75");
  // Nothing is filed under 9 yet, so a list that followed the typed number would turn empty and
  // the total would drop to zero.
  ui().type("?PUR:INVOICENO", "9");
  ui().tab();
  EXPECT_EQ(page(1), (Rows{"BOLT", "ROPE"}));  // still the purchase's lines, still its total
  EXPECT_EQ(shown("?PUR:INVOICEAMOUNT"), "13.75");
  ui().press("?OK");
  ASSERT_FALSE(ui().hasMessage()) << message();
  ASSERT_TRUE(ended);
  EXPECT_EQ(purchases(), (Rows{"6|V1|5", "9|V1|13.75"}));
  EXPECT_EQ(lines(), (Rows{"6|ROPE|4|1.25|0|Y", "9|BOLT|4|2.5|0|Y", "9|ROPE|3|1.25|0|Y"}));
}

// The header stored on opening, "4||0", has to be taken off the file again. With no line entered,
// Cancel does so without asking.
TEST_F(PurchaseForm, CancellingANewPurchaseBeforeAnyLineLeavesPurchasesAsTheyWere) {
  purchase("3", "V1", "4");
  insert();
  EXPECT_EQ(purchases(), (Rows{"3|V1|4", "4||0"}));
  ui().press("?CANCEL");
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(purchases(), (Rows{"3|V1|4"}));
}

// Left without completing, a new purchase goes with the lines filed under its number: the next
// new purchase, numbered the same, starts empty.
TEST_F(PurchaseForm, CancelAfterALineAsksAndNoRemovesTheNewPurchaseWithItsLines) {
  // Purchase 3 and its line must survive the removal, which may touch only what is filed under 4.
  purchase("3", "V1", "4");
  line("3", "ROPE", "1", "4.00");
  insert();
  pickSupplier("V1");
  addLine("BOLT", "2");
  EXPECT_EQ(lines(), (Rows{"3|ROPE|1|4|0|Y", "4|BOLT|2|2.5|9.95|Y"}));
  ui().press("?CANCEL");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Update Cancelled");
  ui().answer(rt::BUTTON_NO);
  ASSERT_TRUE(ended);
  EXPECT_EQ(purchases(), (Rows{"3|V1|4"}));
  EXPECT_EQ(lines(), (Rows{"3|ROPE|1|4|0|Y"}));

  // The highest number is 3 again, so 4 is given out a second time. A line left behind from the
  // first attempt would show up here in the list and in the total.
  insert();
  EXPECT_EQ(PUR->INVOICENO, 4);
  EXPECT_EQ(page(1), Rows{});
  EXPECT_EQ(shown("?PUR:INVOICEAMOUNT"), "0.00");
}

// The lines were filed under 1, the number given on opening, and are moved to 40 when OK completes
// the purchase. The number is typed and OK pressed with no Tab between.
TEST_F(PurchaseForm, ANewPurchasesTypedNumberTakesItsLinesAlongOnCompletion) {
  insert();
  pickSupplier("V1");
  addLine("BOLT", "4");
  addLine("ROPE", "3");
  ui().type("?PUR:INVOICENO", "40");
  ui().press("?OK");
  ASSERT_FALSE(ui().hasMessage()) << message();
  ASSERT_TRUE(ended);
  EXPECT_EQ(purchases(), (Rows{"40|V1|13.75"}));
  EXPECT_EQ(lines(), (Rows{"40|BOLT|4|2.5|9.95|Y", "40|ROPE|3|1.25|3|Y"}));
}

// The duplicate is found when the header is written, and the message names the key. The file still
// holds the header as first stored, "3||0", without the supplier picked since.
TEST_F(PurchaseForm, ANewPurchaseCannotTakeTheNumberOfAnother) {
  purchase("2", "V1", "4");
  insert();
  pickSupplier("V1");
  ui().type("?PUR:INVOICENO", "2");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_NE(message().find("PUR:KeyPurchNumber"), std::string::npos) << message();
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(ui().focusName(), "?PUR:INVOICEDATE");
  EXPECT_FALSE(ended);
  EXPECT_EQ(purchases(), (Rows{"2|V1|4", "3||0"}));
}

// The header stays on file while its lines were changed: the stored total follows them, as
// posting charges the supplier from it.
struct LeftCase {
  const char* name;
  bool closeBox;  // else Cancel
};
class PurchaseLeftWithChangedLines : public PurchaseForm,
                                     public ::testing::WithParamInterface<LeftCase> {};

// The ROPE line is on file once its own form completes, so leaving the purchase does not take it
// back. The stored total must therefore become 10.00 + 3.75 = 13.75 although the update was
// abandoned.
TEST_P(PurchaseLeftWithChangedLines, AStoredPurchaseKeepsATotalEqualToItsLines) {
  purchase("5", "V1", "10");
  line("5", "BOLT", "4", "2.50");
  open(RequestChange, "5");
  addLine("ROPE", "3");
  EXPECT_EQ(shown("?PUR:INVOICEAMOUNT"), "13.75");
  if (GetParam().closeBox) {
    ui().close();
  } else {
    ui().press("?CANCEL");
  }
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_NO);
  ASSERT_TRUE(ended);
  EXPECT_EQ(purchases(), (Rows{"5|V1|13.75"}));
}

INSTANTIATE_TEST_SUITE_P(Closing, PurchaseLeftWithChangedLines,
                         ::testing::Values(LeftCase{"CloseBox", true}, LeftCase{"Cancel", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The close box after a line action leaves a new purchase's header as last written (the line
// form answered completed); its total is its line's.
TEST_F(PurchaseForm, ANewPurchaseLeftByTheCloseBoxKeepsATotalEqualToItsLines) {
  // The expected row "1||3.75" has no supplier because V1 was picked after the header was stored,
  // while the total is brought up to date on leaving. Cancel differs: it removes the purchase and
  // its lines.
  insert();
  pickSupplier("V1");
  addLine("ROPE", "3");
  ui().close();
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_NO);
  ASSERT_TRUE(ended);
  EXPECT_EQ(purchases(), (Rows{"1||3.75"}));
  EXPECT_EQ(lines(), (Rows{"1|ROPE|3|1.25|3|Y"}));
}

// A read of the lines that fails while the form is open names the lines' file once, however
// many reads of the lines follow, and closes the form.
TEST_F(PurchaseForm, ALinesReadThatFailsIsReportedOnceAndTheFormCloses) {
  purchase("5", "V1", "10");
  line("5", "BOLT", "4", "2.50");
  // The lines file is released so that it can be attached to the storage that injects faults. That
  // object is local to the test, so the file has to be given its usual storage back before the
  // test ends.
  release({&DTPURCHASES});
  qv::testing::FaultStorage fault(*dataStorage());
  DTPURCHASES.attach(&fault);
  open(RequestChange, "5");
  ui().press("?INSERT");
  ui().type("?DTP:NUM", "ROPE");
  // The new line is stored; every read of the lines after it fails, as a disk that is gone.
  fault.failAt(1, qv::testing::kFaultRead, qv::testing::FaultStorage::disk(), true);
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Record Retrieval Error");
  EXPECT_NE(message().find("attempting to access a record from the DTPurchases file."),
            std::string::npos)
      << message();
  ui().answer(rt::BUTTON_OK);
  // Further reads of the lines would fail as well, so finding no second message shows that the
  // error is reported once.
  EXPECT_FALSE(ui().hasMessage()) << message();
  EXPECT_TRUE(ended);
  EXPECT_EQ(ui().find(kForm), nullptr);
  fault.failAt(0);
  DTPURCHASES.attach(dataStorage());
}

}  // namespace
