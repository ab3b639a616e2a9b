// VIEWLOCATIONS: the stock location browse, for maintenance from the menu and for picking a
// location from the item form and the inventory report prompts.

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

const engines::BrowseConfig& configuration() {
  static const engines::BrowseConfig config = [] {
    engines::BrowseConfig c;
    c.file = &data::QVLOCS;
    c.fileDescription = "QVLOCS";
    c.columns = {"LOC:LOCNO"};
    c.orders = {{"LOC:LOCNDX", "", "LOC:LOCNO"}};
    c.updateProcedure = "UPDATELOCATIONS";
    return c;
  }();
  return config;
}

// Window layout: one narrow column of location codes, twelve rows, the buttons beside it.
const rt::WindowDesc& window() {
  static const rt::WindowDesc desc = [] {
    rt::WindowDesc d;
    d.name = "VIEWLOCATIONS$BROWSEWINDOW";
    d.title = "Browse Location";
    d.at = {0, 0, 150, 140};
    ControlDesc list = control(ControlKind::List, "?LIST", {6, 6, 80, 130}, "48L~Location~@s12@");
    list.imm = true;
    list.vscroll = true;
    d.controls.push_back(list);
    browseButtons(d, {.select = {96, 6, 45, 14},
                      .insert = {96, 40, 45, 14},
                      .dy = 18,
                      .close = {96, 120, 45, 14},
                      .selectText = "&SELECT"});
    resizableBrowse(d, {"?LIST"}, {"?SELECT", "?INSERT", "?CHANGE", "?DELETE", "?CLOSE"},
                    {"?CLOSE"});
    return d;
  }();
  return desc;
}

}  // namespace

void VIEWLOCATIONS() { engines::RunBrowse(configuration(), window()); }

QV_PROCEDURE(VIEWLOCATIONS);

}  // namespace qv::masters
