// VIEWSUPPLIERS: the supplier browse, for maintenance from the menu and for picking a supplier
// from the item form and the purchase form.

#include "data/dictionary.h"
#include "engines/browse_list.h"
#include "engines/window_parts.h"
#include "masters/masters.h"
#include "platform/runtime/procedures.h"

namespace qv::masters {

using namespace engines::parts;

namespace {

const engines::BrowseConfig& configuration() {
  static const engines::BrowseConfig config = [] {
    engines::BrowseConfig c;
    c.file = &data::QVVENDOR;
    c.fileDescription = "QVVENDOR";
    c.columns = {"VEN:VNUM", "VEN:VNAME"};
    c.orders = {{"VEN:VNUMNDX", "", "VEN:VNUM"}};
    c.updateProcedure = "UPDATESUPPLIERS";
    return c;
  }();
  return config;
}

// Window layout: number and name, twelve rows, the buttons beside the list.
const rt::WindowDesc& window() {
  static const rt::WindowDesc desc = [] {
    rt::WindowDesc d;
    d.name = "VIEWSUPPLIERS$BROWSEWINDOW";
    d.title = "Browse Suppliers";
    d.at = {0, 0, 216, 142};
    d.controls.push_back(
        pagedList("?LIST", "32L|~No.~@s7@96L|~SupplierName~@s24@/", {6, 6, 150, 130}));
    browseButtons(d, {.select = {164, 6, 45, 14},
                      .insert = {164, 40, 45, 14},
                      .dy = 18,
                      .close = {164, 122, 45, 14},
                      .selectText = "&SELECT"});
    resizableBrowse(d, {"?LIST"}, {"?SELECT", "?INSERT", "?CHANGE", "?DELETE", "?CLOSE"},
                    {"?CLOSE"});
    return d;
  }();
  return desc;
}

}  // namespace

void VIEWSUPPLIERS() { engines::RunBrowse(configuration(), window()); }

QV_PROCEDURE(VIEWSUPPLIERS);

}  // namespace qv::masters
