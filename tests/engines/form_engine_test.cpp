// The form engine on small forms of its own: priming, the validate-all pass, refused writes,
// deleting through the referential routines, and both kinds of lookup field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "engines/browse_list.h"
#include "engines/update_form.h"
#include "platform/runtime/events.h"
#include "platform/runtime/procedures.h"
#include "shell/globals.h"
#include "shell/procedure.h"
#include "tests/engines/form_support.h"
#include "tests/support/other_station.h"

using namespace qv;
using namespace qv::form_test;
using data::CUS;
using data::CUSTOMER;
using data::DTSALES;
using data::INV;
using data::LOC;
using data::PHO;
using data::PHONES;
using data::QVINV;
using data::QVLOCS;
using data::RECEIVE;
using data::SAL;
using data::SALES;

namespace {

// ---- the test forms ----

// The events the customer form's name field saw, in order.
std::vector<std::string> g_seen;

// A customer form: primed on account, and the name may not be blank.
void CustomerForm() {
  // Built on the first call and reused by later ones, so nothing that depends on the request may
  // be fixed here; such values are set in the hooks.
  static const engines::UpdateFormConfig config = [] {
    engines::UpdateFormConfig c;
    c.window.title = "Customer";
    c.window.controls = {entry("?CUS:CUSTNUMBER", cellOf(CUS->CUSTNUMBER), "s7"),
                         entry("?CUS:COMPANY", cellOf(CUS->COMPANY), "s30"),
                         entry("?CUS:AREC", cellOf(CUS->AREC), "s1")};
    for (auto& b : formButtons()) c.window.controls.push_back(b);
    c.file = &CUSTOMER;
    // This spelling matters: the duplicate message quotes it as written, while the lookups by key
    // in these tests use capitals.
    c.duplicateKey = "CUS:KeyCustNumber";
    c.prime = [](engines::UpdateForm&) { CUS->AREC = "Y"; };
    c.handlers = {{"?CUS:COMPANY", rt::EVENT_ACCEPTED, [](engines::UpdateForm& form) {
                     // Tells an accept caused by leaving the field from one made by OK's pass, so
                     // a test can check how often and in what order both happen.
                     g_seen.push_back(std::string("accepted") +
                                      (form.window().validating() ? " in pass" : ""));
                     // A blank name takes the focus back and ends the pass, so OK does not go on
                     // to the write.
                     if (CUS->COMPANY.blank()) {
                       form.window().select(form.field());
                       form.window().stopValidateAll();
                       form.CycleFlag = 1;
                     }
                   }}};
    return c;
  }();
  engines::RunForm(config);
}

// A location browse for picking, as the item form's lookup starts it.
void PickLocation() {
  static const engines::BrowseConfig config = [] {
    engines::BrowseConfig c;
    c.file = &QVLOCS;
    c.fileDescription = "QVLOCS";
    c.columns = {"LOC:LOCNO"};
    c.orders = {{"LOC:LOCNDX", "", "LOC:LOCNO"}};
    return c;
  }();
  static const rt::WindowDesc window = [] {
    rt::WindowDesc d;
    d.title = "Pick Location";
    rt::ControlDesc list;
    list.kind = rt::ControlKind::List;
    list.name = "?LIST";
    list.at = {4, 4, 80, 70};
    list.text = "48L~Location~@s12@";
    list.imm = true;
    d.controls = {list, button("?SELECT", "&Select"), button("?CLOSE", "Close")};
    return d;
  }();
  engines::RunBrowse(config, window);
}
// ItemForm names its browse by string, so this name and l.browse there have to agree.
QV_PROCEDURE(PickLocation);

// An item form whose location is looked up when the field is entered.
void ItemForm() {
  static const engines::UpdateFormConfig config = [] {
    engines::UpdateFormConfig c;
    c.window.title = "Item";
    c.window.controls = {entry("?INV:NUM", cellOf(INV->NUM), "s15"),
                         entry("?INV:LOC", cellOf(INV->LOC), "s12"),
                         entry("?INV:DESC", cellOf(INV->DESC), "s25")};
    for (auto& b : formButtons()) c.window.controls.push_back(b);
    c.file = &QVINV;
    // The lookup reads QVLOCS, so the form needs that file as well as the one it writes.
    c.files = {&QVINV, &QVLOCS};
    c.duplicateKey = "INV:INVNDX";
    engines::FormLookup l;
    // The lookup runs on entering the field and not on leaving it, so a location that is not on
    // file can still be typed and saved.
    l.when = engines::FormLookup::When::OnSelected;
    l.control = "?INV:LOC";
    l.field = cellOf(INV->LOC);
    l.file = &QVLOCS;
    l.key = "LOC:LOCNDX";
    l.keyField = "LOC:LOCNO";
    l.browse = "PickLocation";
    c.lookups = {l};
    return c;
  }();
  engines::RunForm(config);
}

// A customer browse for picking, as the sale form's validating lookup starts it.
void PickCustomer() {
  static const engines::BrowseConfig config = [] {
    engines::BrowseConfig c;
    c.file = &CUSTOMER;
    c.fileDescription = "Customer";
    c.columns = {"CUS:CUSTNUMBER", "CUS:COMPANY"};
    c.orders = {{"CUS:KEYCUSTNUMBER", "", "CUS:CUSTNUMBER"}};
    return c;
  }();
  static const rt::WindowDesc window = [] {
    rt::WindowDesc d;
    d.title = "Pick Customer";
    rt::ControlDesc list;
    list.kind = rt::ControlKind::List;
    list.name = "?LIST";
    list.at = {4, 4, 120, 70};
    list.text = "28L~No~@s7@80L~Name~@s30@";
    list.imm = true;
    d.controls = {list, button("?SELECT", "&Select"), button("?CLOSE", "Close")};
    return d;
  }();
  engines::RunBrowse(config, window);
}
QV_PROCEDURE(PickCustomer);

// A "browse" that answers completed at once, choosing nothing.
void AnswerCompleted() {
  // Reports a completed pick without touching the customer buffer or the sale, so the value typed
  // in the form is still unknown afterwards.
  ProcedureFrame self;
  self.LocalResponse = ResponseCompleted;
}
QV_PROCEDURE(AnswerCompleted);

// Builds the sale form for both variants below, which differ just in the procedure the lookup
// starts.
engines::UpdateFormConfig saleForm(const char* browse) {
  engines::UpdateFormConfig c;
  c.window.title = "Sale";
  c.window.controls = {entry("?SAL:INVOICENUMBER", cellOf(SAL->INVOICENUMBER), "n_8"),
                       entry("?SAL:CUSTNUMBER", cellOf(SAL->CUSTNUMBER), "s7"),
                       display("?SAL:INVOICENOTE", cellOf(SAL->INVOICENOTE), "s30")};
  for (auto& b : formButtons()) c.window.controls.push_back(b);
  c.file = &SALES;
  c.files = {&CUSTOMER, &SALES};
  c.duplicateKey = "SAL:KeySalesNumber";
  engines::FormLookup l;
  // Runs when the field is accepted, which includes OK's pass, so an unknown customer also stops a
  // save.
  l.when = engines::FormLookup::When::OnAccepted;
  l.control = "?SAL:CUSTNUMBER";
  l.field = cellOf(SAL->CUSTNUMBER);
  l.file = &CUSTOMER;
  l.key = "CUS:KEYCUSTNUMBER";
  l.keyField = "CUS:CUSTNUMBER";
  l.browse = browse;
  // These two texts go into the refusal: "The value for SAL:CustNumber must be found in the
  // Customer file."
  l.fieldName = "SAL:CustNumber";
  l.fileDescription = "Customer";
  // Relies on the found or picked customer being in the CUS buffer at this point: after "c2" is
  // accepted, the note becomes "Second".
  l.after = [](engines::UpdateForm&) { SAL->INVOICENOTE = CUS->COMPANY; };
  c.lookups = {l};
  return c;
}

void SaleForm() {
  static const engines::UpdateFormConfig config = saleForm("PickCustomer");
  engines::RunForm(config);
}

void SaleFormWithoutPick() {
  // Needs a static of its own: the browse name is fixed when the configuration is first built, so
  // one shared between both forms would keep the first name.
  static const engines::UpdateFormConfig config = saleForm("AnswerCompleted");
  engines::RunForm(config);
}

// What a form's start hook found: the record after priming, before any window.
struct StartSeen {
  std::string arec;
  bool window = false;
  // Needed beside arec: a blank arec can mean a blank field or a hook that did not run, and the
  // count tells them apart.
  int runs = 0;
};
StartSeen g_start;

void StartedForm() {
  static const engines::UpdateFormConfig config = [] {
    engines::UpdateFormConfig c;
    c.window.title = "Started";
    c.window.controls = {entry("?CUS:CUSTNUMBER", cellOf(CUS->CUSTNUMBER), "s7"),
                         entry("?CUS:AREC", cellOf(CUS->AREC), "s1")};
    for (auto& b : formButtons()) c.window.controls.push_back(b);
    c.file = &CUSTOMER;
    c.prime = [](engines::UpdateForm&) { CUS->AREC = "Y"; };
    c.start = [](engines::UpdateForm& form) {
      g_start.arec = CUS->AREC.str();
      g_start.window = form.hasWindow();
      ++g_start.runs;
      // Copied to a global that outlives the form, so the test can still check it after the form
      // has started or ended.
      MCUSTNO = CUS->CUSTNUMBER;
    };
    return c;
  }();
  engines::RunForm(config);
}

class Forms : public FormTest {
 protected:
  // Leaves the added record in the buffer, so a test that inserts through a form next has to clear
  // the buffer first.
  void addCustomer(const char* number, const char* name) {
    CUSTOMER.clear();
    CUS->CUSTNUMBER = number;
    CUS->COMPANY = name;
    ASSERT_EQ(CUSTOMER.add(), 0);
  }
  // Change and delete forms work on the record already in the buffer, so the tests call this just
  // before starting one. The watch has to precede the read it applies to.
  void readCustomer(const char* number) {
    CUSTOMER.clear();
    CUS->CUSTNUMBER = number;
    CUSTOMER.watch();
    ASSERT_EQ(CUSTOMER.get(CUSTOMER.key("CUS:KEYCUSTNUMBER")), 0);
  }
  void addLocation(const char* code) {
    QVLOCS.clear();
    LOC->LOCNO = code;
    ASSERT_EQ(QVLOCS.add(), 0);
  }
  void addSale(int32_t number, const char* customer) {
    SALES.clear();
    SAL->INVOICENUMBER = number;
    SAL->CUSTNUMBER = customer;
    ASSERT_EQ(SALES.add(), 0);
  }
};

// ---- priming, the validate-all pass, refused writes ----

TEST_F(Forms, APrimedRecordCountsAsUnchanged) {
  use({&CUSTOMER});
  // An insert form starts on the buffer as it stands; the clear keeps earlier contents out of the
  // new record.
  CUSTOMER.clear();
  call(CustomerForm, RequestInsert);
  EXPECT_EQ(ui().text("?CUS:AREC"), "Y");  // before anything is typed
  ui().close();
  // If the primed "Y" counted as an edit, closing would bring up the "Update Cancelled" question
  // here.
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_TRUE(column(CUSTOMER, "CUS:KEYCUSTNUMBER", "CUS:CUSTNUMBER").empty());
}

TEST_F(Forms, OkAcceptsEveryFieldBeforeWritingAndARefusalStopsIt) {
  use({&CUSTOMER});
  CUSTOMER.clear();
  // The list is global and outlives a test, so entries from an earlier one would spoil the exact
  // comparisons below.
  g_seen.clear();
  call(CustomerForm, RequestInsert);
  ui().type("?CUS:CUSTNUMBER", "C1");
  ui().press("?OK");
  // The name was not visited before OK, so its one accept comes from the pass.
  EXPECT_EQ(g_seen, (std::vector<std::string>{"accepted in pass"}));
  EXPECT_FALSE(ended);
  EXPECT_EQ(ui().focusName(), "?CUS:COMPANY");
  EXPECT_FALSE(ui().top().validating());
  // The refusal came before the write, so the number already typed is not on file either.
  EXPECT_TRUE(column(CUSTOMER, "CUS:KEYCUSTNUMBER", "CUS:CUSTNUMBER").empty());

  ui().type("?CUS:COMPANY", "Acme");
  ui().press("?OK");  // accepted on leaving the name, then once more in the pass
  // The first entry is still that of the refused OK, as the list is not cleared between the two
  // presses.
  EXPECT_EQ(g_seen, (std::vector<std::string>{"accepted in pass", "accepted", "accepted in pass"}));
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(column(CUSTOMER, "CUS:KEYCUSTNUMBER", "CUS:COMPANY"),
            (std::vector<std::string>{"Acme"}));
  EXPECT_EQ(column(CUSTOMER, "CUS:KEYCUSTNUMBER", "CUS:AREC"), (std::vector<std::string>{"Y"}));
}

TEST_F(Forms, TheDuplicateKeyMessageQuotesTheKeyAsWritten) {
  use({&CUSTOMER});
  addCustomer("C1", "First");
  CUSTOMER.clear();
  call(CustomerForm, RequestInsert);
  // Lower case on purpose: the key ignores case, so "c1" collides with the stored "C1".
  ui().type("?CUS:CUSTNUMBER", "c1");
  ui().type("?CUS:COMPANY", "Second");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().text,
            "Adding this record creates a duplicate entry for the key:CUS:KeyCustNumber");
  ui().answer(rt::BUTTON_OK);
  // The focus goes to the first field, which here is also the one that has to change.
  EXPECT_EQ(ui().focusName(), "?CUS:CUSTNUMBER");
  EXPECT_EQ(ui().text("?CUS:COMPANY"), "Second");  // the user's edits stay
}

