// Two windows on one file, each started from the frame on a thread of its own, keep their own
// records: what one form shows, and saves, is never the other's record or telephone numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "masters/masters.h"
#include "platform/runtime/events.h"
#include "shell/frame.h"
#include "shell/globals.h"
#include "tests/support/masters_support.h"
#include "tests/support/other_station.h"
#include "tests/support/station.h"

using namespace qv;
using namespace qv::masters_test;

namespace {

// A master file whose form has a telephone list, as the frame offers it.
struct MasterCase {
  const char* name;
  const char* button;  // on the frame's toolbar
  const char* form;
  files::DataFile* file;
  const char* key;
  const char* number;  // field and control of the record's number
  const char* edited;  // the field typed into
  const char* company;
  files::DataFile* phones;
  const char* phoneOwner;
  const char* phoneNumber;
};

const MasterCase kMasters[] = {
    {"Customers", "?CUSTOMERSBUTTON", "Customer Update", &data::CUSTOMER, "CUS:KEYCUSTNUMBER",
     "CUS:CUSTNUMBER", "CUS:ADDRESS", "CUS:COMPANY", &data::PHONES, "PHO:CUSTNUMBER", "PHO:PHONE"},
    {"Suppliers", "?SUPPLIERSBUTTON", "Supplier Update", &data::QVVENDOR, "VEN:VNUMNDX", "VEN:VNUM",
     "VEN:VADR1", "VEN:VNAME", &data::VPHONES, "VPH:VNUM", "VPH:PHONE"},
};

void PrintTo(const MasterCase& m, std::ostream* os) { *os << m.name; }

std::string control(const char* field) { return std::string("?") + field; }

// A browse started from the frame's toolbar, and its row showing `number` in the first column
// changed in its form: the form, now in front; nullptr when the browse has no such row.
rt::Window* changeFromNewBrowse(ui::Headless& ui, rt::Window& frame, const char* button,
                                const char* number) {
  ui.activate(frame);
  ui.press(button);
  const auto rows = ui.rows("?LIST");
  int found = 0;
  for (size_t row = 0; row < rows.size(); ++row)
    if (rows[row].at(0).find(number) != std::string::npos) found = int(row) + 1;
  if (!found) return nullptr;
  ui.click("?LIST", found);
  ui.press("?CHANGE");
  return &ui.top();
}

// The program started as the user starts it, its frame in front.
class FromTheFrame : public MastersTest {
 protected:
  rt::Window* frame = nullptr;

  void startFrame() {
    start(MAIN);
    frame = ui().find("MAIN$APPFRAME");
    ASSERT_NE(frame, nullptr);
  }
  rt::Window* changeFromNewBrowse(const char* button, const char* number, const char* form) {
    rt::Window* w = ::changeFromNewBrowse(ui(), *frame, button, number);
    EXPECT_NE(w, nullptr) << number;
    EXPECT_EQ(ui().top().title(), form);
    return w;
  }
};

class OwnRecords : public FromTheFrame, public ::testing::WithParamInterface<MasterCase> {
 protected:
  void SetUp() override {
    const MasterCase& m = GetParam();
    use({m.file, m.phones});
    put(*m.file, {{m.number, "C1"}, {m.company, "Alpha Traders"}});
    put(*m.file, {{m.number, "C2"}, {m.company, "Beta Stores"}});
    put(*m.phones, {{m.phoneOwner, "C1"}, {m.phoneNumber, "1111111"}});
    put(*m.phones, {{m.phoneOwner, "C2"}, {m.phoneNumber, "2222222"}});
    startFrame();
  }
  rt::Window* changeFromNewBrowse(const char* number) {
    return FromTheFrame::changeFromNewBrowse(GetParam().button, number, GetParam().form);
  }

