// The telephone form: the number always belongs to the customer in MCUSTNO, its parts are edited
// through the telephone pictures, and it is started from a telephone list, stand-alone or
// embedded in a customer's form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "engines/browse_list.h"
#include "engines/update_form.h"
#include "platform/runtime/events.h"
#include "shell/globals.h"
#include "tests/support/station.h"

namespace qv::masters {
// Tests the telephone form alone, from a plain telephone list, and from a list embedded in a
// customer's form. Test data goes straight into PHONES and CUSTOMER, a procedure is started
// through call() or the station, and the headless window is driven by control name until the
// procedure ends or waits. The forms, the lists and the tests share the PHO and CUS record buffers
// and the global MCUSTNO, so the order in which a test fills them matters. The outcome is then
// read from the response, the list rows and the file itself.
void UPDATEPHONES();
}  // namespace qv::masters

using namespace qv;
using qv::data::CUS;
using qv::data::CUSTOMER;
using qv::data::PHO;
using qv::data::PHONES;
using qv::masters::UPDATEPHONES;

namespace {

// The four columns stand in the same order as the columns of phonesConfig. The telephone pictures
// decide what page() returns: a stored 1111111 appears in the third column as 111-1111.
constexpr const char* kPhoneFormat =
    "32L|M~Cust-No~@s7@20L~Area~@P(###)P@40L|M~Phone~@P###-####P@40L|M~Description~@s20@";

using rt::control;

rt::ControlDesc phoneList() {
  rt::ControlDesc list = control(rt::ControlKind::List, "?LIST", {4, 30, 180, 60}, kPhoneFormat);
  list.imm = true;
  list.vscroll = true;
  return list;
}

// The update procedure is given by name, and this is what ties the list's Insert, Change and
// Delete buttons to the form under test. The order on the customer key puts a new number among the
// others by customer, not at the end.
engines::BrowseConfig phonesConfig() {
  engines::BrowseConfig c;
  c.file = &PHONES;
  c.fileDescription = "Phones";
  c.columns = {"PHO:CUSTNUMBER", "PHO:AREA", "PHO:PHONE", "PHO:DESCRIPTION"};
  c.orders = {{"PHO:KEYCUSTNUMBER", "", "PHO:CUSTNUMBER"}};
  c.updateProcedure = "UPDATEPHONES";
  return c;
}

// A telephone list of its own, as a maintenance browse over PHONES.
void PhoneList() {
  // Both statics are built on the first call and reused by later ones, so nothing that differs
  // between tests may go into them.
  static const engines::BrowseConfig config = phonesConfig();
  static const rt::WindowDesc window = [] {
    rt::WindowDesc d;
    d.title = "Test Phones";
    d.controls = {phoneList(),
                  control(rt::ControlKind::Button, "?INSERT", {4, 96, 40, 12}, "&Insert"),
                  control(rt::ControlKind::Button, "?CHANGE", {48, 96, 40, 12}, "&Change"),
                  control(rt::ControlKind::Button, "?DELETE", {92, 96, 40, 12}, "&Delete"),
                  control(rt::ControlKind::Button, "?CLOSE", {136, 96, 40, 12}, "Close")};
    return d;
  }();
  engines::RunBrowse(config, window);
}

// A customer's form with its telephone list embedded: the customer number goes to MCUSTNO, where
// the telephone form takes it, whenever its field is selected or accepted.
engines::UpdateForm* g_customerForm = nullptr;

void CustomerWithPhones() {
  static const engines::UpdateFormConfig config = [] {
    engines::UpdateFormConfig c;
    rt::WindowDesc& d = c.window;
    d.title = "Test Customer";
    rt::ControlDesc number = control(rt::ControlKind::Entry, "?CUS:CUSTNUMBER", {40, 4, 40, 12});
    number.picture = "s7";
    // The entry works directly on the record buffer: a number typed here lands in CUS->CUSTNUMBER,
    // where the list's range and the toGlobal handler read it.
    number.use = cellOf(CUS->CUSTNUMBER);
    rt::ControlDesc name = control(rt::ControlKind::Entry, "?CUS:COMPANY", {40, 18, 120, 12});
    name.picture = "s30";
    name.use = cellOf(CUS->COMPANY);
    d.controls = {number,
                  name,
                  phoneList(),
                  control(rt::ControlKind::Button, "?INSERT", {4, 96, 40, 12}, "&Insert"),
                  control(rt::ControlKind::Button, "?CHANGE", {48, 96, 40, 12}, "&Change"),
                  control(rt::ControlKind::Button, "?DELETE", {92, 96, 40, 12}, "&Delete"),
                  control(rt::ControlKind::Button, "?OK", {4, 112, 40, 12}, "OK"),
                  control(rt::ControlKind::Button, "?CANCEL", {48, 112, 40, 12}, "Cancel"),
                  control(rt::ControlKind::Display, "?ACTIONMESSAGE", {4, 128, 160, 10})};
    c.file = &CUSTOMER;
    c.files = {&CUSTOMER, &PHONES};
    c.duplicateKey = "CUS:KeyCustNumber";
    engines::BrowseConfig list = phonesConfig();
    list.selectAndClose = list.thumb = list.thumbDrag = false;
    // Limits the list to the telephone numbers of the customer in the CUS buffer. With C1 there,
    // Shop and Fax are listed and C2's Office is not. The limit follows the buffer, not the stored
    // customer, so a number that is only typed already moves the list.
    list.range =
        engines::BrowseRange{cellOf(CUS->CUSTNUMBER),
                             "PHO:CUSTNUMBER",
                             "BRW4::Sort1:Reset:CUS:CustNumber",
                             "UPPER(PHO:CustNumber) = UPPER(BRW4::Sort1:Reset:CUS:CustNumber)",
                             {}};
    c.list = list;
    auto toGlobal = [](engines::UpdateForm&) { MCUSTNO = CUS->CUSTNUMBER; };
    // Selected covers a form that opens with the focus on the number, before anything is typed;
    // accepted covers a newly typed number. Without the first, Insert on an untouched form would
    // give the telephone form whatever MCUSTNO held before.
    c.handlers = {{"?CUS:CUSTNUMBER", rt::EVENT_SELECTED, toGlobal},
                  {"?CUS:CUSTNUMBER", rt::EVENT_ACCEPTED, toGlobal}};
    return c;
  }();
  engines::UpdateForm form(config);
  // The form lives on this procedure's stack, so the pointer is good only while Run() is active.
  // It is set back to null so that a test cannot reach a form that has ended.
  g_customerForm = &form;
  form.Run();
  g_customerForm = nullptr;
}

class PhoneForm : public ::testing::Test {
 protected:
  // The fixture holds its own use of both files, so tests can add records before a form starts and
  // read them after it has ended.
  void SetUp() override {
    ASSERT_EQ(data::useFile(PHONES), 0);
    ASSERT_EQ(data::useFile(CUSTOMER), 0);
  }
  void TearDown() override {
    data::releaseFile(CUSTOMER);
    data::releaseFile(PHONES);
  }
  ui::Headless& ui() { return s.ui(); }

