// The customer form: its window, the account flag, the balance forward added to the current
// receivable, the telephone list with MCUSTNO carrying the number both ways, a changed number,
// duplicates, a read error in the list and the close box.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "masters/masters.h"
#include "platform/runtime/events.h"
#include "shell/globals.h"
#include "tests/support/masters_support.h"

using namespace qv;
using namespace qv::masters_test;
using data::CUS;
using data::CUSTOMER;
using data::PHO;
using data::PHONES;
using masters::UPDATECUSTOMER;

namespace {

// Runs the customer form for insert, change and delete requests and checks three places: the text
// on the window, the record CUS while the form is open, and the files once it has closed. The
// record matters for the receivable, which the form changes as soon as a balance is entered and
// stores only on OK. The form and its telephone form work one above the other, so tests check the
// title on top before they use a control both have, such as ?OK.
constexpr const char* kForm = "Customer Update";
constexpr const char* kPhoneForm = "Update Records...";

// Helpers that fill the customer and telephone files, open the form for a change or an insert, and
// read both files back as rows joined with "|".
class CustomerForm : public MastersTest {
 protected:
  void SetUp() override { use({&CUSTOMER, &PHONES}); }
  // currrec is the current receivable and day30 the balance forward; both are zero unless a test
  // is about them. The account flag is set to Y, as the form itself does for a new customer.
  void customer(const char* number, const char* name, const char* currrec = "0",
                const char* day30 = "0") {
    put(CUSTOMER, {{"CUS:CUSTNUMBER", number},
                   {"CUS:COMPANY", name},
                   {"CUS:CURRREC", currrec},
                   {"CUS:DAY30", day30},
                   {"CUS:AREC", "Y"}});
  }
  void phone(const char* owner, const char* number, const char* what) {
    put(PHONES, {{"PHO:CUSTNUMBER", owner},
                 {"PHO:AREA", "555"},
                 {"PHO:PHONE", number},
                 {"PHO:DESCRIPTION", what}});
  }
  // The form changes the customer it finds in the record, so that customer is read by number
  // first. A second call in the same test begins a new run of the form with what the file then
  // holds.
  void change(const char* number) {
    readWatched(CUSTOMER, "CUS:KEYCUSTNUMBER", {{"CUS:CUSTNUMBER", number}});
    call(UPDATECUSTOMER, RequestChange);
    ASSERT_EQ(ui().top().title(), kForm);
  }
  // The record is cleared first so that a new customer does not start with the fields of the one
  // read or saved before.
  void insert() {
    CUSTOMER.clear();
    call(UPDATECUSTOMER, RequestInsert);
    ASSERT_EQ(ui().top().title(), kForm);
  }
  Rows phones() {
    return onFile(PHONES, "PHO:KEYCUSTNUMBER", {"PHO:CUSTNUMBER", "PHO:PHONE", "PHO:DESCRIPTION"});
  }
  // The balance forward comes before the receivable in a row: "C1|Acme|-20|230|Y" is a balance of
  // -20 and a receivable of 230.
  Rows customers() {
    return onFile(CUSTOMER, "CUS:KEYCUSTNUMBER",
                  {"CUS:CUSTNUMBER", "CUS:COMPANY", "CUS:DAY30", "CUS:CURRREC", "CUS:AREC"});
  }
};

TEST_F(CustomerForm, TheWindowShowsItsFieldsInOrderWithTheirPicturesLabelsAndStatusTexts) {
  insert();
  rt::Window& w = ui().top();
  EXPECT_EQ(w.desc().name, "UPDATECUSTOMER$FORMWINDOW");
  // A null label means that no prompt is checked for the control. An empty picture is what the
  // list and the buttons are expected to have.
  struct Expected {
    const char* name;
    rt::ControlKind kind;
    const char* picture;
    const char* label;  // the prompt just before it
    const char* msg;
  };
  using K = rt::ControlKind;
  const Expected expected[] = {
      {"?CUS:CUSTNUMBER", K::Entry, "s7", "&Cust-No", ""},
      {"?CUS:COMPANY", K::Entry, "s30", "&Name:", ""},
      {"?CUS:ADDRESS", K::Entry, "s30", "&Address", ""},
      {"?CUS:ADDRESS2", K::Entry, "s30", "&Address:", ""},
      {"?CUS:DEDUCT", K::Entry, "n-6.4", "Discount Rate:", ""},
      {"?CUS:CITYSTZIP", K::Entry, "s30", "&City-St-Zip", ""},
      {"?CUS:DEDUCTDESC", K::Entry, "s12", "Desc:", ""},
      {"?CUS:TAX1", K::Entry, "n-6.4", "Tax Rate 1:", ""},
      {"?CUS:TAX2", K::Entry, "n-6.4", "Tax Rate 2:", ""},
      {"?CUS:TAX3", K::Entry, "n-6.4", "Tax Rate 3:", ""},
      {"?CUS:TAX1DESC", K::Entry, "s15", "Descs:", ""},
      {"?CUS:TAX2DESC", K::Entry, "s15", "Desc", ""},
      {"?CUS:TAX3DESC", K::Entry, "s15", "Desc", ""},
      {"?CUS:PDTAX1", K::Entry, "n-11.2", "Tax Sales", "Period Tax 1"},
      {"?CUS:PDTAX2", K::Entry, "n-11.2", "Tax Sales", "Pd Tax2"},
      {"?CUS:PDTAX3", K::Entry, "n-11.2", "Tax Sales", ""},
      {"?CUS:PDSALES", K::Entry, "n-11.2", "Period Sales:", "Period Sales"},
      {"?CUS:TOTALSALES", K::Entry, "n-11.2", "Sales To Date:", ""},
      {"?LIST", K::List, "", nullptr, "Browsing Records"},
      {"?CUS:AREC", K::Entry, "s1", "Account Rec?  Y/N", ""},
      {"?CUS:DAY30", K::Entry, "n-11.2", "Balance Forward:", ""},
      {"?OK", K::Button, "", nullptr, ""},
      {"?CANCEL", K::Button, "", nullptr, ""},
      {"?INSERT", K::Button, "", nullptr, ""},
      {"?CHANGE", K::Button, "", nullptr, ""},
      {"?DELETE", K::Button, "", nullptr, ""},
      {"?ACTIONMESSAGE", K::Display, "S40", nullptr, ""},
  };
  std::vector<std::string> order;
  // Prompts are left out of the order here; the loop below finds each one through the field it
  // belongs to.
  for (const rt::Control& c : w.controls()) {
    if (c.desc.kind != K::Prompt) order.push_back(c.desc.name);
  }
  std::vector<std::string> wanted;
  for (const Expected& e : expected) wanted.push_back(e.name);
  EXPECT_EQ(order, wanted);
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    const rt::Control& c = w.control(e.name);
    EXPECT_EQ(c.desc.kind, e.kind);
    EXPECT_EQ(c.desc.picture, e.picture);
    EXPECT_EQ(c.desc.msg, e.msg);
    if (e.label) {
      // A prompt is looked up by number, one less than its field's, so a control put between the
      // two would fail this check.
      const rt::Control& p = w.control(c.feq - 1);
      EXPECT_EQ(p.desc.kind, K::Prompt);
      EXPECT_EQ(p.text, e.label);
    }
  }
  EXPECT_EQ(w.control("?LIST").desc.text,
            "32L|M~Cust-No~@s7@20L~Area~@P(###)P@40L|M~Phone~@P###-####P@40L|M~Description~@s20@");
  for (auto [button, text] :
       {std::pair{"?OK", "OK"}, std::pair{"?CANCEL", "Cancel"}, std::pair{"?INSERT", "&Insert"},
        std::pair{"?CHANGE", "&Change"}, std::pair{"?DELETE", "&Delete"}}) {
    EXPECT_EQ(ui().text(button), text);
  }
  EXPECT_EQ(ui().text("?ACTIONMESSAGE"), "Record will be Added");
  EXPECT_EQ(ui().focusName(), "?CUS:CUSTNUMBER");
  // The text in msg reaches the status line only when its control has the focus, so two controls
  // are visited to see it there.
  ui().focus("?CUS:PDSALES");
  EXPECT_EQ(ui().status(), "Period Sales");
  ui().focus("?LIST");
  EXPECT_EQ(ui().status(), "Browsing Records");
}