TEST_F(Forms, AnInsertThatFailsOtherwiseIsReportedAndTheFormStaysOpen) {
  // Shortens the wait for a held file, so the insert is refused soon instead of holding up the
  // test.
  shortWriteWait(50);
  qv::testing::OtherStation other(kHoldScenario, s.dir());
  // The hold has to be in place before the form writes, or the insert would simply succeed.
  ASSERT_TRUE(other.ready());
  use({&CUSTOMER});
  CUSTOMER.clear();
  call(CustomerForm, RequestInsert);
  ui().type("?CUS:CUSTNUMBER", "C1");
  ui().type("?CUS:COMPANY", "Acme");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Record Insert Error");
  // rfind from position 0 can match just at the start, so this checks the beginning of the text
  // and leaves the error detail after it open.
  EXPECT_EQ(ui().message().text.rfind("An error was experienced during the update of record.  "
                                      "Error: ",
                                      0),
            0u)
      << ui().message().text;
  ui().answer(rt::BUTTON_OK);
  EXPECT_FALSE(ended);
  EXPECT_EQ(ui().focusName(), "?CUS:CUSTNUMBER");
  EXPECT_EQ(ui().text("?CUS:COMPANY"), "Acme");

  // Once the other station lets go, the same OK adds the record.
  other.release();
  // Waits for the other station to end before OK is pressed again, so the second attempt cannot
  // meet the same hold.
  ASSERT_EQ(other.finish(), 0);
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(column(CUSTOMER, "CUS:KEYCUSTNUMBER", "CUS:CUSTNUMBER"),
            (std::vector<std::string>{"C1"}));
}