  void addPhone(const char* customer, int32_t area, int32_t phone, const char* what) {
    PHONES.clear();
    PHO->CUSTNUMBER = customer;
    PHO->AREA = area;
    PHO->PHONE = phone;
    PHO->DESCRIPTION = what;
    ASSERT_EQ(PHONES.add(), 0);
  }
  void addCustomer(const char* number, const char* name) {
    CUSTOMER.clear();
    CUS->CUSTNUMBER = number;
    CUS->COMPANY = name;
    ASSERT_EQ(CUSTOMER.add(), 0);
  }
  // "CUSTOMER/area/phone/description" for every number on file, in customer order.
  // The record buffer and the current record are left as they were.
  std::vector<std::string> onFile() {
    files::SaveArea buffer = PHONES.save();
    files::DataFile::CurrentRecord current = PHONES.current();
    std::vector<std::string> out;
    // Setting the key without a value starts ahead of the first record, and the loop ends at the
    // first nonzero result from next(). Numbers of one customer are expected in the order they
    // were added.
    PHONES.set(PHONES.key("PHO:KEYCUSTNUMBER"));
    while (PHONES.next() == 0) {
      // Area and phone are written as plain integers, without the pictures, so an area never typed
      // reads 0 and 555-9876 reads 5559876.
      out.push_back(PHO->CUSTNUMBER.str() + "/" + std::to_string(PHO->AREA) + "/" +
                    std::to_string(PHO->PHONE) + "/" + PHO->DESCRIPTION.str());
    }
    PHONES.restore(buffer);
    PHONES.setCurrent(current);
    return out;
  }
  // Runs a procedure as a browse would, with the request set just before it. When run() returns,
  // the procedure has either ended or is waiting at a window or message; ended tells which.
  // Nothing here resets ended, so a test that calls twice must do it.
  void call(void (*proc)(), int32_t request) {
    s.runtime().start([this, proc, request] {
      ProcRequest = request;
      proc();
      response = ProcResponse;
      ended = true;
    });
    ui().run();
  }
  // Columns count from 1, as in the list format, so page(3) takes element 2 of each row. A column
  // that does not exist throws instead of returning a blank.
  std::vector<std::string> page(int col) {
    std::vector<std::string> out;
    for (const auto& row : ui().rows("?LIST")) out.push_back(row.at(size_t(col - 1)));
    return out;
  }

