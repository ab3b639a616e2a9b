// Suppliers: the browse, the supplier form with its telephone list in the window order its
// handlers count on, the telephone form that writes a number as the list handed it over, and
// what the files' rules allow a supplier's delete and a changed supplier number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dictionary.h"
#include "masters/masters.h"
#include "platform/runtime/events.h"
#include "shell/globals.h"
#include "tests/support/masters_support.h"

using namespace qv;
using namespace qv::masters_test;
using data::PUR;
using data::PURCHASE;
using data::QVVENDOR;
using data::VEN;
using data::VPH;
using data::VPHONES;
using masters::UPDATESUPLLIERPHONES;
using masters::UPDATESUPPLIERS;
using masters::VIEWSUPPLIERS;

namespace {

// Drives the supplier procedures through ui() as a user would and compares what they show and what
// they store. A test puts records straight into the files, starts or calls a procedure, acts on
// its windows and then reads the files back, so screen and storage are checked separately. The
// titles below tell which window is on top after a step; a control name such as ?LIST or ?OK
// occurs in several windows, so the title is checked before going on.
constexpr const char* kBrowse = "Browse Suppliers";
constexpr const char* kForm = "Supplier Update";
constexpr const char* kPhoneForm = "Update Records...";

class Suppliers : public MastersTest {
 protected:
  // PURCHASE is opened although no test opens a purchase window: deleting a supplier looks into
  // it, and changing a supplier number writes to it.
  void SetUp() override { use({&QVVENDOR, &VPHONES, &PURCHASE}); }
  void supplier(const char* number, const char* name) {
    put(QVVENDOR, {{"VEN:VNUM", number}, {"VEN:VNAME", name}});
  }
  // The area is the same for each number, and phones() leaves it out of its rows; tests tell
  // telephones apart by number and description.
  void phone(const char* owner, const char* number, const char* what) {
    put(VPHONES,
        {{"VPH:VNUM", owner}, {"VPH:AREA", "308"}, {"VPH:PHONE", number}, {"VPH:DESC", what}});
  }
  void purchase(const char* owner, const char* invoice) {
    put(PURCHASE, {{"PUR:VNUM", owner}, {"PUR:INVOICENO", invoice}});
  }
  // The record has to be read before the call, since the form changes the supplier it finds in the
  // record. The function returns void because ASSERT_EQ needs that; a failure there ends this
  // helper, not the test that called it.
  void change(const char* number) {
    readWatched(QVVENDOR, "VEN:VNUMNDX", {{"VEN:VNUM", number}});
    call(UPDATESUPPLIERS, RequestChange);
    ASSERT_EQ(ui().top().title(), kForm);
  }
  // Each row is the listed fields joined with "|", in the order of the key, so
  // "S1|5550101|Warehouse" is owner, number and description.
  Rows phones() { return onFile(VPHONES, "VPH:VPHONEKEY", {"VPH:VNUM", "VPH:PHONE", "VPH:DESC"}); }
  Rows suppliers() { return onFile(QVVENDOR, "VEN:VNUMNDX", {"VEN:VNUM", "VEN:VNAME"}); }
};

// ---- the browse ----

TEST_F(Suppliers, TheBrowseListsNumberAndNameInNumberOrderAndLocatesOnATypedLetter) {
  // Stored as S20, B10, M05, so the order expected on the page can only come from the number key
  // and not from the order of adding.
  supplier("S20", "Harbour Supplies");
  supplier("B10", "Best Paper");
  supplier("M05", "Mill Road Metals");
  start(VIEWSUPPLIERS);
  rt::Window& w = ui().top();
  EXPECT_EQ(w.title(), kBrowse);
  // Controls are numbered from 1, so 0 means that the window has no control of this name.
  EXPECT_EQ(w.feq("?SHEET1"), 0);
  EXPECT_EQ(w.control("?LIST").desc.text, "32L|~No.~@s7@96L|~SupplierName~@s24@/");
  std::vector<std::string> headers;
  for (const auto& c : w.control("?LIST").format.columns) headers.push_back(c.header);
  EXPECT_EQ(headers, (std::vector<std::string>{"No.", "SupplierName"}));
  for (auto [button, text] : {std::pair{"?INSERT", "&Insert"}, std::pair{"?CHANGE", "&Change"},
                              std::pair{"?DELETE", "&Delete"}, std::pair{"?SELECT", "&SELECT"},
                              std::pair{"?CLOSE", "Close"}}) {
    EXPECT_EQ(ui().text(button), text);
  }
  // The browse was started without a request to select, so its Select button stays hidden; the
  // next test calls it with RequestSelect and finds the button shown.
  EXPECT_FALSE(ui().visible("?SELECT"));
  EXPECT_EQ(page(1), (Rows{"B10", "M05", "S20"}));
  EXPECT_EQ(page(2), (Rows{"Best Paper", "Mill Road Metals", "Harbour Supplies"}));
  // No number begins with N. In the order B10, M05, S20 the first one past that letter is S20, and
  // the highlight goes there.
  ui().typeChar("?LIST", "n");
  EXPECT_EQ(highlighted(1), "S20");
  ui().press("?CLOSE");
  ASSERT_TRUE(ended);
}

TEST_F(Suppliers, PickingASupplierReturnsItsWholeRecord) {
  put(QVVENDOR, {{"VEN:VNUM", "B10"}, {"VEN:VNAME", "Best Paper"}, {"VEN:VCONTACT", "Ann"}});
  supplier("M05", "Mill Road Metals");
  // Clearing the record makes sure that the fields checked at the end were read by the browse and
  // are not left over from the lines above.
  QVVENDOR.clear();
  // The browse opens near the value it finds in the record: "C" falls between B10 and M05, so the
  // highlight starts on M05.
  VEN->VNUM = "C";
  call(VIEWSUPPLIERS, RequestSelect);
  EXPECT_EQ(highlighted(1), "M05");
  EXPECT_TRUE(ui().visible("?SELECT"));
  // Row 1 is B10, not the highlighted M05, so the double click has to move the selection before it
  // returns the record.
  ui().doubleClick("?LIST", 1);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(VEN->VNUM, "B10");
  // The contact is not a column of the list, so it can be here only if the full record was read
  // and not just the fields shown.
  EXPECT_EQ(VEN->VCONTACT, "Ann");
}

TEST_F(Suppliers, AReadErrorInTheBrowseNamesTheFileQvvendor) {
  for (int i = 10; i < 30; ++i) supplier(("S" + std::to_string(i)).c_str(), "");
  start(VIEWSUPPLIERS);
  // Set after the browse has opened: the first page loads normally, and it is the jump to the end
  // of the twenty suppliers that has to read and fails.
  ASSERT_TRUE(s.failReadsOf("QVVENDOR", "VEN:VNUMNDX"));
  ui().key("?LIST", rt::KEY_CTRLEND);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_NE(ui().message().text.find("access a record from the QVVENDOR file."), std::string::npos);
  ui().answer(rt::BUTTON_OK);
  EXPECT_TRUE(ended);
}

// ---- the form ----

TEST_F(Suppliers, TheFormsControlsAreNumberedAsItsHandlersCountThem) {
  QVVENDOR.clear();
  call(UPDATESUPPLIERS, RequestInsert);
  rt::Window& w = ui().top();
  EXPECT_EQ(w.title(), kForm);
  EXPECT_EQ(w.desc().name, "UPDATESUPPLIERS$FORMWINDOW");
  using K = rt::ControlKind;
  // pictureOrText holds the picture for an entry or display control and the text for the other
  // kinds; the loop below chooses between them by kind.
  struct Expected {
    const char* name;
    K kind;
    const char* pictureOrText;
  };
  // The place in this table is the control's number: the first row is control 1 and ?LIST, the
  // eighteenth, is control 18. The first two entries come before their prompts, so the rows cannot
  // be sorted into pairs; moving one row changes the numbers of those after it.
  const Expected expected[] = {
      {"?VEN:VNUM", K::Entry, "s7"},
      {"?VEN:VNAME", K::Entry, "s24"},
      {"?VEN:VNUM:PROMPT", K::Prompt, "Supplier No."},
      {"?VEN:VNAME:PROMPT", K::Prompt, "Supplier Name:"},
      {"?VEN:VADR1", K::Entry, "s24"},
      {"?VEN:VADR1:PROMPT", K::Prompt, "Address"},
      {"?VEN:VADR2", K::Entry, "s28"},
      {"?VEN:VADR2:PROMPT", K::Prompt, "Address"},
      {"?VEN:VPHON", K::Entry, "P(###)###-####P"},
      {"?VEN:VPHON:PROMPT", K::Prompt, "Main Phone:"},
      {"?VEN:VCONTACT", K::Entry, "s24"},
      {"?VEN:VCONTACT:PROMPT", K::Prompt, "Contact:"},
      {"?VEN:PERIOD", K::Entry, "n-11.2"},
      {"?VEN:PERIOD:PROMPT", K::Prompt, "Period Amount:"},
      {"?VEN:TODATE", K::Entry, "n-12.2"},
      {"?VEN:TODATE:PROMPT", K::Prompt, "To Date Amount"},
      {"?STRING2", K::Prompt, "Add'l Phones:"},
      {"?LIST", K::List,
       "28L|M~No.~@s7@20L~Area~@P(###)P@32L|M~Phone~@P###-####P@80L|M~Desc~@s20@"},
      {"?DELETE", K::Button, "&Delete"},
      {"?INSERT", K::Button, "&Insert"},
      {"?CHANGE", K::Button, "&Change"},
      {"?OK", K::Button, "OK"},
      {"?CANCEL", K::Button, "Cancel"},
      {"?ACTIONMESSAGE", K::Display, "S40"},
  };
  // Fatal on purpose: the loop asks for controls 1 to 24 by number, which makes sense only if the
  // window has exactly that many.
  ASSERT_EQ(w.controlCount(), 24);
  for (int n = 1; n <= 24; ++n) {
    const Expected& e = expected[n - 1];
    SCOPED_TRACE(e.name);
    const rt::Control& c = w.control(n);
    EXPECT_EQ(c.desc.name, e.name);
    EXPECT_EQ(c.desc.kind, e.kind);
    EXPECT_EQ(e.kind == K::Entry || e.kind == K::Display ? c.desc.picture : c.text,
              e.pictureOrText);
  }
  EXPECT_EQ(w.control("?VEN:VNUM").desc.msg, "Supplier No.");
  EXPECT_EQ(w.control("?LIST").desc.msg, "Browsing Records");
  EXPECT_EQ(ui().focusName(), "?VEN:VNUM");
  EXPECT_EQ(ui().text("?ACTIONMESSAGE"), "Record will be Added");
}

TEST_F(Suppliers, ANewSupplierStartsAsTheClearedRecordAndIsStoredAsTyped) {
  QVVENDOR.clear();
  call(UPDATESUPPLIERS, RequestInsert);
  // An empty entry may come back padded with spaces, so the test looks for a character other than
  // a space instead of comparing with "".
  for (const char* f :
       {"?VEN:VNUM", "?VEN:VNAME", "?VEN:VADR1", "?VEN:VADR2", "?VEN:VPHON", "?VEN:VCONTACT"}) {
    EXPECT_EQ(ui().text(f).find_first_not_of(' '), std::string::npos) << f;
  }
  // The spaces belong to the picture: n-11.2 fills 11 characters, seven spaces and "0.00", and
  // n-12.2 fills 12.
  EXPECT_EQ(ui().text("?VEN:PERIOD"), "       0.00");
  EXPECT_EQ(ui().text("?VEN:TODATE"), "        0.00");
  ui().type("?VEN:VNUM", "S1");
  ui().type("?VEN:VNAME", "Harbour Supplies");
  ui().type("?VEN:VPHON", "5551234567");
  // The picture is applied when the field is left, so without this step the ten digits would still
  // stand as typed.
  ui().tab();
  EXPECT_EQ(ui().text("?VEN:VPHON"), "(555)123-4567");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  // Reads the supplier back from the file by its key; otherwise fieldsOf could be showing what the
  // form left in the record. A result of 0 means the record was found.
  VEN->VNUM = "S1";
  ASSERT_EQ(QVVENDOR.get(QVVENDOR.key("VEN:VNUMNDX")), 0);
  auto stored = fieldsOf(QVVENDOR);
  // The main phone is a text field and keeps its parentheses and dash, while the numbers in
  // VPHONES are stored as bare digits such as 5550101.
  EXPECT_EQ(stored, (std::map<std::string, std::string>{{"VEN:VNUM", "S1"},
                                                        {"VEN:VNAME", "Harbour Supplies"},
                                                        {"VEN:VADR1", ""},
                                                        {"VEN:VADR2", ""},
                                                        {"VEN:VPHON", "(555)123-4567"},
                                                        {"VEN:VCONTACT", ""},
                                                        {"VEN:PERIOD", "0"},
                                                        {"VEN:TODATE", "0"}}));
}

// The list hands a new number over with its range value, and the telephone form writes it as
// handed over: the supplier's number, also when it was typed just before Insert was pressed.
TEST_F(Suppliers, ANewTelephoneGoesUnderTheSupplierNumberTheFormShows) {
  struct Case {
    bool existing;
    bool leaveNumberFirst;
  };
  // Three ways to arrive at Insert: S1 is already on file, S2 is new and its field has been left,
  // S3 is new and the cursor is still in the number field when Insert is pressed.
  for (Case c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(std::to_string(c.existing) + std::to_string(c.leaveNumberFirst));
    const char* number = c.existing ? "S1" : (c.leaveNumberFirst ? "S2" : "S3");
    if (c.existing) {
      supplier("S1", "Harbour Supplies");
      change("S1");
    } else {
      QVVENDOR.clear();
      call(UPDATESUPPLIERS, RequestInsert);
      ui().type("?VEN:VNUM", number);
      if (c.leaveNumberFirst) ui().tab();
    }
    // Only the first round sets MCUSTNO. The two others start with what the round before left in
    // it, so S2 and S3 can appear on the telephone form only if the supplier form put them there.
    MCUSTNO = c.existing ? "S1" : MCUSTNO;
    ui().press("?INSERT");
    ASSERT_EQ(ui().top().title(), kPhoneForm);
    EXPECT_EQ(ui().top().desc().name, "UPDATESUPLLIERPHONES$FORMWINDOW");
    EXPECT_EQ(ui().text("?STRING2"), "Suplier No.");
    EXPECT_EQ(ui().text("?MCUSTNO"), number);
    // The owner is in the record before anything is typed: the list put it there, and the form has
    // only to keep it.
    EXPECT_EQ(VPH->VNUM, number);
    ui().type("?VPH:AREA", "308");
    ui().type("?VPH:PHONE", "5550101");
    ui().type("?VPH:DESC", "Warehouse");
    ui().press("?OK");
    ASSERT_EQ(ui().top().title(), kForm);
    EXPECT_EQ(page(1), (Rows{number}));
    EXPECT_EQ(page(2), (Rows{"(308)"}));
    EXPECT_EQ(VPH->VNUM, number);
    ui().press("?OK");
    ASSERT_TRUE(ended);
    EXPECT_EQ(response, ResponseCompleted);
  }
  EXPECT_EQ(phones(),
            (Rows{"S1|5550101|Warehouse", "S2|5550101|Warehouse", "S3|5550101|Warehouse"}));
  // S2 and S3 were saved with nothing but a number, hence the empty name after the bar.
  EXPECT_EQ(suppliers(), (Rows{"S1|Harbour Supplies", "S2|", "S3|"}));
}

// Unlike the customers' telephone form, this one does not take MCUSTNO into the record on OK.
TEST_F(Suppliers, AChangedTelephoneKeepsItsSupplierWhateverMcustnoHolds) {
  phone("S1", "5550101", "Warehouse");
  readWatched(VPHONES, "VPH:VPHONEKEY", {{"VPH:VNUM", "S1"}});
  // A value that differs from the record's owner S1. The form displays it, but the stored row at
  // the end must still begin with S1.
  MCUSTNO = "OTHER";
  call(UPDATESUPLLIERPHONES, RequestChange);
  EXPECT_EQ(ui().text("?MCUSTNO"), "OTHER");
  EXPECT_EQ(ui().text("?VPH:AREA"), "(308)");
  EXPECT_EQ(ui().text("?VPH:PHONE"), "555-0101");
  ui().type("?VPH:DESC", "Back door");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(phones(), (Rows{"S1|5550101|Back door"}));
}

TEST_F(Suppliers, WithoutTelephonesOnlyInsertIsOffered) {
  supplier("S1", "Harbour Supplies");
  // A telephone of another supplier, so that the empty list below shows that only the supplier's
  // own numbers are listed, not that the file is empty.
  phone("S2", "5550101", "Other's");
  change("S1");
  EXPECT_EQ(page(1), Rows{});
  EXPECT_TRUE(ui().enabled("?INSERT"));
  EXPECT_FALSE(ui().enabled("?CHANGE"));
  EXPECT_FALSE(ui().enabled("?DELETE"));
  ui().rightClick("?LIST", 1);
  std::vector<std::pair<std::string, bool>> items;
  for (const auto& i : ui().popup().items) items.emplace_back(i.text, i.enabled);
  EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{
                       {"&Insert", true}, {"&Change", false}, {"&Delete", false}}));
  // Menu items count from 1, so 0 closes the menu without choosing one.
  ui().choose(0);
  ui().press("?CANCEL");
  ASSERT_TRUE(ended);
}