// A change that cannot be written while another station keeps the files is saved by trying
// again once it has let go: the failed attempt leaves the form's record as it was read.
TEST_F(Forms, AChangeRefusedWhileAnotherStationHoldsTheFilesIsSavedByTryingAgain) {
  use({&CUSTOMER, &DTSALES, &PHONES, &RECEIVE, &SALES});  // every file the change locks, made
  addCustomer("C1", "Acme");
  // Started after the customer is stored, since that write would otherwise meet the hold itself.
  qv::testing::OtherStation other(kHoldScenario, s.dir());
  ASSERT_TRUE(other.ready());
  // The read succeeds although the other station has the files; it is the write that gets refused.
  readCustomer("C1");
  call(CustomerForm, RequestChange);
  ui().type("?CUS:COMPANY", "Acme Renamed");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  // One OK brings two messages: first that the transaction could not be framed, then the update
  // error that offers another try.
  EXPECT_EQ(ui().message().caption, "Transaction Framing Error");
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Record Update Error");
  // Let go while the question is still open, so that Yes retries with the files free. The record
  // is not read again in between.
  other.release();
  ASSERT_EQ(other.finish(), 0);
  ui().answer(rt::BUTTON_YES);
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(column(CUSTOMER, "CUS:KEYCUSTNUMBER", "CUS:COMPANY"),
            (std::vector<std::string>{"Acme Renamed"}));
}