  // As a member, the station exists before SetUp opens the files and outlives their release in
  // TearDown.
  qv::testing::Station s;
  int32_t response = -1;
  bool ended = false;
};

TEST_F(PhoneForm, ANewNumberBelongsToTheCustomerInMcustnoWhateverTheBufferHeld) {
  MCUSTNO = "C1";
  PHONES.clear();
  // A wrong customer is put in the buffer on purpose: the stored record must carry C1 from
  // MCUSTNO, not this value.
  PHO->CUSTNUMBER = "OTHER";
  call(UPDATEPHONES, RequestInsert);
  ASSERT_EQ(ui().top().title(), "Update Records...");
  EXPECT_EQ(ui().text("?MCUSTNO"), "C1");
  EXPECT_EQ(ui().text("?ACTIONMESSAGE"), "Record will be Added");
  EXPECT_EQ(ui().focusName(), "?PHO:AREA");  // the first entry; the number is only shown
  ui().type("?PHO:AREA", "555");
  ui().type("?PHO:PHONE", "5551234");
  ui().type("?PHO:DESCRIPTION", "Office");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(onFile(), (std::vector<std::string>{"C1/555/5551234/Office"}));
}

TEST_F(PhoneForm, AChangedNumberIsShownAndWrittenThroughThePictures) {
  addPhone("C2", 308, 5550000, "Home");
  PHONES.set(PHONES.key("PHO:KEYCUSTNUMBER"));
  // Watching is requested before the read, so that it applies to the record next() fetches, which
  // is the one the form will change.
  PHONES.watch();
  ASSERT_EQ(PHONES.next(), 0);
  MCUSTNO = "C2";
  call(UPDATEPHONES, RequestChange);
  EXPECT_EQ(ui().text("?PHO:AREA"), "(308)");
  EXPECT_EQ(ui().text("?PHO:PHONE"), "555-0000");
  EXPECT_EQ(ui().text("?ACTIONMESSAGE"), "Record will be Changed");
  ui().type("?PHO:AREA", "(402)");
  ui().type("?PHO:PHONE", "555-9876");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(onFile(), (std::vector<std::string>{"C2/402/5559876/Home"}));
}

// Nothing is typed here. OK alone rewrites the record from C2 to C9, because the customer comes
// from MCUSTNO even when an existing number is changed.
TEST_F(PhoneForm, ChangingANumberMovesItToTheCustomerInMcustno) {
  addPhone("C2", 308, 5550000, "Home");
  PHONES.set(PHONES.key("PHO:KEYCUSTNUMBER"));
  PHONES.watch();
  ASSERT_EQ(PHONES.next(), 0);
  MCUSTNO = "C9";
  call(UPDATEPHONES, RequestChange);
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(onFile(), (std::vector<std::string>{"C9/308/5550000/Home"}));
}

TEST_F(PhoneForm, ABlankCustomerNumberIsKeptAsBlank) {
  MCUSTNO = "";
  PHONES.clear();
  call(UPDATEPHONES, RequestInsert);
  EXPECT_EQ(ui().text("?MCUSTNO"), "");
  ui().type("?PHO:PHONE", "1234567");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  EXPECT_EQ(onFile(), (std::vector<std::string>{"/0/1234567/"}));
}

TEST_F(PhoneForm, DeletingANumberAsksFirst) {
  addPhone("C1", 555, 1111111, "Old");
  PHONES.set(PHONES.key("PHO:KEYCUSTNUMBER"));
  PHONES.watch();
  ASSERT_EQ(PHONES.next(), 0);
  call(UPDATEPHONES, RequestDelete);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Confirm Delete");
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_TRUE(onFile().empty());
}

TEST_F(PhoneForm, StartedFromATelephoneListTheNewNumberIsHighlighted) {
  addPhone("C1", 555, 1111111, "Shop");
  addPhone("C3", 555, 3333333, "Depot");
  MCUSTNO = "C2";
  s.start(PhoneList);
  ASSERT_EQ(ui().top().title(), "Test Phones");
  ui().press("?INSERT");
  ASSERT_EQ(ui().top().title(), "Update Records...");
  ui().type("?PHO:PHONE", "2222222");
  ui().type("?PHO:DESCRIPTION", "Office");
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), "Test Phones");
  EXPECT_EQ(page(1), (std::vector<std::string>{"C1", "C2", "C3"}));
  EXPECT_EQ(page(3), (std::vector<std::string>{"111-1111", "222-2222", "333-3333"}));
  // C2 sorts between C1 and C3, so the new number is expected on row 2 and the highlight must have
  // followed it there.
  EXPECT_EQ(ui().selectedRow("?LIST"), 2);

  // Change from the list: the form shows the highlighted number.
  ui().click("?LIST", 3);
  ui().press("?CHANGE");
  ASSERT_EQ(ui().top().title(), "Update Records...");
  EXPECT_EQ(ui().text("?PHO:DESCRIPTION"), "Depot");
  // MCUSTNO still holds C2 while the form shows C3's number. Cancel must leave that record with
  // C3, which the file check below confirms.
  ui().press("?CANCEL");
  ASSERT_EQ(ui().top().title(), "Test Phones");
  EXPECT_EQ(onFile(), (std::vector<std::string>{"C1/555/1111111/Shop", "C2/0/2222222/Office",
                                                "C3/555/3333333/Depot"}));
}

