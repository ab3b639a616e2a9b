/*
 * Supplies the browse tests with two small update forms, the browse configurations and windows,
 * and the fixture methods that store records, start a browse and read its page. Both forms go
 * through one routine whose entries are bound to the shared record buffers, so a write takes
 * whatever the buffer holds at that moment. A test stores its records first, then calls start(),
 * which keeps the window title; browse(), engine(), page() and highlighted() find the running
 * window by that title.
 */
#include "tests/engines/browse_support.h"

#include "data/file_use.h"
#include "data/std_message.h"
#include "platform/runtime/procedures.h"
#include "shell/globals.h"
#include "shell/procedure.h"

namespace qv::browse_test {

using data::CUS;
using data::CUSTOMER;
using data::PHO;
using data::PHONES;
using rt::ControlDesc;
using rt::ControlKind;

// Each run of the phone form overwrites this and nothing here resets it, so it keeps the value of
// an earlier run if the form did not start.
std::string g_phoneOwnerAtEntry;

namespace {

// Strips spaces and no other whitespace: "  A B " gives b = 2 and e = 4, so three characters, "A
// B". The early return covers a blank cell, where b would be npos and substr would throw.
std::string trimmed(std::string s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

using rt::control;

// The cell binds the entry to a field of the record buffer, which is why runForm can call add() or
// change() without first copying anything out of the window.
ControlDesc entry(std::string name, qv::Cell use, std::string picture, int y) {
  ControlDesc c = control(ControlKind::Entry, std::move(name), {60, y, 100, 12});
  c.use = use;
  c.picture = std::move(picture);
  return c;
}

// One form for both stand-ins: the record's fields in entries, OK writes, Cancel leaves.
void runForm(files::DataFile& file, const char* title, std::vector<ControlDesc> entries) {
  // Has to come first: the request is read from this frame, the response is left in it, and the
  // release of the file hangs on its exit.
  ProcedureFrame self;
  data::useFile(file);
  // Registered right after useFile, so the early return of a delete and the normal end of the loop
  // both release the file.
  self.atExit([&file] { data::releaseFile(file); });
  // A delete opens no window. The && keeps remove() from running unless OK was answered, and a
  // cancelled or failed delete leaves LocalResponse as the frame set it.
  if (self.LocalRequest == RequestDelete) {
    if (ShowStdMessage(32) == rt::BUTTON_OK && file.remove() == files::kOk) {
      self.LocalResponse = ResponseCompleted;
    }
    return;
  }
  rt::WindowDesc d;
  d.title = title;
  d.controls = std::move(entries);
  d.controls.push_back(control(ControlKind::Button, "?OK", {10, 80, 40, 14}, "OK"));
  d.controls.push_back(control(ControlKind::Button, "?CANCEL", {60, 80, 40, 14}, "Cancel"));
  // Declared after self, so the window is destroyed before the frame is.
  rt::Window w(d);
  while (w.accept()) {
    if (w.event() != rt::EVENT_ACCEPTED) continue;
    if (w.field() == w.feq("?OK")) {
      // Deletes have already returned, so every request other than an insert ends up in change().
      int rc = self.LocalRequest == RequestInsert ? file.add() : file.change();
      if (rc == files::kOk) {
        self.LocalResponse = ResponseCompleted;
        // The response is set before the close is posted; nothing breaks out of the loop, which
        // ends when accept() returns false.
        w.post(rt::EVENT_CLOSEWINDOW);
      } else {
        // No close is posted on a failed write, so the loop goes on and the user can try OK again.
        // Codes other than kChangedByOther show just the file name.
        ShowStdMessage(
            15, rc == files::kChangedByOther ? "Record Changed by Another Station" : file.name());
      }
    } else if (w.field() == w.feq("?CANCEL")) {
      self.LocalResponse = ResponseCancelled;
      w.post(rt::EVENT_CLOSEWINDOW);
    }
  }
}

void TestUpdateCustomer() {
  runForm(CUSTOMER, kCustomerFormTitle,
          {entry("?CUS:CUSTNUMBER", qv::cellOf(CUS->CUSTNUMBER), "s7", 10),
           entry("?CUS:COMPANY", qv::cellOf(CUS->COMPANY), "s30", 30)});
}

void TestUpdatePhones() {
  // Read before runForm uses the file, so it is the owner the caller left in the buffer. The form
  // has no entry for it.
  g_phoneOwnerAtEntry = PHO->CUSTNUMBER.str();
  runForm(PHONES, kPhoneFormTitle, {entry("?PHO:PHONE", qv::cellOf(PHO->PHONE), "", 10)});
}

// Static objects, so both names are registered during static initialisation and no test has to
// call anything.
const rt::ProcedureRegistration registerCustomerForm(kCustomerForm, &TestUpdateCustomer);
const rt::ProcedureRegistration registerPhoneForm(kPhoneForm, &TestUpdatePhones);

// Builds the window shared by both browses. Without tabs there is no sheet either; the list and
// the buttons are the same in both cases.
rt::WindowDesc browseWindow(const std::string& title, const std::string& format,
                            const std::vector<std::string>& tabs, int rows) {
  rt::WindowDesc d;
  d.name = "BROWSETEST$BROWSEWINDOW";
  d.title = title;
  d.at = {0, 0, 300, 200};
  if (!tabs.empty()) {
    d.controls.push_back(control(ControlKind::Sheet, "?SHEET1", {2, 2, 296, 150}));
    for (size_t i = 0; i < tabs.size(); ++i) {
      // Numbered from 1 to match the orders in the configurations: tabs[0] becomes "?TAB1", the
      // tab named by the first order.
      ControlDesc t = control(ControlKind::Tab, "?TAB" + std::to_string(i + 1), {}, tabs[i]);
      t.parent = "?SHEET1";
      d.controls.push_back(t);
    }
  }
  // The height grows by 10 for each row asked for: 5 rows give 60. page() compares the rows it
  // finds with what the window then reports as visible.
  ControlDesc list = control(ControlKind::List, "?LIST", {6, 18, 288, 10 + 10 * rows}, format);
  list.imm = true;
  list.vscroll = true;
  d.controls.push_back(list);
  d.controls.push_back(control(ControlKind::Button, "?SELECT", {6, 170, 40, 14}, "&SELECT"));
  d.controls.push_back(control(ControlKind::Button, "?INSERT", {60, 170, 40, 14}, "&Insert"));
  d.controls.push_back(control(ControlKind::Button, "?CHANGE", {110, 170, 40, 14}, "&Change"));
  d.controls.push_back(control(ControlKind::Button, "?DELETE", {160, 170, 40, 14}, "&Delete"));
  d.controls.push_back(control(ControlKind::Button, "?CLOSE", {250, 170, 40, 14}, "Close"));
  return d;
}

}  // namespace

engines::BrowseConfig customersConfig(const std::string& updateProcedure) {
  engines::BrowseConfig c;
  c.file = &CUSTOMER;
  c.fileDescription = "Customer";
  // Same order as the columns in the format of customersWindow; the two have to be changed
  // together.
  c.columns = {"CUS:CUSTNUMBER", "CUS:COMPANY", "CUS:PDSALES"};
  c.sheet = "?SHEET1";
  c.orders = {{"CUS:KEYCUSTNUMBER", "?TAB1", "CUS:CUSTNUMBER"},
              {"CUS:KEYCOMPANY", "?TAB2", "CUS:COMPANY"}};
  c.updateProcedure = updateProcedure;
  return c;
}

rt::WindowDesc customersWindow(int rows) {
  return browseWindow("Test Customers", "28L|~Cust-No~@s7@120L|~Name~@s30@44R|~Pd Sales~@n-11.2@",
                      {"By Cust No.", "By Name"}, rows);
}

// Sets no update procedure, unlike customersConfig, so that member keeps its default.
engines::BrowseConfig itemsConfig() {
  engines::BrowseConfig c;
  c.file = &data::QVINV;
  c.fileDescription = "QVINV";
  c.columns = {"INV:NUM", "INV:LOC", "INV:VNDNO"};
  c.sheet = "?SHEET1";
  c.orders = {{"INV:INVNDX", "?TAB1", "INV:NUM"},
              {"INV:LOCNDX", "?TAB2", "INV:LOC"},
              {"INV:VNDNONDX", "?TAB3", "INV:VNDNO"}};
  return c;
}

rt::WindowDesc itemsWindow(int rows) {
  return browseWindow("Test Items", "60L|~NUMBER~@s15@48L|~LOC~@s12@28L|~Vendor#~@s7@",
                      {"By Number", "By Location", "By Vendor No"}, rows);
}

void BrowseTest::addCustomer(const std::string& number, const std::string& name,
                             const std::string& address) {
  if (!CUSTOMER.isOpen()) {
    ASSERT_EQ(data::openOrCreate(CUSTOMER), files::kOk);
  }
  // Cleared before so that fields not set here carry nothing over from an earlier record, and
  // again after the add so that the next user of the buffer starts empty.
  CUSTOMER.clear();
  CUS->CUSTNUMBER = number;
  CUS->COMPANY = name;
  CUS->ADDRESS = address;
  ASSERT_EQ(CUSTOMER.add(), files::kOk) << number;
  CUSTOMER.clear();
}

void BrowseTest::addCustomers(int n) {
  for (int i = 1; i <= n; ++i) {
    // Two digits keep text order equal to number order: 2 gives "C02", which sorts before "C12".
    // From 100 on this breaks, as "C100" sorts before "C11".
    std::string nn = (i < 10 ? "0" : "") + std::to_string(i);
    addCustomer("C" + nn, "Name " + nn);
  }
}

void BrowseTest::addItem(const std::string& number, const std::string& location,
                         const std::string& vendor) {
  if (!data::QVINV.isOpen()) {
    ASSERT_EQ(data::openOrCreate(data::QVINV), files::kOk);
  }
  data::QVINV.clear();
  data::INV->NUM = number;
  data::INV->LOC = location;
  data::INV->VNDNO = vendor;
  ASSERT_EQ(data::QVINV.add(), files::kOk) << number;
  data::QVINV.clear();
}

void BrowseTest::addPhone(const std::string& customer, int32_t phone) {
  if (!PHONES.isOpen()) {
    ASSERT_EQ(data::openOrCreate(PHONES), files::kOk);
  }
  PHONES.clear();
  PHO->CUSTNUMBER = customer;
  PHO->PHONE = phone;
  ASSERT_EQ(PHONES.add(), files::kOk);
  PHONES.clear();
}

void BrowseTest::start(const engines::BrowseConfig& config, const rt::WindowDesc& desc,
                       int32_t request) {
  title_ = desc.title;
  ended = false;
  response = -1;
  // Captures copies, because the browse can still be running after start() has returned and the
  // caller's temporaries are gone.
  s.runtime().start([this, config, desc, request] {
    ProcRequest = request;
    engines::RunBrowse(config, desc);
    response = ProcResponse;
    // Set last, so a test that sees ended also sees the final response.
    ended = true;
  });
  ui().run();
}

rt::Window& BrowseTest::browse() {
  rt::Window* w = ui().find(title_);
  // Throws instead of returning null, so a test that reads a browse already closed stops here with
  // a clear reason.
  if (!w) throw std::logic_error("the browse window is not open");
  return *w;
}

const engines::BrowseList& BrowseTest::engine() {
  const rt::ListSource* source = browse().control("?LIST").source;
  // A cast of a null source gives null too, so a list without a source and one with another kind
  // of source end in the same throw.
  const auto* list = dynamic_cast<const engines::BrowseList*>(source);
  if (!list) throw std::logic_error("the list is not fed by a browse list");
  return *list;
}

std::vector<std::string> BrowseTest::page(int col) {
  rt::Window& w = browse();
  int f = w.feq("?LIST");
  const int visible = w.visibleRows(f);
  const int rows = w.control(f).source ? w.control(f).source->rows() : 0;
  // These checks do not stop the test: the page is still returned, so a failure shows both the
  // counts and the rows.
  EXPECT_LE(rows, visible) << "the page holds more entries than the list shows rows";
  EXPECT_LE(engine().PageQueue.records(), visible);
  EXPECT_EQ(engine().RowCount, engine().PageQueue.records());
  std::vector<std::string> out;
  for (int r = 1; r <= rows; ++r) out.push_back(trimmed(w.cellText(f, r, col)));
  return out;
}

std::string BrowseTest::highlighted(int col) {
  rt::Window& w = browse();
  int f = w.feq("?LIST");
  int r = w.listSelection(f);
  const int rows = w.control(f).source ? w.control(f).source->rows() : 0;
  // List rows count from 1. No selection, or one past the last row, gives "", and so does a
  // highlighted cell that is blank.
  if (r < 1 || r > rows) return "";
  return trimmed(w.cellText(f, r, col));
}

}  // namespace qv::browse_test