// The account flag: "Y" for a new customer before anything is typed; blank once the number is
// accepted means "N" (the user's own choice otherwise stays).
TEST_F(CustomerForm, ANewCustomerBuysOnAccountUntilTheFlagIsClearedAndTheNumberAccepted) {
  struct Case {
    const char* typedFlag;  // typed into the flag before the number; nullptr: left alone
    bool numberByHand;      // the number accepted by leaving it (else only by OK's pass)
    const char* stored;
  };
  // Left alone the flag stays Y; cleared it becomes N, whether the number is accepted by hand or
  // by OK; a typed n is stored in lower case as it is.
  const Case cases[] = {
      {nullptr, true, "Y"}, {"", true, "N"}, {"", false, "N"}, {"n", true, "n"}, {"Y", false, "Y"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    insert();
    EXPECT_EQ(ui().text("?CUS:AREC"), "Y");
    const std::string number = "C" + std::to_string(++n);
    // Here the number goes in while the flag still reads Y, so a flag cleared afterwards can
    // become N only when OK goes over the fields again.
    if (!c.numberByHand) ui().type("?CUS:CUSTNUMBER", number);
    if (c.typedFlag) {
      ui().type("?CUS:AREC", c.typedFlag);
      ui().tab();
    }
    if (c.numberByHand) {
      ui().type("?CUS:CUSTNUMBER", number);
      ui().tab();
      // The flag has already changed on the window, before OK is pressed.
      EXPECT_EQ(ui().text("?CUS:AREC"), c.stored);
    }
    ui().press("?OK");
    ASSERT_TRUE(ended);
    EXPECT_EQ(response, ResponseCompleted);
    // The numbers rise from C1 to C5, so the customer just added is the last row. Its company is
    // empty and both amounts are 0, hence "||0|0|".
    EXPECT_EQ(customers().back(), number + "||0|0|" + c.stored);
  }
}

// Each time the balance forward is entered it is added to the current receivable; OK's pass
// over the fields does not add it again, and neither does a later save of the customer.
TEST_F(CustomerForm, TheBalanceForwardIsAddedToTheReceivableEachTimeItIsEntered) {
  customer("C1", "Acme", "50");
  change("C1");
  ui().type("?CUS:DAY30", "100");
  ui().tab();
  // Read from the record, not the file: the sum is made when the field is left, and nothing has
  // been saved yet.
  EXPECT_EQ(CUS->CURRREC.toString(), "150.00");
  // Typing the amount again counts as an entry even though its value has not changed, so 150
  // becomes 250.
  ui().type("?CUS:DAY30", "100.00");  // the same amount entered again
  ui().tab();
  EXPECT_EQ(CUS->CURRREC.toString(), "250.00");
  ui().type("?CUS:DAY30", "-20");  // by hand, a credit
  // The field has not been left yet, so pressing OK enters the -20: 250 becomes 230. Were it added
  // once more during the save, 210 would be stored.
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(customers(), (Rows{"C1|Acme|-20|230|Y"}));

  // A later change of another field leaves the receivable as it is.
  change("C1");
  // The stored balance of -20 is in the form again, but it was not entered in this run, so the
  // receivable has to stay at 230.
  ui().type("?CUS:COMPANY", "Acme Trading");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(customers(), (Rows{"C1|Acme Trading|-20|230|Y"}));
}

// Closing with the amount still in the field and answering Yes saves it through OK: it is
// entered first, so it is added like any other entry of it.
TEST_F(CustomerForm, ABalanceForwardStillBeingTypedWhenTheFormIsClosedIsAddedOnSaving) {
  struct Way {
    const char* how;
    const char* number;
    std::function<void()> closeForm;
  };
  // Each way of closing gets a customer of its own, so both start from a receivable of 50 and a
  // sum from the first round cannot hide in the second.
  const Way ways[] = {
      {"close box", "C1", [this] { ui().close(); }},
      {"Esc", "C2", [this] { ui().key("?CUS:DAY30", rt::KEY_ESC); }},
  };
  Rows expected;
  for (const Way& w : ways) {
    SCOPED_TRACE(w.how);
    customer(w.number, "Acme", "50");
    change(w.number);
    // The field is not left here, so at the moment of closing the amount is typed but not yet
    // entered.
    ui().type("?CUS:DAY30", "100");
    w.closeForm();
    ASSERT_TRUE(ui().hasMessage());
    EXPECT_EQ(ui().message().caption, "Update Cancelled");
    // Yes goes on to save, and the typed 100 is added once: 50 + 100 = 150.
    ui().answer(rt::BUTTON_YES);
    ASSERT_TRUE(ended);
    EXPECT_EQ(response, ResponseCompleted);
    expected.push_back(std::string(w.number) + "|Acme|100|150|Y");
    EXPECT_EQ(customers(), expected);
  }
}

// Each event of the telephone list redisplays the form; a field the user is typing in keeps
// its text, so scrolling the list with the wheel loses nothing.
TEST_F(CustomerForm, WhatIsBeingTypedSurvivesTheTelephoneListScrolling) {
  customer("C1", "Acme");
  change("C1");
  ui().type("?CUS:COMPANY", "Acme Trading");
  ui().wheel("?LIST", 1);
  // Only the first 12 characters, the length of "Acme Trading", are compared, so spaces after the
  // text do not matter.
  EXPECT_EQ(ui().text("?CUS:COMPANY").substr(0, 12), "Acme Trading");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(customers(), (Rows{"C1|Acme Trading|0|0|Y"}));
}

TEST_F(CustomerForm, ABalanceTheReceivableCannotHoldIsRefusedAndTheFieldGoesBack) {
  // The receivable starts 49.99 below the most it can hold, and the balance is 7 so that the value
  // the field goes back to is not simply zero.
  customer("C1", "Acme", "9999950", "7");
  change("C1");
  ui().type("?CUS:DAY30", "100");
  ui().tab();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Balance Forward");
  EXPECT_EQ(ui().message().text,
            "A balance forward of 100.00 cannot be added: the current receivable would be "
            "10000050.00, and it holds at most 9999999.99.");
  ui().answer(rt::BUTTON_OK);
  // The field shows the balance it had before the entry, and the receivable checked below has not
  // moved: a refused amount leaves no trace in either.
  EXPECT_EQ(ui().text("?CUS:DAY30"), "       7.00");
  EXPECT_EQ(ui().focusName(), "?CUS:DAY30");
  EXPECT_EQ(CUS->CURRREC.toString(), "9999950.00");
  // The largest amount that still fits: 9999950.00 + 49.99 is exactly 9999999.99, so the limit
  // itself is accepted.
  ui().type("?CUS:DAY30", "49.99");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(customers(), (Rows{"C1|Acme|49.99|9999999.99|Y"}));
}

// MCUSTNO may still hold the number of a customer edited before; the list's first new selection
// comes before the number field's first selected event and copies MCUSTNO into the number.
TEST_F(CustomerForm, TheNumberIsNeverOverwrittenByANumberEditedBefore) {
  customer("C1", "Acme");
  customer("C2", "Best");
  phone("C1", "1111111", "Shop");
  // The leftover number of another customer on file, a blank one, and one that no customer has.
  for (const char* stale : {"C2", "", "C9"}) {
    SCOPED_TRACE(stale);
    // Set before the form opens, as an earlier run would have left it.
    MCUSTNO = stale;
    change("C1");
    EXPECT_EQ(ui().text("?CUS:CUSTNUMBER"), "C1");
    EXPECT_EQ(page(4), (Rows{"Shop"}));
    // The form has put its own number into MCUSTNO in place of the leftover one, so the telephone
    // list and form work with C1.
    EXPECT_EQ(MCUSTNO, "C1");
    ui().type("?CUS:COMPANY", "Acme Ltd");
    ui().press("?OK");
    ASSERT_TRUE(ended);
    EXPECT_EQ(response, ResponseCompleted);
    // If the leftover number had been saved, C1 would be missing here, and its telephone below
    // would have moved with it.
    EXPECT_EQ(onFile(CUSTOMER, "CUS:KEYCUSTNUMBER", {"CUS:CUSTNUMBER"}), (Rows{"C1", "C2"}));
    EXPECT_EQ(phones(), (Rows{"C1|1111111|Shop"}));
  }
}

TEST_F(CustomerForm, ANumberAddedBeforeTheCustomerHasANumberIsStoredUnderABlankNumber) {
  insert();
  // The telephone form opens although no number has been typed, and it shows the blank owner it
  // was given.
  ui().press("?INSERT");
  ASSERT_EQ(ui().top().title(), kPhoneForm);
  EXPECT_EQ(ui().text("?MCUSTNO"), "");
  ui().type("?PHO:PHONE", "5551234");
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), kForm);
  // The list shows the number with the dash of its picture; the file holds the bare digits.
  EXPECT_EQ(page(3), (Rows{"555-1234"}));
  EXPECT_EQ(phones(), (Rows{"|5551234|"}));
}

