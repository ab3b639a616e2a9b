// The receivables entries by hand: every customer's entries in one browse, the entry form it
// calls to add, change and delete one, the customer looked up as the number is accepted, and the
// browse started from the frame's toolbar.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/dictionary.h"
#include "entry/entry.h"
#include "platform/runtime/events.h"
#include "shell/frame.h"
#include "shell/globals.h"
#include "tests/support/fault_storage.h"
#include "tests/support/posting_support.h"

using namespace qv;
using namespace qv::data;
using qv::entry::VIEWPAYMENTS;
using qv::masters_test::Rows;

namespace {

// Works the receivables browse and its entry form through a simulated user interface, then checks
// the list, the messages and the stored entries. Tests seed customers and entries, open the browse
// with browse(), and reach the form from it by button, key, double click or popup menu. The form
// looks the customer up when a changed number is left and again during OK, and both moments are
// tested with missing and unreadable customers. Storage faults are armed after the opening reads
// they must not disturb.
constexpr const char* kBrowse = "Current Receivable Detail";
constexpr const char* kForm = "CURRENT STATEMENT ENTRY";

// Adds the browse and the row helpers to the posting fixture. The arguments of entry() are
// customer, day, invoice number, charges, credits and an optional type, and the tests rely on the
// day to control the order of a customer's entries.
class ReceivablesEntry : public posting_test::PostingTest {
 protected:
  void browse() {
    start(VIEWPAYMENTS);
    ASSERT_EQ(ui().top().title(), kBrowse);
  }
  // "customer|invoice|comment|charges|credits|type" of every entry, in key order.
  Rows onFile() {
    // The base class has to be named because this method's own name hides the inherited one that
    // takes a file, a key and fields.
    return MastersTest::onFile(RECEIVE, "REC:RECCUSTNOKEY",
                               {"REC:CUSTNUMBER", "REC:INVOICENUMBER", "REC:COMMENT", "REC:CHARGES",
                                "REC:CREDITS", "REC:TYPE"});
  }
  // Pairs each item's text with whether it is enabled, so one comparison covers wording, order and
  // greying. The separator appears as an empty, disabled item.
  std::vector<std::pair<std::string, bool>> popupItems() {
    std::vector<std::pair<std::string, bool>> items;
    for (const auto& i : ui().popup().items) items.emplace_back(i.text, i.enabled);
    return items;
  }
};

// The stored row ends in "|0|50|": a charge of zero, a credit of 50 and an empty type. The list
// shows the same zero charge as a blank.
TEST_F(ReceivablesEntry, APaymentOf50IsACreditWithABlankTypeAndNoCharge) {
  customer("C1", "Harbour Supplies");
  browse();
  ui().press("?INSERT");
  ASSERT_EQ(ui().top().title(), kForm);
  EXPECT_EQ(shown("?ACTIONMESSAGE"), "Record will be Added");
  ui().type("?REC:CUSTNUMBER", "C1");
  ui().tab();
  EXPECT_EQ(ui().top().title(), kForm) << "a customer on file opens no browse";
  EXPECT_EQ(shown("?CUS:COMPANY"), "Harbour Supplies");
  ui().type("?REC:INVOICEDATE", "12/01/26");
  ui().type("?REC:INVOICENUMBER", "CHQ 101");
  ui().type("?REC:COMMENT", "Paid, thank you");
  ui().type("?REC:CREDITS", "50.00");
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), kBrowse);
  EXPECT_EQ(onFile(), (Rows{"C1|CHQ 101|Paid, thank you|0|50|"}));
  EXPECT_EQ(page(5), Rows{"50.00"});
  EXPECT_EQ(page(6), Rows{""}) << "no charge shows blank";
  EXPECT_EQ(page(2), Rows{"12/01/26"});
  // On return from the form the browse highlights the entry just added.
  EXPECT_EQ(highlighted(3), "CHQ 101");
}

