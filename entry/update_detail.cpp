// UPDATEDETAIL: the invoice line form, started by the invoice form to add, change or delete one
// line. It looks the line's item up, fills in its unit, proposes a price and the customer's
// discount, and writes the line to DTSALES as soon as the user presses OK: the invoice form
// totals its lines from the file.
//
// The invoice form holds the invoice's customer and company in their record buffers, which this
// form shares (it is called directly, on the invoice form's thread).

#include "data/dictionary.h"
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
using data::COM;
using data::CUS;
using data::DTS;
using data::DTSALES;
using data::INV;
using data::QVINV;

// The price of a new line: the item's average cost when the company prices at cost (and has
// more than a trace in stock to average over), else the item's price. A price already above
// zero is the user's, also when the item is changed. A proposal too large for the field is not
// made: the price stays zero for the user to type.
void proposePrice() {
  if (DTS->UNITPRICE.raw() > 0) return;
  const double price =
      COM->INV == "Y" && INV->ONHAND > 0.01 ? INV->TOTCOS / INV->ONHAND : INV->PRICE;
  (void)DTS->UNITPRICE.trySet(Number::fromReal(price));
}

struct LineForm {
  Text<10> RecStatus;  // "CASH SALE" for a customer who buys for cash; shown, never stored

  rt::WindowDesc window();
  engines::UpdateFormConfig configuration();
};

rt::WindowDesc LineForm::window() {
  rt::WindowDesc d;
  d.name = "UPDATEDETAIL$FORMWINDOW";
  d.title = "Sales Item";
  d.at = {0, 0, 251, 102};
  d.controls.push_back(parts::entry("?DTS:NUM", cellOf(DTS->NUM), "s15", {67, 4, 64, 12}));
  d.controls.push_back(prompt("?DTS:NUM:PROMPT", "Inventory Item No.", {3, 5, 62, 10}));
  d.controls.push_back(display("?INV:DESC", cellOf(INV->DESC), "s25", {142, 5, 104, 10}));
  d.controls.push_back(
      parts::entry("?DTS:QUANTITY", cellOf(DTS->QUANTITY), "n-11.2", {89, 18, 48, 12}));
  d.controls.push_back(display("?RECSTATUS", cellOf(RecStatus), "s10", {175, 20, 48, 10}));
  d.controls.push_back(prompt("?DTS:QUANTITY:PROMPT", "Quantity:", {3, 20, 40, 10}));
  d.controls.push_back(display("?INV:UNIT", cellOf(INV->UNIT), "s4", {142, 20, 24, 10}));
  d.controls.push_back(
      parts::entry("?DTS:UNITPRICE:2", cellOf(DTS->UNITPRICE), "n-12.3", {85, 33, 52, 12}));
  d.controls.push_back(prompt("?DTS:UNITPRICE:PROMPT", "Unit Price:", {3, 35, 40, 10}));
  d.controls.push_back(prompt("?STRING3", "Inventory Price:", {3, 50, 60, 10}));
  d.controls.push_back(
      display("?DTS:UNITPRICE", cellOf(DTS->UNITPRICE), "n-12.3", {89, 50, 48, 10}));
  d.controls.push_back(prompt("?STRING15", "Qty on Hand:", {142, 50, 50, 10}));
  d.controls.push_back(display("?INV:ONHAND", cellOf(INV->ONHAND), "n-11.2", {196, 50, 50, 10}));
  d.controls.push_back(
      parts::entry("?DTS:DEDUCT", cellOf(DTS->DEDUCT), "n-6.4", {107, 63, 30, 12}));
  d.controls.push_back(display("?INV:LASCOS", cellOf(INV->LASCOS), "n-10.2", {200, 65, 46, 10}));
  d.controls.push_back(prompt("?DTS:DEDUCT:PROMPT", "Discount", {3, 64, 34, 10}));
  d.controls.push_back(prompt("?STRING11", "Last Unit Cost:", {142, 65, 56, 10}));
  d.controls.push_back(button("?OK", "OK", {7, 82, 40, 12}, true));
  d.controls.push_back(button("?CANCEL", "Cancel", {54, 82, 40, 12}));
  d.controls.push_back(display("?ACTIONMESSAGE", Cell{}, "S40", {99, 84, 148, 10}));
  return d;
}

// Made at each start: its controls name fields of the record buffers of the thread that runs
// the form, and its status text is this start's.
engines::UpdateFormConfig LineForm::configuration() {
  engines::UpdateFormConfig c;
  c.window = window();
  c.file = &DTSALES;
  c.files = {&DTSALES, &QVINV};
  c.firstField = "?DTS:NUM";
  c.refresh = [](engines::UpdateForm&) { readItem(DTS->NUM); };

  // Entering the item field offers the customer's discount and says whether the customer buys
  // for cash; the field counts as changed when left, so that the item is looked up (and its unit
  // and price filled in) even when its number was not edited. The line keeps the invoice number
  // its caller gave it, the number the invoice's lines are filed under: the header's number
  // field may hold a new number the user is typing, which the lines take only when the invoice
  // completes.
  c.handlers.push_back({"?DTS:NUM", rt::EVENT_SELECTED, [this](engines::UpdateForm& f) {
                          if (DTS->DEDUCT.isZero()) {
                            DTS->DEDUCT = CUS->DEDUCT;
                            DTS->DEDUCTDESC = CUS->DEDUCTDESC;
                          }
                          RecStatus = CUS->AREC == "N" ? "CASH SALE" : "";
                          f.window().touch(f.field());
                          f.window().display();
                        }});

  c.lookups.push_back(
      itemLookup("?DTS:NUM", cellOf(DTS->NUM), "DTS:NUM", [](engines::UpdateForm& f) {
        // The refresh before this does nothing in the validate-all
        // pass: the item is read here.
        readItem(DTS->NUM);
        DTS->UNIT = INV->UNIT;
        proposePrice();
        f.window().display();
      }));
  return c;
}

}  // namespace

void UPDATEDETAIL() {
  LineForm form;
  engines::RunForm(form.configuration());
}

QV_PROCEDURE(UPDATEDETAIL);

}  // namespace qv::entry
