// The windows of the master files on the desktop, filled with the widest values their fields
// take: every label, button and value readable in full, no control over another or outside its
// window, every list column holding its header and values as its format string sizes it. A
// picture of each window goes to the shots folder for people to look at.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "masters/masters.h"
#include "platform/ui_qt/list_view.h"
#include "platform/ui_qt/window_view.h"
#include "shell/globals.h"
#include "tests/ui_qt/desk.h"

using namespace qv;
using namespace qv::testing;

namespace {

// Everything on file that the windows show.
void fill() {
  // The first customer carries the wide values, most amounts with a minus sign, which takes room
  // too. Its number C100234 ties the phones to it and is the key the customer forms are opened
  // with.
  put(data::CUSTOMER, {{"CUS:CUSTNUMBER", "C100234"},
                       {"CUS:COMPANY", "Northern Catering Supplies Ltd"},
                       {"CUS:ADDRESS", "Unit 14, Riverside Trading Est"},
                       {"CUS:ADDRESS2", "142 Commercial Road East"},
                       {"CUS:CITYSTZIP", "Newcastle upon Tyne NE1 4XD"},
                       {"CUS:DEDUCT", "0.1250"},
                       {"CUS:DEDUCTDESC", "Trade disc."},
                       {"CUS:TAX1", "0.2000"},
                       {"CUS:TAX1DESC", "VAT standard"},
                       {"CUS:TAX2", "0.0500"},
                       {"CUS:TAX2DESC", "VAT reduced"},
                       {"CUS:TAX3", "0.0175"},
                       {"CUS:TAX3DESC", "Local levy"},
                       {"CUS:PDSALES", "-1234567.89"},
                       {"CUS:PDTAX1", "-9876543.21"},
                       {"CUS:PDTAX2", "1234567.89"},
                       {"CUS:PDTAX3", "45.10"},
                       {"CUS:TOTALSALES", "-9999999.99"},
                       {"CUS:DAY30", "-8765432.10"},
                       {"CUS:AREC", "Y"}});
  // A second, short record gives the browse a row of narrow values and empty fields beside the
  // wide one.
  put(data::CUSTOMER, {{"CUS:CUSTNUMBER", "C2"}, {"CUS:COMPANY", "Best Foods"}});
  for (auto [number, what] : {std::pair{"2345678", "Accounts department"},
                              std::pair{"2349999", "Fax"}, std::pair{"2340000", "Warehouse"}}) {
    // The three records differ in number and description only; the customer number is what makes
    // them this customer's phones.
    put(data::PHONES, {{"PHO:CUSTNUMBER", "C100234"},
                       {"PHO:AREA", "191"},
                       {"PHO:PHONE", number},
                       {"PHO:DESCRIPTION", what}});
  }
  // S100987 is used three times: here, in the supplier's phones and as the vendor of the wide
  // inventory item. Change it in one place and the records no longer belong together.
  put(data::QVVENDOR, {{"VEN:VNUM", "S100987"},
                       {"VEN:VNAME", "Midland Fasteners & Fixing"},
                       {"VEN:VADR1", "Unit 7, Canal Side Works"},
                       {"VEN:VADR2", "Birmingham B18 6NE, England"},
                       {"VEN:VPHON", "(121)555-0188"},
                       {"VEN:VCONTACT", "Margaret Whitworth-Hughes"},
                       {"VEN:PERIOD", "-1234567.89"},
                       {"VEN:TODATE", "-12345678.90"}});
  put(data::QVVENDOR, {{"VEN:VNUM", "S2"}, {"VEN:VNAME", "Harbour Paper"}});
  for (auto [number, what] :
       {std::pair{"5550101", "Sales order desk (24h)"}, std::pair{"5550102", "Credit control"}}) {
    put(data::VPHONES,
        {{"VPH:VNUM", "S100987"}, {"VPH:AREA", "121"}, {"VPH:PHONE", number}, {"VPH:DESC", what}});
  }
  // The same text stands in INV:LOC of the wide item, and A1 in that of the short one, so both
  // items name a location that is on file.
  put(data::QVLOCS, {{"LOC:LOCNO", "WAREHOUSE-12"}});
  put(data::QVLOCS, {{"LOC:LOCNO", "A1"}});
  // The quantities and amounts are mostly negative and near the full width; the price has three
  // decimals where the others have two. The update form is opened on this item.
  put(data::QVINV, {{"INV:NUM", "BOLT-M10X50-ZP"},
                    {"INV:DESC", "Hex bolt M10 x 50 zinc pl."},
                    {"INV:UNIT", "BOX"},
                    {"INV:PRICE", "-12345.678"},
                    {"INV:LOC", "WAREHOUSE-12"},
                    {"INV:ONHAND", "-1234567.89"},
                    {"INV:TOTCOS", "-12345678.90"},
                    {"INV:MIN", "1234567.89"},
                    {"INV:VNDNO", "S100987"},
                    {"INV:ONORD", "1234567.89"},
                    {"INV:PDQPUR", "-1234567.89"},
                    {"INV:PDPUR", "-1234567.89"},
                    {"INV:PDQSAL", "-1234567.89"},
                    {"INV:PDSAL", "-1234567.89"},
                    {"INV:PDCOST", "-1234567.89"},
                    {"INV:YRQPUR", "-12345678.90"},
                    {"INV:YRPUR", "-12345678.90"},
                    {"INV:YRQSAL", "-12345678.90"},
                    {"INV:YRSAL", "-12345678.90"},
                    {"INV:YRCOST", "-1234567.89"},
                    {"INV:LASCOS", "-123456.78"}});
  // A second item with another supplier and location, so that the browse has more than one row to
  // put in order under each of its tabs.
  put(data::QVINV, {{"INV:NUM", "NUT-10"},
                    {"INV:DESC", "Nut, 10 mm"},
                    {"INV:UNIT", "EA"},
                    {"INV:PRICE", "0.25"},
                    {"INV:LOC", "A1"},
                    {"INV:ONHAND", "1200"},
                    {"INV:VNDNO", "S2"}});
  // Company 1 fills the titles and all five address lines and is the one the format form shows.
  // Company 2 has little more than a name and serves the browse.
  put(data::COMPANY, {{"COM:CONO", "1"},
                      {"COM:INVTITLE", "TAX INVOICE NO."},
                      {"COM:STMTTITLE", "MONTHLY STATEMT"},
                      {"COM:CO1", "Harbour Supplies & Ship Chandlery Limited"},
                      {"COM:CO2", "The Old Customs House, 14-16 Quay Street"},
                      {"COM:CO3", "Gunwharf Quays Commercial Estate, Unit 4B"},
                      {"COM:CO4", "Portsmouth, Hampshire, United Kingdom"},
                      {"COM:CO5", "Portsmouth PO1 3AB"},
                      {"COM:COL", "Terms: strictly 30 days"},
                      {"COM:COR", "VAT Reg. GB 123 4567 89"},
                      {"COM:INV", "N"}});
  put(data::COMPANY, {{"COM:CONO", "2"}, {"COM:CO1", "Second Street Traders"}});
}

// One window to check. The title is what finds the window and closes it again, so it must match
// exactly; the file name is also the stem for the pictures of further tabs.
struct Shot {
  const char* file;
  const char* title;
  std::function<void()> proc;
};

// Wraps a procedure that takes no arguments so that it can be started later with a request. The
// request travels in the global ProcRequest, so it is set when the wrapper runs, not when the
// table is built; otherwise every window would get the request of the last row.
template <void (*Proc)()>
std::function<void()> with(int32_t request, std::function<void()> before = {}) {
  return [request, before] {
    // An empty std::function throws when called, and the browses pass none.
    if (before) before();
    // Set after the preparation and directly before the call, so that nothing done in between can
    // leave another request behind.
    ProcRequest = request;
    Proc();
  };
}

}  // namespace