// Entries are seeded out of order, so the list has to get its order from the key: customer first,
// then date, then invoice number.
TEST_F(ReceivablesEntry, EveryCustomersEntriesShowInOneListByCustomerDateAndInvoice) {
  customer("C1", "Harbour Supplies");
  customer("C2", "Second Street");
  entry("C2", "5", "7", "20.00", "0");
  entry("C1", "9", "2", "0", "5.00");
  entry("C1", "3", "1001", "106.00", "0", "C");  // as the sales posting charges an invoice
  entry("C1", "9", "10", "1.00", "0");
  browse();
  EXPECT_EQ(page(1), (Rows{"C1", "C1", "C1", "C2"}));
  // The two entries of C1 on day 9 have numbers 10 and 2. As text "10" sorts before "2", so it
  // comes first although it is the larger number.
  EXPECT_EQ(page(3), (Rows{"1001", "10", "2", "7"})) << "invoice numbers in text order";
  // The third entry is a credit, so its charge is blank.
  EXPECT_EQ(page(6), (Rows{"106.00", "1.00", "", "20.00"}));
  EXPECT_EQ(page(7), (Rows{"C", "", "", ""}));
  EXPECT_FALSE(ui().visible("?SELECT")) << "never asked to pick an entry";
}

struct LocatorCase {
  const char* name;
  std::vector<const char*> customers;
  const char* lands;  // the customer of the highlighted entry
};

class Locator : public ReceivablesEntry, public ::testing::WithParamInterface<LocatorCase> {};

// Each customer's later entry is seeded first, so landing on invoice 1 shows that the date decides
// and not the order of entry.
TEST_P(Locator, TypingBFindsTheFirstEntryOfTheFirstCustomerAtOrAfterB) {
  for (const char* c : GetParam().customers) {
    customer(c, "Someone");
    entry(c, "20", "2", "1.00", "0");
    entry(c, "10", "1", "2.00", "0");
  }
  browse();
  ui().typeChar("?LIST", "B");
  EXPECT_EQ(highlighted(1), GetParam().lands);
  EXPECT_EQ(highlighted(3), "1") << "its earliest entry";
}

// In the first case B itself is found before BX. With no customer at B the locator goes on to the
// next one, C1, and in the last case a typed capital B finds b2, so case is ignored.
INSTANTIATE_TEST_SUITE_P(
    Browse, Locator,
    ::testing::Values(LocatorCase{"ACustomerB", {"A7", "B", "BX", "C1"}, "B"},
                      LocatorCase{"NoneAtB", {"A7", "C1", "C2"}, "C1"},
                      LocatorCase{"LowerCaseNumbers", {"a7", "b2", "c1"}, "b2"}),
    [](const ::testing::TestParamInfo<LocatorCase>& info) { return std::string(info.param.name); });

// Change and Delete depend on there being an entry, while Select stays grey in both states because
// the browse was not opened for picking.
TEST_F(ReceivablesEntry, ThePopupGreysSelectAndWithNoEntriesChangeAndDelete) {
  using Items = std::vector<std::pair<std::string, bool>>;
  browse();
  ui().rightClick("?LIST", 1);
  EXPECT_EQ(popupItems(), (Items{{"&Insert", true},
                                 {"&Change", false},
                                 {"&Delete", false},
                                 {"", false},
                                 {"&Select", false}}));
  ui().choose(0);
  ui().press("?CLOSE");
  ASSERT_TRUE(ended);

  // The first browse left the flag set, so it is cleared before the second one starts.
  ended = false;
  customer("C1", "Harbour Supplies");
  entry("C1", "1", "1", "1.00", "0");
  browse();
  ui().rightClick("?LIST", 1);
  EXPECT_EQ(popupItems(), (Items{{"&Insert", true},
                                 {"&Change", true},
                                 {"&Delete", true},
                                 {"", false},
                                 {"&Select", false}}));
  ui().choose(2);  // Change
  EXPECT_EQ(ui().top().title(), kForm);
}