  void expectShows(rt::Window* form, const char* number, const char* edited, const char* phone) {
    const MasterCase& m = GetParam();
    ui().activate(*form);
    EXPECT_EQ(ui().text(control(m.number)), number);
    EXPECT_EQ(ui().text(control(m.edited)), edited);
    Rows phones;
    for (const auto& row : ui().rows("?LIST"))
      for (const std::string& cell : row)
        if (cell.find(phone) != std::string::npos) phones.push_back(phone);
    EXPECT_EQ(phones, Rows{phone}) << "the telephone list of " << number;
  }

  Rows stored() {
    const MasterCase& m = GetParam();
    return onFile(*m.file, m.key, {m.number, m.edited});
  }
};

TEST_P(OwnRecords, TwoFormsOnOneFileEachShowAndSaveTheirOwnRecord) {
  const MasterCase& m = GetParam();
  rt::Window* first = changeFromNewBrowse("C1");
  ui().type(control(m.edited), "1 Elm Street");
  ui().tab();
  rt::Window* second = changeFromNewBrowse("C2");
  ui().type(control(m.edited), "2 Oak Road");
  ui().tab();

  expectShows(first, "C1", "1 Elm Street", "111-1111");
  expectShows(second, "C2", "2 Oak Road", "222-2222");
  expectShows(first, "C1", "1 Elm Street", "111-1111");

  ui().press("?OK");
  EXPECT_FALSE(ui().hasMessage()) << ui().message().text;
  expectShows(second, "C2", "2 Oak Road", "222-2222");
  ui().press("?OK");
  EXPECT_FALSE(ui().hasMessage()) << ui().message().text;
  EXPECT_EQ(stored(), (Rows{"C1|1 Elm Street", "C2|2 Oak Road"}));
}

INSTANTIATE_TEST_SUITE_P(Masters, OwnRecords, ::testing::ValuesIn(kMasters),
                         [](const auto& info) { return std::string(info.param.name); });

// Each item form opens its location look-up; the picks land in the form that asked for them.
TEST_F(FromTheFrame, TwoItemFormsWithTheirLookUpsOpenEachTakeTheirOwnPick) {
  use({&data::QVINV, &data::QVLOCS});
  put(data::QVINV, {{"INV:NUM", "I1"}, {"INV:DESC", "Hinges"}});
  put(data::QVINV, {{"INV:NUM", "I2"}, {"INV:DESC", "Brackets"}});
  put(data::QVLOCS, {{"LOC:LOCNO", "A1"}});
  put(data::QVLOCS, {{"LOC:LOCNO", "B2"}});
  startFrame();
  rt::Window* first = changeFromNewBrowse("?INVENTORYBUTTON", "I1", "Update Inventory");
  ui().focus("?INV:LOC");
  rt::Window* firstLookUp = &ui().top();
  ASSERT_EQ(firstLookUp->title(), "Browse Location");
  rt::Window* second = changeFromNewBrowse("?INVENTORYBUTTON", "I2", "Update Inventory");
  ui().focus("?INV:LOC");
  ASSERT_EQ(ui().top().title(), "Browse Location");
  ui().doubleClick("?LIST", 2);
  ASSERT_EQ(&ui().top(), second);
  EXPECT_EQ(ui().text("?INV:LOC"), "B2");

  ui().activate(*firstLookUp);
  ui().doubleClick("?LIST", 1);
  ASSERT_EQ(&ui().top(), first);
  EXPECT_EQ(ui().text("?INV:NUM"), "I1");
  EXPECT_EQ(ui().text("?INV:LOC"), "A1");
  ui().press("?OK");
  ui().activate(*second);
  EXPECT_EQ(ui().text("?INV:NUM"), "I2");
  ui().press("?OK");
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(onFile(data::QVINV, "INV:INVNDX", {"INV:NUM", "INV:DESC", "INV:LOC"}),
            (Rows{"I1|Hinges|A1", "I2|Brackets|B2"}));
}

// The customer list reads every customer into its own buffer, page after page, while the form
// beside it keeps the customer it was given and what the user typed.
TEST_F(FromTheFrame, ACustomerFormBesideTheCustomerListKeepsItsRecord) {
  use({&data::CUSTOMER});
  for (const char* n : {"C1", "C2", "C3"}) put(data::CUSTOMER, {{"CUS:CUSTNUMBER", n}});
  startFrame();
  rt::Window* form = changeFromNewBrowse("?CUSTOMERSBUTTON", "C1", "Customer Update");
  ui().type("?CUS:ADDRESS", "1 Elm Street");
  ui().tab();
  ui().activate(*frame);
  ui().chooseMenu("?CUSTOMERSPRINTCUSTOMERLIST");
  while (rt::Window* w = ui().find("CUSTOMERLIST$PROGRESSWINDOW")) {
    ASSERT_FALSE(ui().hasMessage());
    ui().fireTimer(*w);
  }
  ASSERT_NE(ui().find("Print Preview"), nullptr);
  EXPECT_EQ(data::CUSTOMER.records(), 3);

  ui().activate(*form);
  EXPECT_EQ(ui().text("?CUS:CUSTNUMBER"), "C1");
  EXPECT_EQ(ui().text("?CUS:ADDRESS"), "1 Elm Street");
  ui().press("?OK");
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_EQ(onFile(data::CUSTOMER, "CUS:KEYCUSTNUMBER", {"CUS:CUSTNUMBER", "CUS:ADDRESS"}),
            (Rows{"C1|1 Elm Street", "C2|", "C3|"}));
}

// A second station with two customer forms of its own open and typed into, saved on release.
int twoFormsElsewhere(const std::filesystem::path& dir) {
  qv::testing::Station other(dir);
  other.start(MAIN);
  ui::Headless& ui = other.ui();
  rt::Window* frame = ui.find("MAIN$APPFRAME");
  if (!frame) return 2;
  std::vector<rt::Window*> forms;
  for (const char* n : {"C3", "C4"}) {
    rt::Window* form = changeFromNewBrowse(ui, *frame, "?CUSTOMERSBUTTON", n);
    if (!form) return 3;
    ui.type("?CUS:ADDRESS", std::string(n) + " Harbour Row");
    ui.tab();
    forms.push_back(form);
  }
  qv::testing::reportReady();
  qv::testing::waitForRelease();
  for (rt::Window* form : forms) {
    ui.activate(*form);
    ui.press("?OK");
    if (ui.hasMessage()) return 4;
  }
  return 0;
}
QV_STATION_SCENARIO("masters-two-forms", twoFormsElsewhere);

TEST_F(FromTheFrame, TwoStationsWithTwoFormsEachSaveAllFourRecords) {
  use({&data::CUSTOMER});
  for (const char* n : {"C1", "C2", "C3", "C4"}) put(data::CUSTOMER, {{"CUS:CUSTNUMBER", n}});
  startFrame();
  std::vector<rt::Window*> forms;
  for (const char* n : {"C1", "C2"}) {
    forms.push_back(changeFromNewBrowse("?CUSTOMERSBUTTON", n, "Customer Update"));
    ui().type("?CUS:ADDRESS", std::string(n) + " Elm Street");
    ui().tab();
  }
  qv::testing::OtherStation other("masters-two-forms", s.dir());
  ASSERT_TRUE(other.ready());
  for (rt::Window* form : forms) {
    ui().activate(*form);
    ui().press("?OK");
    EXPECT_FALSE(ui().hasMessage());
  }
  other.release();
  EXPECT_EQ(other.finish(), 0);
  EXPECT_EQ(
      onFile(data::CUSTOMER, "CUS:KEYCUSTNUMBER", {"CUS:CUSTNUMBER", "CUS:ADDRESS"}),
      (Rows{"C1|C1 Elm Street", "C2|C2 Elm Street", "C3|C3 Harbour Row", "C4|C4 Harbour Row"}));
}

}  // namespace