TEST_F(CustomerForm, ANumberAddedToACustomerGoesUnderItsNumber) {
  customer("C1", "Acme");
  phone("C1", "1111111", "Shop");
  // The same kind of record for another customer: it must neither appear in the list nor change.
  phone("C2", "2222222", "Other");
  change("C1");
  ui().press("?INSERT");
  ASSERT_EQ(ui().top().title(), kPhoneForm);
  EXPECT_EQ(ui().text("?MCUSTNO"), "C1");
  ui().type("?PHO:AREA", "402");
  ui().type("?PHO:PHONE", "1119999");
  ui().type("?PHO:DESCRIPTION", "Mobile");
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), kForm);
  EXPECT_EQ(page(4), (Rows{"Shop", "Mobile"}));
  // Back in the customer form, the telephone record and the customer's number field both still
  // hold C1.
  EXPECT_EQ(PHO->CUSTNUMBER, "C1");
  EXPECT_EQ(ui().text("?CUS:CUSTNUMBER"), "C1");

  // The phone form's answer is the customer form's: an unchanged customer closes unasked.
  ui().close();
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(phones(), (Rows{"C1|1111111|Shop", "C1|1119999|Mobile", "C2|2222222|Other"}));
}

// A telephone number saved from the list does not stand for the customer's own edits: the close
// box asks about them.
TEST_F(CustomerForm, EditsToTheCustomerAreNotDroppedUnaskedAfterATelephoneWasSaved) {
  customer("C1", "Acme");
  // No comes first, so the customer is still Acme when the second round begins; after Yes the name
  // Kept is on file.
  for (int answer : {rt::BUTTON_NO, rt::BUTTON_YES}) {
    SCOPED_TRACE(answer);
    change("C1");
    ui().type("?CUS:COMPANY", answer == rt::BUTTON_YES ? "Kept" : "Dropped");
    ui().press("?INSERT");
    ui().type("?PHO:PHONE", "1234567");
    ui().press("?OK");
    ASSERT_EQ(ui().top().title(), kForm);
    ui().close();
    ASSERT_TRUE(ui().hasMessage());
    EXPECT_EQ(ui().message().caption, "Update Cancelled");
    ui().answer(answer);
    ASSERT_TRUE(ended);
    // The response is the same after No, when the edits to the customer are dropped: the telephone
    // was saved in either case.
    EXPECT_EQ(response, ResponseCompleted);
  }
  EXPECT_EQ(customers(), (Rows{"C1|Kept|0|0|Y"}));
  // Both telephones are there, also the one added in the round whose customer edits were dropped.
  // Two rows with the same owner and number are accepted.
  EXPECT_EQ(phones(), (Rows{"C1|1234567|", "C1|1234567|"}));
}