// ---- a telephone list embedded in a customer's form ----

class EmbeddedList : public PhoneForm {
 protected:
  // C2's number is added between the two of C1, so a list that ignored its range would show three
  // rows. The customer is read watched before the form starts, and each test begins with that form
  // open and waiting.
  void SetUp() override {
    PhoneForm::SetUp();
    addCustomer("C1", "First");
    addCustomer("C2", "Second");
    addPhone("C1", 555, 1111111, "Shop");
    addPhone("C2", 555, 2222222, "Office");
    addPhone("C1", 555, 1112222, "Fax");
    CUSTOMER.clear();
    CUS->CUSTNUMBER = "C1";
    CUSTOMER.watch();
    ASSERT_EQ(CUSTOMER.get(CUSTOMER.key("CUS:KEYCUSTNUMBER")), 0);
    call(CustomerWithPhones, RequestChange);
    ASSERT_EQ(ui().top().title(), "Test Customer");
  }
};

TEST_F(EmbeddedList, TheListShowsTheNumbersOfTheFormsCustomer) {
  EXPECT_EQ(page(4), (std::vector<std::string>{"Shop", "Fax"}));
  EXPECT_EQ(ui().selectedRow("?LIST"), 1);
  EXPECT_EQ(MCUSTNO, "C1");  // the number field got the focus first
}