TEST(MastersWindows, EveryWindowIsReadableInFullAtItsSize) {
  using namespace qv::masters;
  Desk d;
  // Done once for all the windows, which therefore share these records; a window that changed one
  // would alter what the later ones show.
  fill();
  // Browses need only a request. A form in RequestChange is not told which record to change, so
  // its row reads one first. Two rows share the title "Update Records...", so each window must be
  // gone before the next one opens.
  const Shot shots[] = {
      {"masters_view_customers", "Browse Customers", with<VIEWCUSTOMERS>(RequestNone)},
      {"masters_update_customer", "Customer Update",
       with<UPDATECUSTOMER>(
           RequestChange,
           [] {
             readForForm(data::CUSTOMER, "CUS:KEYCUSTNUMBER", {{"CUS:CUSTNUMBER", "C100234"}});
           })},
      {"masters_update_phones", "Update Records...",
       with<UPDATEPHONES>(
           RequestChange,
           [] {
             // The phone form gets its owner through this global as well as through the record
             // read, and the two must name the same customer.
             MCUSTNO = "C100234";
             readForForm(data::PHONES, "PHO:KEYCUSTNUMBER", {{"PHO:CUSTNUMBER", "C100234"}});
           })},
      {"masters_view_suppliers", "Browse Suppliers", with<VIEWSUPPLIERS>(RequestSelect)},
      {"masters_update_suppliers", "Supplier Update",
       with<UPDATESUPPLIERS>(
           RequestChange,
           [] {
             readForForm(data::QVVENDOR, "VEN:VNUMNDX", {{"VEN:VNUM", "S100987"}});
           })},
      {"masters_update_supplier_phones", "Update Records...",
       with<UPDATESUPLLIERPHONES>(
           RequestChange,
           [] {
             // The same global now holds a supplier's number. It has to be set again, or the
             // customer's from the earlier row would still be there.
             MCUSTNO = "S100987";
             readForForm(data::VPHONES, "VPH:VPHONEKEY", {{"VPH:VNUM", "S100987"}});
           })},
      {"masters_view_inventory", "Browse Inventory", with<VIEWINVENTORY>(RequestNone)},
      {"masters_update_inventory", "Update Inventory",
       with<UPDATEINVENTORY>(
           RequestChange,
           [] {
             readForForm(data::QVINV, "INV:INVNDX", {{"INV:NUM", "BOLT-M10X50-ZP"}});
           })},
      {"masters_view_locations", "Browse Location", with<VIEWLOCATIONS>(RequestSelect)},
      {"masters_update_locations", "Update Location",
       with<UPDATELOCATIONS>(
           RequestChange,
           [] {
             readForForm(data::QVLOCS, "LOC:LOCNDX", {{"LOC:LOCNO", "WAREHOUSE-12"}});
           })},
      {"masters_view_company", "Company Invoice Formats", with<VIEWCOMPANY>(RequestNone)},
      {"masters_company_update", "Company Format",
       with<COMPANYUPDATE>(RequestChange,
                           [] {
                             readForForm(data::COMPANY, "COM:COMKEY", {{"COM:CONO", "1"}});
                           })},
  };
  for (const Shot& s : shots) {
    QWidget* sub = openReadable(d, s.proc, s.title, s.file);
    // A null here ends the whole test, since the steps below need the window.
    ASSERT_NE(sub, nullptr);
    // The title is a plain pointer; without the std::string the comparison would be of addresses,
    // not of text.
    if (std::string(s.title) == "Browse Inventory") {
      // The other orders, with their tabs.
      for (int tab : {2, 3}) {
        auto* bar = d.view(s.title).canvas()->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        bar->setCurrentIndex(tab - 1);
        // The new order has to be drawn before it is measured and pictured; otherwise the checks
        // could still see the tab before.
        d.fe().settle();
        d.flush();
        expectReadable(d, s.title);
        // Gives names such as masters_view_inventory_tab2, so the tabs do not overwrite the first
        // picture.
        shot(sub, std::string(s.file) + "_tab" + std::to_string(tab));
      }
    }
    closeAndSettle(d, s.title);
    // A changed record would ask first; nothing here was changed.
    EXPECT_TRUE(d.fe().messageBoxes().empty()) << s.title;
    EXPECT_EQ(d.find(s.title), nullptr) << s.title;
  }
}
