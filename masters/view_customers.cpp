// VIEWCUSTOMERS: the customer browse, for maintenance from the menu and for picking a customer
// from the invoice form.

#include "data/dictionary.h"
#include "engines/browse_list.h"
#include "engines/window_parts.h"
#include "masters/masters.h"
#include "platform/runtime/procedures.h"

namespace qv::masters {

using namespace engines::parts;

namespace {

using rt::control;
using rt::ControlDesc;
using rt::ControlKind;

// The configuration is built once, on the first call, and lives for the rest of the program, so
// the reference handed to RunBrowse stays valid.
const engines::BrowseConfig& configuration() {
  static const engines::BrowseConfig config = [] {
    engines::BrowseConfig c;
    c.file = &data::CUSTOMER;
    c.fileDescription = "Customer";
    c.columns = {"CUS:CUSTNUMBER", "CUS:COMPANY", "CUS:PDSALES",   "CUS:DEDUCT",
                 "CUS:TAX1",       "CUS:TAX2",    "CUS:TOTALSALES"};
    c.sheet = "?SHEET1";
    // Each order ties a key to a tab and a field. The tab names must match the Tab controls made
    // in window(), since they are joined only by text.
    c.orders = {{"CUS:KEYCUSTNUMBER", "?TAB1", "CUS:CUSTNUMBER"},
                {"CUS:KEYCOMPANY", "?TAB2", "CUS:COMPANY"}};
    c.updateProcedure = "UPDATECUSTOMER";
    return c;
  }();
  return config;
}

// Window layout: the list shows twelve rows of customers over the two tabs of the sort orders.
const rt::WindowDesc& window() {
  static const rt::WindowDesc desc = [] {
    rt::WindowDesc d;
    d.name = "VIEWCUSTOMERS$BROWSEWINDOW";
    d.title = "Browse Customers";
    d.at = {0, 0, 340, 176};
    d.controls.push_back(control(ControlKind::Sheet, "?SHEET1", {4, 4, 332, 150}));
    ControlDesc tab1 = control(ControlKind::Tab, "?TAB1", {}, "By Cust No.");
    tab1.parent = "?SHEET1";
    ControlDesc tab2 = control(ControlKind::Tab, "?TAB2", {}, "By Name");
    tab2.parent = "?SHEET1";
    d.controls.push_back(tab1);
    d.controls.push_back(tab2);
    // The format describes its columns in the same order as c.columns above, seven in both, so a
    // column added to or moved in one must change in the other. The widths add up to 308
    // (28+120+44+24+24+24+44), which fits the 324 units of the list.
    ControlDesc list = control(ControlKind::List, "?LIST", {8, 20, 324, 130},
                               "28L|~Cust-No~@s7@120L|~Name~@s30@44R|~Pd Sales~@n-11.2@"
                               "24L|~Disc~@n-6.4@24L|~Tax 1~@n-6.4@24L|~Tax 2~@n-6.4@"
                               "44L|~Total Sales~@n-11.2@/");
    list.imm = true;
    list.vscroll = true;
    d.controls.push_back(list);
    // A dx of 50 is 5 more than the button width of 45, leaving a small gap between buttons
    // stepped by it.
    browseButtons(d, {.select = {8, 156, 45, 14},
                      .insert = {120, 156, 45, 14},
                      .dx = 50,
                      .close = {287, 156, 45, 14},
                      .selectText = "&SELECT"});
    // Controls are referred to by name here too; renaming one above without changing these lists
    // still compiles.
    resizableBrowse(d, {"?SHEET1", "?LIST"}, {"?INSERT", "?CHANGE", "?DELETE", "?CLOSE"},
                    {"?SELECT", "?INSERT", "?CHANGE", "?DELETE", "?CLOSE"});
    return d;
  }();
  return desc;
}

}  // namespace

void VIEWCUSTOMERS() { engines::RunBrowse(configuration(), window()); }

QV_PROCEDURE(VIEWCUSTOMERS);

}  // namespace qv::masters