TEST_F(EmbeddedList, AnotherCustomerNumberRefillsTheListAtTheNextRefresh) {
  ui().type("?CUS:CUSTNUMBER", "C2");
  ui().tab();
  EXPECT_EQ(page(4), (std::vector<std::string>{"Shop", "Fax"}));  // no refresh yet
  ui().click("?LIST", 1);  // a new selection refreshes the window
  EXPECT_EQ(page(4), (std::vector<std::string>{"Office"}));
  EXPECT_EQ(CUS->CUSTNUMBER, "C2");
}

TEST_F(EmbeddedList, ANumberAddedFromTheListClosesTheFormWithoutTheSaveQuestion) {
  ui().press("?INSERT");
  ASSERT_EQ(ui().top().title(), "Update Records...");
  EXPECT_EQ(ui().text("?MCUSTNO"), "C1");
  ui().type("?PHO:PHONE", "1113333");
  ui().type("?PHO:DESCRIPTION", "Mobile");
  ui().press("?OK");
  ASSERT_EQ(ui().top().title(), "Test Customer");
  EXPECT_EQ(page(4), (std::vector<std::string>{"Shop", "Fax", "Mobile"}));
  ASSERT_NE(g_customerForm, nullptr);
  EXPECT_EQ(g_customerForm->LocalResponse, ResponseCompleted);
  // Only the response was taken over from the telephone form. The customer form's own request is
  // still Change, although the list has just run an Insert.
  EXPECT_EQ(g_customerForm->LocalRequest, RequestChange);

  // The phone form's answer is the customer form's now: the close box asks nothing.
  ui().close();
  EXPECT_FALSE(ui().hasMessage());
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(onFile(), (std::vector<std::string>{"C1/555/1111111/Shop", "C1/555/1112222/Fax",
                                                "C1/0/1113333/Mobile", "C2/555/2222222/Office"}));
}

TEST_F(EmbeddedList, OkAndCancelReReadTheHighlightedNumberFirst) {
  struct Case {
    const char* button;
    const char* shown;   // the description on the page
    const char* stored;  // what the file holds by the time the button is pressed
  };
  // The order of the cases matters, as both work on the same record: the first stores "Fax line",
  // which is what the second finds on the page before storing "Fax number".
  const Case cases[] = {{"?CANCEL", "Fax", "Fax line"}, {"?OK", "Fax line", "Fax number"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // SetUp has already opened the form for the first case. Cancel ended it, so the second needs
    // the customer read again and a new form.
    if (std::string(c.button) == "?OK") {
      CUSTOMER.clear();
      CUS->CUSTNUMBER = "C1";
      CUSTOMER.watch();
      ASSERT_EQ(CUSTOMER.get(CUSTOMER.key("CUS:KEYCUSTNUMBER")), 0);
      call(CustomerWithPhones, RequestChange);
    }
    ended = false;
    ui().click("?LIST", 2);
    ASSERT_EQ(PHO->DESCRIPTION, c.shown);
    // The stored record changes behind the page.
    PHONES.set(PHONES.key("PHO:KEYCUSTNUMBER"));
    // The empty loop stops with the wanted record current, so that change() rewrites that one.
    while (PHONES.next() == 0 && PHO->DESCRIPTION != c.shown) {
    }
    PHO->DESCRIPTION = c.stored;
    ASSERT_EQ(PHONES.change(), 0);
    // change() leaves the stored text in the buffer, where the last check would find it without
    // any read. Overwriting it means the check passes only if the button fetched the record again.
    PHO->DESCRIPTION = "not read";
    ui().press(c.button);
    ASSERT_TRUE(ended);
    EXPECT_EQ(PHO->DESCRIPTION, c.stored);
  }
}

}  // namespace