TEST_F(Suppliers, AnExistingNumberIsRefusedAndTheFormStaysOpen) {
  supplier("S1", "Harbour Supplies");
  QVVENDOR.clear();
  call(UPDATESUPPLIERS, RequestInsert);
  // Lower case on purpose: the key treats s1 and S1 as the same number, so this is a duplicate.
  ui().type("?VEN:VNUM", "s1");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().text,
            "Adding this record creates a duplicate entry for the key:VEN:VNUMNDX");
  ui().answer(rt::BUTTON_OK);
  EXPECT_FALSE(ended);
  EXPECT_EQ(ui().focusName(), "?VEN:VNUM");
  EXPECT_EQ(suppliers(), (Rows{"S1|Harbour Supplies"}));
}

TEST_F(Suppliers, AReadErrorInTheTelephoneListNamesVPhonesAndClosesTheForm) {
  supplier("S1", "Harbour Supplies");
  // Seven numbers, so that going to the end of the list after the form has opened needs another
  // read, which is the one made to fail.
  for (const char* p : {"1", "2", "3", "4", "5", "6", "7"}) phone("S1", p, "");
  change("S1");
  ASSERT_TRUE(s.failReadsOf("VPHONES", "VPH:VPHONEKEY"));
  ui().key("?LIST", rt::KEY_CTRLEND);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_NE(ui().message().text.find("access a record from the VPhones file."), std::string::npos);
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
}