// The list is checked after each action as well as the file, so the browse must reread its page
// when the form completes and when a delete is confirmed.
TEST_F(ReceivablesEntry, AnEntryIsChangedByDoubleClickAndDeletedByTheDeleteKey) {
  customer("C1", "Harbour Supplies");
  entry("C1", "1", "1", "12.00", "0");
  entry("C1", "2", "2", "3.00", "0");
  browse();
  ui().doubleClick("?LIST", 1);
  ASSERT_EQ(ui().top().title(), kForm);
  EXPECT_EQ(shown("?CUS:COMPANY"), "Harbour Supplies");
  EXPECT_EQ(shown("?ACTIONMESSAGE"), "Record will be Changed");
  ui().type("?REC:CHARGES", "15.00");
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), kBrowse);
  EXPECT_EQ(page(6), (Rows{"15.00", "3.00"}));

  ui().click("?LIST", 2);
  ui().key("?LIST", rt::KEY_DELETE);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Confirm Delete");
  ui().answer(rt::BUTTON_OK);
  // The remaining row has the new charge of 15 and the credit it was seeded with; the empty field
  // between is the comment.
  EXPECT_EQ(onFile(), (Rows{"C1|1||15|0|"}));
  EXPECT_EQ(page(6), (Rows{"15.00"}));
}

TEST_F(ReceivablesEntry, ANumberNotOnFileOpensTheCustomerBrowseToPickFrom) {
  customer("C1", "Harbour Supplies");
  customer("C2", "Second Street");
  browse();
  ui().press("?INSERT");
  ui().type("?REC:CUSTNUMBER", "XX");
  ui().tab();
  ASSERT_EQ(ui().top().title(), "Browse Customers");
  ui().press("?CLOSE");
  ASSERT_EQ(ui().top().title(), kForm);
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(ui().focusName(), "?REC:CUSTNUMBER") << "nothing picked: back to the number";

  // The number has to match a customer exactly: C is only the start of C1 and C2, so the browse
  // opens. Row 2 is C2, whose number and company then appear on the form.
  ui().type("?REC:CUSTNUMBER", "C");
  ui().tab();
  ASSERT_EQ(ui().top().title(), "Browse Customers");
  ui().click("?LIST", 2);
  ui().press("?SELECT");
  ASSERT_EQ(ui().top().title(), kForm);
  EXPECT_EQ(shown("?REC:CUSTNUMBER"), "C2");
  EXPECT_EQ(shown("?CUS:COMPANY"), "Second Street");
  ui().type("?REC:CHARGES", "9.99");
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), kBrowse);
  EXPECT_EQ(onFile(), (Rows{"C2|||9.99|0|"}));
}

// Entering the number field and leaving it unchanged looks nothing up; OK's pass does.
TEST_F(ReceivablesEntry, OksPassLooksUpANumberThatTheUserOnlyPassedThrough) {
  // The entry belongs to GONE, which has no customer record, so the company is blank when the form
  // opens.
  customer("C1", "Harbour Supplies");
  entry("GONE", "1", "1", "4.00", "0");
  browse();
  ui().press("?CHANGE");
  ASSERT_EQ(ui().top().title(), kForm);
  EXPECT_EQ(shown("?CUS:COMPANY"), "");
  // The field is entered and left without typing, and the form stays on top with no browse opened.
  ui().focus("?REC:CUSTNUMBER");
  ui().tab();
  EXPECT_EQ(ui().top().title(), kForm);
  ui().type("?REC:COMMENT", "Moved");
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), "Browse Customers");
  ui().press("?CLOSE");
  ASSERT_EQ(ui().top().title(), kForm);
  // Closing the browse without a choice must also end OK's validation pass, so that the user is
  // back in ordinary entry at the number.
  EXPECT_FALSE(ui().top().validating());
  EXPECT_EQ(ui().focusName(), "?REC:CUSTNUMBER");
  // The comment typed above is absent from the stored row, which shows that the refusal came
  // before the write.
  EXPECT_EQ(onFile(), (Rows{"GONE|1||4|0|"})) << "nothing written";
}

// A customer that cannot be read after the look-up is refused as one that is not on file, when
// the number is left and in OK's pass alike.
class UnreadableCustomer : public ReceivablesEntry, public ::testing::WithParamInterface<bool> {};