TEST_F(CustomerForm, AnotherNumberShowsItsTelephonesAtTheNextRefreshAndSavingMovesTheOld) {
  customer("C1", "Acme");
  customer("C2", "Best");
  phone("C1", "1111111", "Shop");
  phone("C1", "1112222", "Fax");
  // C3 has a telephone but no customer record, so the number is free to take and its telephone
  // shows when the list has moved on.
  phone("C3", "3333333", "Waiting");
  change("C1");
  EXPECT_EQ(page(4), (Rows{"Shop", "Fax"}));
  ui().type("?CUS:CUSTNUMBER", "c3");
  ui().tab();
  // Leaving the number field copies the new number to MCUSTNO at once, while the list keeps its
  // old rows until it is refreshed.
  EXPECT_EQ(MCUSTNO, "c3");
  EXPECT_EQ(page(4), (Rows{"Shop", "Fax"}));  // no refresh yet
  ui().click("?LIST", 2);                     // a new selection refreshes the window
  // Typed as c3, the number still finds the telephone stored under C3: upper and lower case are
  // not told apart.
  EXPECT_EQ(page(4), (Rows{"Waiting"}));
  EXPECT_EQ(ui().text("?CUS:CUSTNUMBER"), "c3");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(onFile(CUSTOMER, "CUS:KEYCUSTNUMBER", {"CUS:CUSTNUMBER"}), (Rows{"C2", "c3"}));
  // The two telephones of C1 are rewritten with the number as typed, c3. The third was already
  // filed under C3 and keeps its capital.
  EXPECT_EQ(phones(), (Rows{"c3|1111111|Shop", "c3|1112222|Fax", "C3|3333333|Waiting"}));

  // And back again in a second run of the form.
  change("c3");
  // In this run the old number is c3, and the telephone stored under C3 matches it too, so all
  // three move to C1.
  ui().type("?CUS:CUSTNUMBER", "C1");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(phones(), (Rows{"C1|1111111|Shop", "C1|1112222|Fax", "C1|3333333|Waiting"}));
}