// A supplier is deleted only once no purchase invoice and no telephone number names it; the
// purchases are looked at first.
TEST_F(Suppliers, ADeleteIsRefusedWhilePurchasesOrTelephonesNameTheSupplier) {
  supplier("S1", "Harbour Supplies");
  phone("S1", "5550101", "Warehouse");
  purchase("S1", "77");
  start(VIEWSUPPLIERS);
  // One refused delete from start to end: confirm, read the refusal, then answer No to the
  // question that follows. The browse is back with S1 still listed, so the helper can be used
  // again at once.
  auto refusedNaming = [&](const char* file) {
    ui().press("?DELETE");
    ASSERT_TRUE(ui().hasMessage());
    EXPECT_EQ(ui().message().caption, "Confirm Delete");
    ui().answer(rt::BUTTON_OK);
    ASSERT_TRUE(ui().hasMessage());
    EXPECT_EQ(ui().message().caption, "Referential Integrity Delete Error");
    EXPECT_EQ(ui().message().text, std::string("This record is referenced from the file ") + file +
                                       ".  This record cannot be deleted while these references "
                                       "exist.");
    ui().answer(rt::BUTTON_OK);
    ASSERT_TRUE(ui().hasMessage());  // try again?
    ui().answer(rt::BUTTON_NO);
    EXPECT_EQ(page(1), (Rows{"S1"}));
  };
  // Both files name S1 at this point; that Purchase is reported shows which one is checked first.
  refusedNaming("Purchase");
  // remove() deletes the record last read, so the invoice has to be fetched by its number first.
  PUR->INVOICENO = 77;
  ASSERT_EQ(PURCHASE.get(PURCHASE.key("PUR:KEYPURCHNUMBER")), 0);
  ASSERT_EQ(PURCHASE.remove(), 0);
  refusedNaming("VPhones");

  // Its telephone deleted from the supplier's form, the supplier goes.
  ui().press("?CHANGE");
  ASSERT_EQ(ui().top().title(), kForm);
  ui().press("?DELETE");
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(page(1, "?LIST"), Rows{});
  // Cancel does not bring the telephone back: its delete was written when it was confirmed. That
  // is why the supplier can be deleted next.
  ui().press("?CANCEL");
  ASSERT_EQ(ui().top().title(), kBrowse);
  ui().press("?DELETE");
  ui().answer(rt::BUTTON_OK);
  // After the confirmation there is no refusal, since neither file names S1 any more.
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(page(1), Rows{});
  EXPECT_EQ(suppliers(), Rows{});
}

