// Two windows on one file, each started from the frame on a thread of its own, keep their own
// records: what one form shows, and saves, is never the other's record or telephone numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dictionary.h"
#include "masters/masters.h"
#include "platform/runtime/events.h"
#include "shell/frame.h"
#include "shell/globals.h"
#include "tests/masters/masters_support.h"

using namespace qv;
using namespace qv::masters_test;

namespace {

// A master file whose form has a telephone list, as the frame offers it.
struct MasterCase {
  const char* name;
  const char* button;  // on the frame's toolbar
  const char* browse;  // its title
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
    {"Customers", "?CUSTOMERSBUTTON", "Browse Customers", "Customer Update", &data::CUSTOMER,
     "CUS:KEYCUSTNUMBER", "CUS:CUSTNUMBER", "CUS:ADDRESS", "CUS:COMPANY", &data::PHONES,
     "PHO:CUSTNUMBER", "PHO:PHONE"},
    {"Suppliers", "?SUPPLIERSBUTTON", "Browse Suppliers", "Supplier Update", &data::QVVENDOR,
     "VEN:VNUMNDX", "VEN:VNUM", "VEN:VADR1", "VEN:VNAME", &data::VPHONES, "VPH:VNUM", "VPH:PHONE"},
};

std::string control(const char* field) { return std::string("?") + field; }

class OwnRecords : public MastersTest, public ::testing::WithParamInterface<MasterCase> {
 protected:
  rt::Window* frame = nullptr;

  void SetUp() override {
    const MasterCase& m = GetParam();
    use({m.file, m.phones});
    put(*m.file, {{m.number, "C1"}, {m.company, "Alpha Traders"}});
    put(*m.file, {{m.number, "C2"}, {m.company, "Beta Stores"}});
    put(*m.phones, {{m.phoneOwner, "C1"}, {m.phoneNumber, "1111111"}});
    put(*m.phones, {{m.phoneOwner, "C2"}, {m.phoneNumber, "2222222"}});
    start(MAIN);
    frame = ui().find("MAIN$APPFRAME");
    ASSERT_NE(frame, nullptr);
  }

  // A browse from the frame's toolbar, its row with the given number changed in its form.
  rt::Window* changeFromNewBrowse(const char* number) {
    const MasterCase& m = GetParam();
    ui().activate(*frame);
    ui().press(m.button);
    EXPECT_EQ(ui().top().title(), m.browse);
    const Rows numbers = page(1);
    for (size_t row = 0; row < numbers.size(); ++row) {
      if (numbers[row] == number || page(2)[row] == number) ui().click("?LIST", int(row) + 1);
    }
    ui().press("?CHANGE");
    EXPECT_EQ(ui().top().title(), m.form);
    return &ui().top();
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

}  // namespace