// The same refusal is reached by two routes. In the OK route the number is left normally first,
// with the reads working, and the fault is armed just before OK is pressed; in the other it is
// armed before the Tab that leaves the number.
TEST_P(UnreadableCustomer, IsRefusedWithMessage11AndNothingIsWritten) {
  const bool inPass = GetParam();
  customer("C1", "Harbour Supplies");
  // The customer file is released and attached to the faulty storage before the browse opens, so
  // the form's later reads go through it.
  release({&CUSTOMER});
  qv::testing::FaultStorage fault(*dataStorage());
  CUSTOMER.attach(&fault);
  browse();
  ui().press("?INSERT");
  ASSERT_EQ(ui().top().title(), kForm);
  ui().type("?REC:CUSTNUMBER", "C1");
  if (inPass) {
    ui().tab();
    EXPECT_EQ(shown("?CUS:COMPANY"), "Harbour Supplies");
    // The pass reads the customer once to look it up and once to see it is there.
    fault.failAt(2, qv::testing::kFaultRead, qv::testing::FaultStorage::disk(), true);
    ui().press("?OK");
  } else {
    // Found by the look-up, then neither shown nor found again.
    fault.failAt(2, qv::testing::kFaultRead, qv::testing::FaultStorage::disk(), true);
    ui().tab();
  }
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Field Contents Error");
  EXPECT_EQ(ui().message().text,
            "The value for REC:CustNumber must be found in the Customer file.");
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(ui().top().title(), kForm);
  EXPECT_EQ(ui().focusName(), "?REC:CUSTNUMBER");
  EXPECT_FALSE(ui().top().validating());
  // The fault is switched off before the form is left. The entry was begun, so Cancel asks, and No
  // abandons it.
  fault.failAt(0);
  ui().press("?CANCEL");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Update Cancelled");
  ui().answer(rt::BUTTON_NO);
  ui().press("?CLOSE");
  ASSERT_TRUE(ended);
  // The faulty storage is local to this test, so the customer file is given its usual storage back
  // before the test ends.
  CUSTOMER.attach(dataStorage());
  EXPECT_EQ(onFile(), Rows{});
}

// The parameter is true for the OK route, and each case is named after its route.
INSTANTIATE_TEST_SUITE_P(Form, UnreadableCustomer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "InOksPass" : "OnLeavingTheNumber");
                         });

// The browse is opened before the reads are made to fail, so its first page loads. Ctrl+End then
// calls for a fresh read through the customer key, which fails, and answering the message closes
// the browse.
TEST_F(ReceivablesEntry, APageThatCannotBeReadNamesTheReceiveFileAndTheBrowseCloses) {
  customer("C1", "Harbour Supplies");
  for (int i = 1; i <= 3; ++i) entry("C1", std::to_string(i).c_str(), "1", "1.00", "0");
  browse();
  ASSERT_TRUE(s.failReadsOf("RECEIVE", "REC:RECCUSTNOKEY"));
  ui().key("?LIST", rt::KEY_CTRLEND);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_NE(ui().message().text.find("attempting to access a record from the Receive file."),
            std::string::npos)
      << ui().message().text;
  ui().answer(rt::BUTTON_OK);
  EXPECT_TRUE(ended);
}

// The control's name speaks of locations, so its text is checked to make sure that this is the
// receivables button.
TEST_F(ReceivablesEntry, TheAcctsRecToolbarButtonStartsTheBrowse) {
  start(MAIN);
  rt::Window* frame = ui().find("MAIN$APPFRAME");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->control("?LOCATIONSBUTTON").text, "Accts Rec");
  EXPECT_TRUE(ui().enabled("?LOCATIONSBUTTON"));
  ui().press("?LOCATIONSBUTTON");
  ASSERT_NE(ui().find(kBrowse), nullptr);
  // The browse and the frame are open together, so the window meant is activated before its
  // control is pressed. The browse is closed first and the frame after it.
  ui().activate(*ui().find(kBrowse));
  ui().press("?CLOSE");
  EXPECT_EQ(ui().find(kBrowse), nullptr);
  ui().activate(*frame);
  ui().close();
  ui().run();
}

}  // namespace
