// VIEWINVENTORY: the item browse in three orders (number, location, supplier), for maintenance
// from the menu and for picking an item from the invoice and purchase line forms.

#include <utility>

#include "data/dictionary.h"
#include "engines/browse_list.h"
#include "engines/window_parts.h"
#include "masters/masters.h"
#include "platform/runtime/procedures.h"

namespace qv::masters {

using namespace engines::parts;

namespace {

using rt::ControlDesc;
using rt::ControlKind;

const engines::BrowseConfig& configuration() {
  static const engines::BrowseConfig config = [] {
    engines::BrowseConfig c;
    c.file = &data::QVINV;
    c.fileDescription = "QVINV";
    c.columns = {"INV:NUM",    "INV:DESC", "INV:UNIT", "INV:PRICE",
                 "INV:ONHAND", "INV:LOC",  "INV:VNDNO"};
    c.sheet = "?SHEET1";
    // Under location and supplier a typed character finds the first item of the first location
    // or supplier at or after it, whatever its number (the item number is cleared).
    c.orders = {{"INV:INVNDX", "?TAB1", "INV:NUM"},
                {"INV:LOCNDX", "?TAB2", "INV:LOC"},
                {"INV:VNDNONDX", "?TAB3", "INV:VNDNO"}};
    c.updateProcedure = "UPDATEINVENTORY";
    return c;
  }();
  return config;
}

// Window layout: the seven columns over the width of the three tabs, twelve rows.
const rt::WindowDesc& window() {
  static const rt::WindowDesc desc = [] {
    rt::WindowDesc d;
    d.name = "VIEWINVENTORY$BROWSEWINDOW";
    d.title = "Browse Inventory";
    d.at = {0, 0, 384, 176};
    d.controls.push_back(rt::control(ControlKind::Sheet, "?SHEET1", {4, 4, 376, 150}));
    for (auto [name, text] : {std::pair{"?TAB1", "By Number"}, std::pair{"?TAB2", "By Location"},
                              std::pair{"?TAB3", "By Vendor No"}}) {
      ControlDesc tab = rt::control(ControlKind::Tab, name, {}, text);
      tab.parent = "?SHEET1";
      d.controls.push_back(tab);
    }
    d.controls.push_back(pagedList("?LIST",
                                   "60L|~NUMBER~@s15@100L|~DESC~@s25@16L|~UNIT~@s4@"
                                   "48L|~PRICE~@n-12.3@44L|~On Hand~@n-11.2@48L|~LOC~@s12@"
                                   "28L|~Vendor#~@s7@",
                                   {8, 20, 368, 130}));
    browseButtons(d, {.select = {8, 157, 45, 14},
                      .insert = {180, 157, 45, 14},
                      .dx = 50,
                      .close = {331, 157, 45, 14},
                      .selectText = "&SELECT"});
    resizableBrowse(d, {"?SHEET1", "?LIST"}, {"?INSERT", "?CHANGE", "?DELETE", "?CLOSE"},
                    {"?SELECT", "?INSERT", "?CHANGE", "?DELETE", "?CLOSE"});
    return d;
  }();
  return desc;
}

}  // namespace

void VIEWINVENTORY() { engines::RunBrowse(configuration(), window()); }

QV_PROCEDURE(VIEWINVENTORY);

}  // namespace qv::masters