TEST_F(Forms, ClosingTheProgramAsksAboutUnsavedChangesToo) {
  use({&CUSTOMER});
  rt::Window* frame = nullptr;
  bool frameEnded = false;
  s.runtime().start([&] {
    rt::WindowDesc d;
    d.title = "Frame";
    d.frame = true;
    rt::Window w(d);
    // Points at a local of the started procedure, so it may be used just while the frame's loop is
    // running; frameEnded shows when that is over.
    frame = &w;
    while (w.accept()) {
    }
    frameEnded = true;
  });
  CUSTOMER.clear();
  call(CustomerForm, RequestInsert);
  ASSERT_NE(frame, nullptr);
  ui().type("?CUS:CUSTNUMBER", "C1");
  // Leaving the field makes the typed number part of the record, which gives the close something
  // to ask about.
  ui().tab();

  // The request goes to the frame, yet the question comes from the form, which is the window with
  // unsaved changes.
  s.runtime().closeDown(*frame);
  ui().run();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Update Cancelled");
  ui().answer(rt::BUTTON_CANCEL);  // the form stays, and so does the program
  EXPECT_FALSE(ended);
  EXPECT_FALSE(frameEnded);
  EXPECT_EQ(ui().focusName(), "?CUS:CUSTNUMBER");

  // Cancel called off the whole close, so the program has to be asked again before No can be
  // answered.
  s.runtime().closeDown(*frame);
  ui().run();
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_NO);
  EXPECT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_TRUE(column(CUSTOMER, "CUS:KEYCUSTNUMBER", "CUS:CUSTNUMBER").empty());
}