TEST_F(CustomerForm, WithoutTelephonesOnlyInsertIsOffered) {
  customer("C1", "Acme");
  phone("C2", "2222222", "Other");
  change("C1");
  EXPECT_EQ(page(1), Rows{});
  EXPECT_TRUE(ui().enabled("?INSERT"));
  EXPECT_FALSE(ui().enabled("?CHANGE"));
  EXPECT_FALSE(ui().enabled("?DELETE"));
  ui().rightClick("?LIST", 1);
  ASSERT_TRUE(ui().hasPopup());
  EXPECT_EQ(ui().popup().items.size(), 3u);
  // The menu opens on a list without rows, so Insert can be reached this way for a customer's
  // first telephone.
  EXPECT_EQ(ui().top().control("?LIST").source->rows(), 0);
  std::vector<std::pair<std::string, bool>> items;
  for (const auto& i : ui().popup().items) items.emplace_back(i.text, i.enabled);
  EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{
                       {"&Insert", true}, {"&Change", false}, {"&Delete", false}}));
  // Items count from 1: this is Insert, the only one enabled.
  ui().choose(1);
  EXPECT_EQ(ui().top().title(), kPhoneForm);
  ui().press("?CANCEL");

  // The key takes a different way from the disabled button, so it is tried as well: it must open
  // neither a window nor a question.
  ui().key("?LIST", rt::KEY_DELETE);  // nothing to delete
  EXPECT_EQ(ui().top().title(), kForm);
  EXPECT_FALSE(ui().hasMessage());
}

