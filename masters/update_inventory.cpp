// UPDATEINVENTORY: the item form, started by the item browse to add, change or delete an item.
// Entering the location or the supplier field offers the location or supplier browse when the
// field names no record; the quantities and amounts below "FOLLOWING MAINTAINED BY PROGRAM" are
// posting's, and editable like any other field.

#include "data/dictionary.h"
#include "engines/update_form.h"
#include "engines/window_parts.h"
#include "masters/masters.h"
#include "platform/runtime/events.h"
#include "platform/runtime/procedures.h"

namespace qv::masters {

using namespace engines::parts;

namespace {

using data::INV;
using data::QVINV;
using data::QVLOCS;
using data::QVVENDOR;

// An item without a last unit cost takes the average cost of its stock when the total cost is
// entered; one that has a last unit cost keeps it.
void lastCostFromTotal(engines::UpdateForm& form) {
  if (INV->LASCOS < 0.01 && INV->ONHAND > 0.01) {
    INV->LASCOS = INV->TOTCOS / INV->ONHAND;
    form.window().display();
  }
}

rt::WindowDesc window() {
  rt::WindowDesc d;
  d.name = "UPDATEINVENTORY$FORMWINDOW";
  d.title = "Update Inventory";
  d.at = {0, 0, 330, 222};
  // What the item is and where it is kept, on the left; its stock and supplier on the right.
  labelled(d, "?INV:NUM", "NUMBER:", cellOf(INV->NUM), "s15", {6, 7, 40, 10}, {50, 6, 66, 12});
  labelled(d, "?INV:DESC", "DESC:", cellOf(INV->DESC), "s25", {6, 21, 40, 10}, {50, 20, 104, 12});
  labelled(d, "?INV:UNIT", "UNIT:", cellOf(INV->UNIT), "s4", {6, 35, 40, 10}, {50, 34, 22, 12});
  labelled(d, "?INV:PRICE", "PRICE:", cellOf(INV->PRICE), "n-12.3", {6, 49, 40, 10},
           {50, 48, 58, 12});
  labelled(d, "?INV:LOC", "LOC:", cellOf(INV->LOC), "s12", {6, 63, 40, 10}, {50, 62, 66, 12});
  labelled(d, "?INV:ONHAND", "Qty On Hand", cellOf(INV->ONHAND), "n-11.2", {180, 7, 70, 10},
           {254, 6, 62, 12});
  labelled(d, "?INV:TOTCOS", "Total Cost:", cellOf(INV->TOTCOS), "n-12.2", {180, 21, 70, 10},
           {254, 20, 62, 12});
  labelled(d, "?INV:MIN", "Minimum:", cellOf(INV->MIN), "n10.2", {180, 35, 70, 10},
           {254, 34, 62, 12});
  labelled(d, "?INV:VNDNO", "Vendor No.", cellOf(INV->VNDNO), "s7", {180, 49, 70, 10},
           {254, 48, 36, 12});
  labelled(d, "?INV:ONORD", "On Order:", cellOf(INV->ONORD), "n10.2", {180, 63, 70, 10},
           {254, 62, 62, 12});
  d.controls.push_back(prompt("?STRING2", "FOLLOWING MAINTAINED BY PROGRAM", {6, 84, 160, 10}));
  // Period and year, purchases and sales, in rows.
  labelled(d, "?INV:PDQPUR", "PD Qty Purch", cellOf(INV->PDQPUR), "n-11.2", {6, 99, 50, 10},
           {58, 98, 52, 12});
  labelled(d, "?INV:PDPUR", "PD Purch Amt", cellOf(INV->PDPUR), "n-11.2", {116, 99, 50, 10},
           {168, 98, 52, 12});
  labelled(d, "?INV:PDQSAL", "PD Qty Sales", cellOf(INV->PDQSAL), "n-11.2", {6, 113, 50, 10},
           {58, 112, 52, 12});
  labelled(d, "?INV:PDSAL", "PD Sales Amt", cellOf(INV->PDSAL), "n-11.2", {116, 113, 50, 10},
           {168, 112, 52, 12});
  labelled(d, "?INV:PDCOST", "PD Costs", cellOf(INV->PDCOST), "n-11.2", {226, 113, 42, 10},
           {268, 112, 52, 12});
  labelled(d, "?INV:YRQPUR", "YR Qty Purch", cellOf(INV->YRQPUR), "n-12.2", {6, 127, 50, 10},
           {58, 126, 52, 12});
  labelled(d, "?INV:YRPUR", "YR Purch Amt", cellOf(INV->YRPUR), "n-12.2", {116, 127, 50, 10},
           {168, 126, 52, 12});
  labelled(d, "?INV:YRQSAL", "YR Qty Sales", cellOf(INV->YRQSAL), "n-12.2", {6, 141, 50, 10},
           {58, 140, 52, 12});
  labelled(d, "?INV:YRSAL", "YR Sales Amt", cellOf(INV->YRSAL), "n-12.2", {116, 141, 50, 10},
           {168, 140, 52, 12});
  labelled(d, "?INV:YRCOST", "YR Costs", cellOf(INV->YRCOST), "n-11.2", {226, 141, 42, 10},
           {268, 140, 52, 12});
  labelled(d, "?INV:LASCOS", "Last Unit Cost:", cellOf(INV->LASCOS), "n-10.2", {6, 163, 56, 10},
           {64, 162, 48, 12});
  d.controls.push_back(button("?OK", "OK", {220, 184, 46, 14}, true));
  d.controls.push_back(button("?CANCEL", "Cancel", {272, 184, 46, 14}));
  d.controls.push_back(display("?ACTIONMESSAGE", Cell{}, "S40", {6, 206, 180, 10}));
  return d;
}

engines::FormLookup lookup(std::string control, Cell field, files::DataFile& file, std::string key,
                           std::string keyField, std::string browse) {
  engines::FormLookup l;
  l.when = engines::FormLookup::When::OnSelected;
  l.control = std::move(control);
  l.field = field;
  l.file = &file;
  l.key = std::move(key);
  l.keyField = std::move(keyField);
  l.browse = std::move(browse);
  return l;
}

// Made at each start: its controls name fields of the record buffers of the thread that runs
// the form.
engines::UpdateFormConfig configuration() {
  engines::UpdateFormConfig c;
  c.window = window();
  c.file = &QVINV;
  c.files = {&QVINV, &QVLOCS, &QVVENDOR};
  c.duplicateKey = "INV:INVNDX";
  c.lookups = {
      lookup("?INV:LOC", cellOf(INV->LOC), QVLOCS, "LOC:LOCNDX", "LOC:LOCNO", "VIEWLOCATIONS"),
      lookup("?INV:VNDNO", cellOf(INV->VNDNO), QVVENDOR, "VEN:VNUMNDX", "VEN:VNUM",
             "VIEWSUPPLIERS")};
  c.handlers = {{"?INV:TOTCOS", rt::EVENT_ACCEPTED, lastCostFromTotal}};
  return c;
}

}  // namespace

void UPDATEINVENTORY() { engines::RunForm(configuration()); }

QV_PROCEDURE(UPDATEINVENTORY);

}  // namespace qv::masters