TEST_F(Suppliers, ANewSupplierNumberIsCarriedToItsPurchasesAndTelephones) {
  supplier("S1", "Harbour Supplies");
  // S2, with a telephone and an invoice of its own, shows that only the records of the changed
  // supplier are moved.
  supplier("S2", "Other");
  phone("S1", "5550101", "Warehouse");
  phone("S2", "5550202", "Office");
  purchase("S1", "77");
  purchase("S2", "78");
  change("S1");
  // Column 4 of the list is the description.
  EXPECT_EQ(page(4), (Rows{"Warehouse"}));
  ui().type("?VEN:VNUM", "S9");
  ui().tab();
  EXPECT_EQ(page(4), Rows{});  // the list follows the number at once
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(suppliers(), (Rows{"S2|Other", "S9|Harbour Supplies"}));
  EXPECT_EQ(phones(), (Rows{"S2|5550202|Office", "S9|5550101|Warehouse"}));
  // Only the owner of invoice 77 changes, from S1 to S9; the invoice keeps its number and place.
  EXPECT_EQ(onFile(PURCHASE, "PUR:KEYPURCHNUMBER", {"PUR:INVOICENO", "PUR:VNUM"}),
            (Rows{"77|S9", "78|S2"}));
}

}  // namespace

// A customer form and a supplier form open at once both use MCUSTNO to carry their number to
// their telephone forms: coming back to either after the other, it keeps its own number.
TEST_F(Suppliers, ACustomerFormAndASupplierFormOpenAtOnceEachKeepTheirNumber) {
  // Adds the files of the customer form to those SetUp has opened for the supplier; both sets are
  // needed at the same time.
  use({&data::CUSTOMER, &data::PHONES, &data::RECEIVE, &data::SALES});
  put(data::CUSTOMER, {{"CUS:CUSTNUMBER", "C32"}, {"CUS:COMPANY", "White Ltd"}});
  supplier("V1", "Acme Tools");
  readWatched(data::CUSTOMER, "CUS:KEYCUSTNUMBER", {{"CUS:CUSTNUMBER", "C32"}});
  call(masters::UPDATECUSTOMER, RequestChange);
  rt::Window* customerForm = ui().find("Customer Update");
  ASSERT_NE(customerForm, nullptr);
  // Called while the customer form is still open, so the supplier form comes up over it and takes
  // MCUSTNO over for V1.
  change("V1");
  rt::Window* supplierForm = ui().find(kForm);
  ASSERT_NE(supplierForm, nullptr);

  // Each switch is a moment when a form could take the other's number from MCUSTNO: V1 would then
  // appear in the customer form, or C32 in the supplier form.
  ui().activate(*customerForm);
  EXPECT_EQ(ui().text("?CUS:CUSTNUMBER"), "C32");
  ui().activate(*supplierForm);
  EXPECT_EQ(ui().text("?VEN:VNUM"), "V1");
  // Saves and closes the supplier form while the customer form stays open; the customer's number
  // is checked again before that form is saved too.
  ui().press("?OK");
  ui().activate(*customerForm);
  EXPECT_EQ(ui().text("?CUS:CUSTNUMBER"), "C32");
  ui().press("?OK");
  // A number mixed up on saving would show here as White Ltd filed under V1, or as Acme Tools
  // under C32 below.
  EXPECT_EQ(onFile(data::CUSTOMER, "CUS:KEYCUSTNUMBER", {"CUS:CUSTNUMBER", "CUS:COMPANY"}),
            (Rows{"C32|White Ltd"}));
  EXPECT_EQ(suppliers(), (Rows{"V1|Acme Tools"}));
}