TEST_F(Forms, TheStartHookRunsOnceOnTheReadyRecordBeforeTheWindowAndNeverForADelete) {
  use({&CUSTOMER});
  addCustomer("C1", "Acme");
  struct Case {
    int32_t request;
    const char* arec;  // as the hook found it
    int runs;
  };
  // Insert finds the primed "Y". Change finds a blank, because C1 was stored without the field and
  // a change is not primed. For a delete the blank is just the reset value, as the count of 0
  // shows.
  const Case cases[] = {{RequestInsert, "Y", 1}, {RequestChange, "", 1}, {RequestDelete, "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    g_start = {};
    // A marker that a run of the hook overwrites, with "" on the insert and "C1" on the change.
    // Still "OLD" after the delete means the hook did not run.
    MCUSTNO = "OLD";
    if (c.request == RequestInsert) {
      CUSTOMER.clear();
    } else {
      readCustomer("C1");
    }
    call(StartedForm, c.request);
    EXPECT_EQ(g_start.runs, c.runs);
    EXPECT_EQ(g_start.arec, c.arec);
    EXPECT_FALSE(g_start.window);
    if (c.request == RequestDelete) {
      ui().answer(rt::BUTTON_CANCEL);
      EXPECT_EQ(MCUSTNO, "OLD");
    } else {
      EXPECT_EQ(MCUSTNO, c.request == RequestInsert ? "" : "C1");
      ui().press("?CANCEL");
    }
    ASSERT_TRUE(ended);
  }
}

// ---- delete ----

TEST_F(Forms, ARefusedDeleteIsOfferedAgainUntilItSucceedsOrTheUserGivesUp) {
  use({&CUSTOMER, &SALES, &PHONES});
  addCustomer("C1", "Acme");
  // The invoice is what makes the rules refuse to delete this customer.
  addSale(1, "C1");
  readCustomer("C1");
  call(CustomerForm, RequestDelete);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Confirm Delete");
  ui().answer(rt::BUTTON_OK);

  // Checks one refusal: the integrity error, then the question whether to try again. It leaves
  // that question open for the caller to answer. A failed ASSERT here leaves the lambda, not the
  // test.
  auto refusedThenAsked = [&] {
    ASSERT_TRUE(ui().hasMessage());
    EXPECT_EQ(ui().message().caption, "Referential Integrity Delete Error");
    ui().answer(rt::BUTTON_OK);
    ASSERT_TRUE(ui().hasMessage());
    EXPECT_EQ(ui().message().text,
              "An error was experienced deleting this record.  Do you want to try to save "
              "again?");
  };
  refusedThenAsked();
  ui().answer(rt::BUTTON_YES);
  // The same pair of messages again shows that Yes really made a second attempt.
  refusedThenAsked();
  // The whole exchange runs on messages; a delete does not open the form's window.
  EXPECT_FALSE(formOpen("Customer"));

  // The invoice goes meanwhile; the next try deletes the customer.
  SAL->INVOICENUMBER = 1;
  // The record has to be read by its key before remove(), which acts on the record last read.
  ASSERT_EQ(SALES.get(SALES.key("SAL:KEYSALESNUMBER")), 0);
  ASSERT_EQ(SALES.remove(), 0);
  ui().answer(rt::BUTTON_YES);
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_TRUE(column(CUSTOMER, "CUS:KEYCUSTNUMBER", "CUS:CUSTNUMBER").empty());

  // No and Cancel have to end alike: response cancelled, and the customer still on file.
  for (int giveUp : {rt::BUTTON_NO, rt::BUTTON_CANCEL}) {
    SCOPED_TRACE(giveUp);
    addCustomer("C2", "Kept");
    addSale(2, "C2");
    readCustomer("C2");
    call(CustomerForm, RequestDelete);
    ui().answer(rt::BUTTON_OK);
    refusedThenAsked();
    ui().answer(giveUp);
    ASSERT_TRUE(ended);
    EXPECT_EQ(response, ResponseCancelled);
    EXPECT_EQ(column(CUSTOMER, "CUS:KEYCUSTNUMBER", "CUS:CUSTNUMBER"),
              (std::vector<std::string>{"C2"}));
    SAL->INVOICENUMBER = 2;
    ASSERT_EQ(SALES.get(SALES.key("SAL:KEYSALESNUMBER")), 0);
    ASSERT_EQ(SALES.remove(), 0);
    readCustomer("C2");
    // Removes C2 straight through the driver, after its invoice, so the next round can add the
    // same keys without a duplicate.
    ASSERT_EQ(CUSTOMER.remove(), 0);
  }
}

TEST_F(Forms, DeletingGoesThroughTheFilesRules) {
  use({&CUSTOMER, &PHONES});
  addCustomer("C1", "Acme");
  // Two phones, so that the delete has to follow every related record and not stop after the
  // first.
  for (int32_t n : {1, 2}) {
    PHONES.clear();
    PHO->CUSTNUMBER = "C1";
    PHO->PHONE = n;
    ASSERT_EQ(PHONES.add(), 0);
  }
  readCustomer("C1");
  call(CustomerForm, RequestDelete);
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_TRUE(column(PHONES, "PHO:KEYCUSTNUMBER", "PHO:PHONE").empty());  // cascaded
}

// ---- lookups on entering a field ----

class LookupOnEntering : public Forms {
 protected:
  void SetUp() override {
    use({&QVLOCS, &QVINV});
    // Stored in key order, so row 1 of the browse is A1 and row 2 is B2; the double clicks below
    // count on that.
    addLocation("A1");
    addLocation("B2");
  }
  // Puts the location in the buffer before the form starts. The focus begins on the number, so the
  // lookup has not run yet and waits for the test to enter the field.
  void open(const char* location) {
    QVINV.clear();
    INV->LOC = location;
    call(ItemForm, RequestInsert);
    ASSERT_EQ(ui().top().title(), "Item");
    EXPECT_EQ(ui().focusName(), "?INV:NUM");
  }
};

TEST_F(LookupOnEntering, AValueThatNamesNoRecordOpensTheBrowseAndThePickFillsTheField) {
  open("");
  ui().focus("?INV:LOC");
  ASSERT_EQ(ui().top().title(), "Pick Location");
  ui().doubleClick("?LIST", 2);
  ASSERT_EQ(ui().top().title(), "Item");
  EXPECT_EQ(ui().text("?INV:LOC"), "B2");
  EXPECT_EQ(ui().focusName(), "?INV:LOC");

  // Leaving the field checks that the pick has reached the record and not just the screen.
  ui().tab();
  EXPECT_EQ(INV->LOC, "B2");
}

// The browse's answer becomes the form's, but the location it filled in is an edit like any
// other: the close box asks before dropping it. Answered No, nothing is written and the form
// answers as the browse did.
TEST_F(LookupOnEntering, APickedValueIsNeverDroppedWithoutTheSaveQuestion) {
  for (int answer : {rt::BUTTON_NO, rt::BUTTON_YES}) {
    SCOPED_TRACE(answer);
    open("");
    // A different number for each answer, so the file shows at the end which of the two was
    // written.
    ui().type("?INV:NUM", answer == rt::BUTTON_YES ? "I2" : "I1");
    ui().focus("?INV:LOC");
    ASSERT_EQ(ui().top().title(), "Pick Location");
    ui().doubleClick("?LIST", 1);
    ASSERT_EQ(ui().top().title(), "Item");
    ui().close();
    ASSERT_TRUE(ui().hasMessage());
    EXPECT_EQ(ui().message().caption, "Update Cancelled");
    ui().answer(answer);
    ASSERT_TRUE(ended);
    // Completed after No as well, so this response alone does not tell a caller that something was
    // saved.
    EXPECT_EQ(response, ResponseCompleted);
  }
  // Both rounds share the file; finding I2 alone shows that No dropped I1.
  EXPECT_EQ(column(QVINV, "INV:INVNDX", "INV:NUM"), (std::vector<std::string>{"I2"}));
  EXPECT_EQ(column(QVINV, "INV:INVNDX", "INV:LOC"), (std::vector<std::string>{"A1"}));
}

TEST_F(LookupOnEntering, AClosedBrowseLeavesTheFieldAsItWasWithoutAMessage) {
  open("");
  ui().focus("?INV:LOC");
  ASSERT_EQ(ui().top().title(), "Pick Location");
  ui().press("?CLOSE");
  ASSERT_EQ(ui().top().title(), "Item");
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(ui().text("?INV:LOC"), "");
  EXPECT_EQ(ui().focusName(), "?INV:LOC");

  // Nothing stops a location that does not exist.
  ui().type("?INV:LOC", "ZZ");
  // Moving on from the unknown "ZZ" brings up no browse, as this lookup acts on entry.
  ui().type("?INV:DESC", "Widget");
  ui().type("?INV:NUM", "I1");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(column(QVINV, "INV:INVNDX", "INV:LOC"), (std::vector<std::string>{"ZZ"}));
}

TEST_F(LookupOnEntering, AnExistingLocationOpensNoBrowse) {
  open("a1");
  ui().focus("?INV:LOC");
  EXPECT_EQ(ui().top().title(), "Item");
  EXPECT_EQ(ui().focusName(), "?INV:LOC");
  // The lookup finds A1 whatever the case, but the field keeps "a1" as it was and does not take
  // the stored spelling.
  EXPECT_EQ(ui().text("?INV:LOC"), "a1");
}

// ---- lookups on accepting a field, with validation ----

class LookupOnAccepting : public Forms {
 protected:
  void SetUp() override {
    use({&CUSTOMER, &SALES});
    addCustomer("C1", "First");
    addCustomer("C2", "Second");
  }
  // Takes the form as a parameter so both sale forms can use it. The invoice number is set in the
  // buffer, which leaves the customer as the field to fill in.
  void open(void (*form)()) {
    SALES.clear();
    SAL->INVOICENUMBER = 5;
    call(form, RequestInsert);
    ASSERT_EQ(ui().top().title(), "Sale");
  }
};

TEST_F(LookupOnAccepting, AnExistingCustomerIsTakenAtOnce) {
  open(SaleForm);
  ui().type("?SAL:CUSTNUMBER", "c2");
  ui().tab();
  EXPECT_EQ(ui().top().title(), "Sale");
  // The note is filled from the stored record, which shows that "c2" found C2 and that the after
  // hook ran.
  EXPECT_EQ(ui().text("?SAL:INVOICENOTE"), "Second");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(column(SALES, "SAL:KEYSALESNUMBER", "SAL:INVOICENOTE"),
            (std::vector<std::string>{"Second"}));
}

TEST_F(LookupOnAccepting, AnUnknownCustomerOpensTheBrowseAndThePickIsTaken) {
  open(SaleForm);
  ui().type("?SAL:CUSTNUMBER", "C9");
  ui().tab();
  ASSERT_EQ(ui().top().title(), "Pick Customer");
  // Row 1 is C1, the lowest number on file.
  ui().doubleClick("?LIST", 1);
  ASSERT_EQ(ui().top().title(), "Sale");
  EXPECT_EQ(ui().text("?SAL:CUSTNUMBER"), "C1");
  // The after hook runs for a picked customer too, not just for one found directly.
  EXPECT_EQ(ui().text("?SAL:INVOICENOTE"), "First");
}

TEST_F(LookupOnAccepting, ACancelledBrowseKeepsTheFocusInTheFieldAndStopsOk) {
  open(SaleForm);
  ui().type("?SAL:CUSTNUMBER", "C9");
  ui().press("?OK");  // leaving the field runs the lookup before OK
  ASSERT_EQ(ui().top().title(), "Pick Customer");
  ui().press("?CLOSE");
  ASSERT_EQ(ui().top().title(), "Sale");
  EXPECT_EQ(ui().focusName(), "?SAL:CUSTNUMBER");
  // Closing the browse is refusal enough; the message belongs to a browse that answers completed
  // and leaves the value unknown.
  EXPECT_FALSE(ui().hasMessage());

  // OK's pass meets the field again: the browse again, and closing it stops the pass.
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), "Pick Customer");
  ui().press("?CLOSE");
  ASSERT_EQ(ui().top().title(), "Sale");
  EXPECT_FALSE(ui().top().validating());
  EXPECT_EQ(ui().focusName(), "?SAL:CUSTNUMBER");
  EXPECT_FALSE(ended);
  // Two presses of OK and two closed browses later, the sale is still not on file.
  EXPECT_TRUE(column(SALES, "SAL:KEYSALESNUMBER", "SAL:CUSTNUMBER").empty());
}

TEST_F(LookupOnAccepting, AValueStillNotFoundAfterTheBrowseIsRefusedWithMessage11) {
  open(SaleFormWithoutPick);
  ui().type("?SAL:CUSTNUMBER", "C9");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Field Contents Error");
  EXPECT_EQ(ui().message().text,
            "The value for SAL:CustNumber must be found in the Customer file.");
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(ui().focusName(), "?SAL:CUSTNUMBER");
  // The refusal also ends OK's pass, so no write follows once the message is answered.
  EXPECT_FALSE(ui().top().validating());
  EXPECT_FALSE(ended);

  // A customer on file is accepted without a browse, and the same form then saves, so the refusal
  // left nothing blocked.
  ui().type("?SAL:CUSTNUMBER", "C1");
  ui().press("?OK");
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(column(SALES, "SAL:KEYSALESNUMBER", "SAL:CUSTNUMBER"),
            (std::vector<std::string>{"C1"}));
}

}  // namespace