TEST_F(CustomerForm, TelephonesAreChangedAndDeletedFromTheList) {
  customer("C1", "Acme");
  phone("C1", "1111111", "Shop");
  phone("C1", "1112222", "Fax");
  change("C1");
  // The right click selects the row it falls on, so Change opens Fax and not the first telephone.
  ui().rightClick("?LIST", 2);
  ASSERT_TRUE(ui().hasPopup());
  std::vector<std::string> items;
  for (const auto& i : ui().popup().items) items.push_back(i.text);
  EXPECT_EQ(items, (std::vector<std::string>{"&Insert", "&Change", "&Delete"}));
  ui().choose(2);
  ASSERT_EQ(ui().top().title(), kPhoneForm);
  EXPECT_EQ(ui().text("?PHO:DESCRIPTION"), "Fax");
  ui().type("?PHO:DESCRIPTION", "Fax line");
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), kForm);
  EXPECT_EQ(page(4), (Rows{"Shop", "Fax line"}));

  // Moves the selection back to Shop; the row changed before, Fax line, is the one that has to
  // remain.
  ui().click("?LIST", 1);
  ui().press("?DELETE");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Confirm Delete");
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(page(4), (Rows{"Fax line"}));
  EXPECT_EQ(phones(), (Rows{"C1|1112222|Fax line"}));
  // The file was checked before this: changes to telephones are written when they are made and do
  // not wait for the customer form's OK.
  ui().press("?CANCEL");
  ASSERT_TRUE(ended);
}

