// PURUPDATE: the purchase line form, started by the purchase form to add, change or delete one
// line. It looks the line's item up, fills in its unit, proposes the item's last unit cost and
// its present price as the new selling price, shows the item's present cost, and writes the line
// to DTPURCHASES as soon as the user presses OK: the purchase form totals its lines from the
// file. The item itself changes only when the purchases are posted.

#include "data/dictionary.h"
#include "data/item_cost.h"
#include "engines/update_form.h"
#include "engines/window_parts.h"
#include "entry/entry.h"
#include "entry/line_item.h"
#include "platform/runtime/events.h"
#include "platform/runtime/procedures.h"

namespace qv::entry {

namespace {

using namespace engines::parts;
// The entry builder, beside this namespace of the same name.
namespace parts = engines::parts;
using data::DTP;
using data::DTPURCHASES;
using data::INV;
using data::QVINV;

struct PurchaseLineForm {
  // What a unit of the item in the item buffer has cost on average, to cents: nothing without
  // more than a trace in stock to average over. Shown, never stored.
  Decimal<9, 2> CurrentCost;

  void readItem() {
    entry::readItem(DTP->NUM);
    CurrentCost = {};
    if (INV->ONHAND > 0.01) {
      (void)CurrentCost.trySet(Number::fromReal(data::averageUnitCost(INV->TOTCOS, INV->ONHAND)));
    }
  }
  rt::WindowDesc window();
  engines::UpdateFormConfig configuration();
};

rt::WindowDesc PurchaseLineForm::window() {
  rt::WindowDesc d;
  d.name = "PURUPDATE$FORMWINDOW";
  d.title = "Purchase Item";
  d.at = {0, 0, 241, 113};
  d.controls.push_back(parts::entry("?DTP:NUM", cellOf(DTP->NUM), "s15", {53, 8, 72, 12}));
  d.controls.push_back(display("?INV:DESC", cellOf(INV->DESC), "s25", {135, 9, 102, 10}));
  d.controls.push_back(prompt("?DTP:NUM:PROMPT", "Inv. No.", {7, 10, 40, 10}));
  d.controls.push_back(
      parts::entry("?DTP:QUANTITY", cellOf(DTP->QUANTITY), "n11.2", {53, 25, 48, 12}));
  d.controls.push_back(prompt("?DTP:QUANTITY:PROMPT", "Quantity:", {7, 27, 40, 10}));
  d.controls.push_back(display("?INV:UNIT", cellOf(INV->UNIT), "s4", {104, 27, 24, 10}));
  d.controls.push_back(prompt("?STRING13", "Qty On Hand", {136, 27, 50, 10}));
  d.controls.push_back(display("?INV:ONHAND", cellOf(INV->ONHAND), "n-11.2", {192, 27, 46, 10}));
  d.controls.push_back(
      parts::entry("?DTP:UNITCOST:2", cellOf(DTP->UNITCOST), "n12.3", {53, 41, 52, 12}));
  d.controls.push_back(prompt("?DTP:UNITCOST:PROMPT", "Unit Cost:", {7, 43, 40, 10}));
  d.controls.push_back(prompt("?STRING3", "Current Cost", {135, 43, 50, 10}));
  d.controls.push_back(display("?OLDUNITCOST", cellOf(CurrentCost), "n-10.2", {196, 43, 42, 10}));
  d.controls.push_back(
      parts::entry("?DTP:NEWPRICE", cellOf(DTP->NEWPRICE), "n-11.3", {53, 57, 52, 12}));
  d.controls.push_back(prompt("?DTP:NEWPRICE:PROMPT", "New Price:", {7, 59, 40, 10}));
  d.controls.push_back(prompt("?STRING9", "Current Price:", {135, 59, 52, 10}));
  d.controls.push_back(display("?INV:PRICE", cellOf(INV->PRICE), "n-12.3", {188, 59, 50, 10}));
  d.controls.push_back(parts::entry("?DTP:ONORDER", cellOf(DTP->ONORDER), "s1", {111, 73, 10, 12}));
  d.controls.push_back(
      prompt("?DTP:ONORDER:PROMPT", "Adjust On-Order  Qty? Y/N", {7, 75, 102, 10}));
  d.controls.push_back(prompt("?STRING11", "Qty On-Order:", {135, 75, 56, 10}));
  d.controls.push_back(display("?INV:ONORD", cellOf(INV->ONORD), "n10.2", {194, 75, 44, 10}));
  d.controls.push_back(button("?OK", "OK", {6, 97, 40, 12}, true));
  d.controls.push_back(button("?CANCEL", "Cancel", {49, 97, 40, 12}));
  d.controls.push_back(display("?ACTIONMESSAGE", Cell{}, "S40", {97, 100, 140, 10}));
  return d;
}

// Made at each start: its controls name fields of the record buffers of the thread that runs
// the form, and the current cost is this start's.
engines::UpdateFormConfig PurchaseLineForm::configuration() {
  engines::UpdateFormConfig c;
  c.window = window();
  c.file = &DTPURCHASES;
  c.files = {&DTPURCHASES, &QVINV};
  c.firstField = "?DTP:NUM";
  // A new line adjusts the item's quantity on order when it is posted, unless the user says no.
  c.prime = [](engines::UpdateForm&) { DTP->ONORDER = "Y"; };
  c.refresh = [this](engines::UpdateForm&) { readItem(); };
  // The item field counts as changed when left, so that the item is looked up (and the line
  // filled from it) even when its number was not edited. The line keeps the purchase number its
  // caller gave it, the number the purchase's lines are filed under: the header's number field
  // may hold a new number the user is typing, which the lines take only when the purchase
  // completes.
  c.handlers.push_back({"?DTP:NUM", rt::EVENT_SELECTED,
                        [](engines::UpdateForm& f) { f.window().touch(f.field()); }});
  // A cost or price already there is the user's, also when the item is changed; a proposal too
  // large for the field is not made.
  c.lookups.push_back(
      itemLookup("?DTP:NUM", cellOf(DTP->NUM), "DTP:NUM", [this](engines::UpdateForm& f) {
        // The refresh before this does nothing in the validate-all
        // pass: the item is read here.
        readItem();
        DTP->UNIT = INV->UNIT;
        if (DTP->UNITCOST == 0) DTP->UNITCOST = INV->LASCOS;
        if (DTP->NEWPRICE.isZero()) {
          (void)DTP->NEWPRICE.trySet(Number::fromReal(INV->PRICE));
        }
        f.window().display();
      }));
  return c;
}

}  // namespace

void PURUPDATE() {
  PurchaseLineForm form;
  engines::RunForm(form.configuration());
}

QV_PROCEDURE(PURUPDATE);

}  // namespace qv::entry