TEST_F(CustomerForm, AnExistingNumberIsRefusedAndTheFormStaysOpen) {
  customer("C1", "Acme");
  insert();
  // The key does not tell c1 from C1, so this is refused as a duplicate.
  ui().type("?CUS:CUSTNUMBER", "c1");
  ui().type("?CUS:COMPANY", "Copy");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Duplicate Key Error");
  EXPECT_EQ(ui().message().text,
            "Adding this record creates a duplicate entry for the key:CUS:KeyCustNumber");
  ui().answer(rt::BUTTON_OK);
  EXPECT_FALSE(ended);
  EXPECT_EQ(ui().focusName(), "?CUS:CUSTNUMBER");
  // The refused record stays in the form as typed, so the user has only to correct the number.
  EXPECT_EQ(ui().text("?CUS:COMPANY"), "Copy");
  EXPECT_EQ(customers(), (Rows{"C1|Acme|0|0|Y"}));
}

TEST_F(CustomerForm, AReadErrorInTheTelephoneListNamesPhonesAndClosesTheFormAfterItsCheck) {
  customer("C1", "Acme");
  // Six numbers, so that going to the end of the list still has something to read after the form
  // has opened.
  for (const char* p : {"1111111", "1112222", "1113333", "1114444", "1115555", "1116666"}) {
    phone("C1", p, "");
  }
  for (bool edited : {false, true}) {
    SCOPED_TRACE(edited);
    change("C1");
    if (edited) ui().type("?CUS:COMPANY", "Acme Ltd");
    // Set anew in each round and only after the form is open, so that the list has filled normally
    // and the failure meets the jump to its end.
    ASSERT_TRUE(s.failReadsOf("PHONES", "PHO:KEYCUSTNUMBER"));
    ui().key("?LIST", rt::KEY_CTRLEND);
    ASSERT_TRUE(ui().hasMessage());
    EXPECT_EQ(ui().message().caption, "Record Retrieval Error");
    EXPECT_NE(ui().message().text.find("access a record from the Phones file."), std::string::npos);
    ui().answer(rt::BUTTON_OK);
    // After the read error the form closes as by its close box: edits bring up the question first,
    // while an untouched customer closes at once.
    if (edited) {
      ASSERT_TRUE(ui().hasMessage());
      EXPECT_EQ(ui().message().caption, "Update Cancelled");
      ui().answer(rt::BUTTON_NO);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(response, ResponseCancelled);
    // Reads have to work again before the next round, whose form fills its list from the same
    // file.
    ASSERT_TRUE(s.restoreReadsOf(PHONES));
  }
  // Neither round has saved anything: the first changed nothing, and in the second the answer was
  // No.
  EXPECT_EQ(customers(), (Rows{"C1|Acme|0|0|Y"}));
}

TEST_F(CustomerForm, DeletingACustomerTakesItsTelephonesWithIt) {
  customer("C1", "Acme");
  customer("C2", "Best");
  phone("C1", "1111111", "Shop");
  phone("C2", "2222222", "Office");
  readWatched(CUSTOMER, "CUS:KEYCUSTNUMBER", {{"CUS:CUSTNUMBER", "C1"}});
  // A delete request shows only the confirmation, never the form itself, which the next line
  // checks.
  call(UPDATECUSTOMER, RequestDelete);
  EXPECT_EQ(ui().find(kForm), nullptr);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Confirm Delete");
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(onFile(CUSTOMER, "CUS:KEYCUSTNUMBER", {"CUS:CUSTNUMBER"}), (Rows{"C2"}));
  // A supplier with telephones is refused, but a customer's telephones go along with the customer.
  // Only the number of C2 is left.
  EXPECT_EQ(phones(), (Rows{"C2|2222222|Office"}));
}

}  // namespace
