// UPDATEPURCHASE: the purchase form, started by the purchases browse to add, change or delete a
// purchase invoice: a header in PURCHASE and its lines in DTPURCHASES. The lines are written one
// at a time by the purchase line form while this form is open; this form shows them, keeps the
// header's total equal to the sum of their totals, and writes the header on OK. Nothing in the
// inventory changes until the purchases are posted.
//
// A new purchase's number is reserved at once, and its lines stay filed under the number the
// purchase had when the form opened until the form completes (engines/invoice_lines.h).

#include <optional>
#include <string>

#include "data/dictionary.h"
#include "data/line_amounts.h"
#include "engines/invoice_lines.h"
#include "engines/update_form.h"
#include "engines/window_parts.h"
#include "entry/entry.h"
#include "platform/runtime/events.h"
#include "platform/runtime/procedures.h"
#include "platform/values/decimal.h"

namespace qv::entry {

namespace {

using namespace engines::parts;
// The entry builder, beside this namespace of the same name.
namespace parts = engines::parts;
using data::DTP;
using data::DTPURCHASES;
using data::PUR;
using data::PURCHASE;
using data::QVINV;
using data::QVVENDOR;
using data::VEN;

// The total of the line in the DTPURCHASES buffer, rounded to cents as the purchase reports
// round its extension; none when it is too large for a line total.
std::optional<Decimal<9, 2>> lineTotal() {
  Decimal<9, 2> total;
  if (!total.trySet(data::purchaseLineTotal(DTP->QUANTITY, DTP->UNITCOST))) return std::nullopt;
  return total;
}

struct PurchaseForm {
  engines::InvoiceLines lines{{
      .number = cellOf(PUR->INVOICENO),
      .dateControl = "?PUR:INVOICEDATE",
      .date = cellOf(PUR->INVOICEDATE),
      .headerDescription = "Purchase",
      .linesDescription = "DTPurchases",
      // The highlighted line stays in the line buffer for the line form; the item buffer is the
      // line form's too.
      .kept = {&DTPURCHASES, &QVINV},
      .quickScan = true,
      .lineTotal = lineTotal,
      // The sum of the cents of every line, exact, as the nearest floating value.
      .storeTotal =
          [](const Number& sum) {
            PUR->INVOICEAMOUNT = sum.toReal();
            return true;
          },
      .tooLarge = "A line of this purchase comes to more than a line total holds (" +
                  decimal::largest(9, 2) + ").",
      .tooLargeCaption = "Invoice Total",
  }};

  rt::WindowDesc window();
  engines::BrowseConfig lineList();
  engines::UpdateFormConfig configuration();
};

rt::WindowDesc PurchaseForm::window() {
  rt::WindowDesc d;
  d.name = "UPDATEPURCHASE$FORMWINDOW";
  d.title = "Purchase Form";
  d.at = {0, 0, 283, 155};
  d.controls.push_back(
      parts::entry("?PUR:INVOICEDATE", cellOf(PUR->INVOICEDATE), "d1", {54, 2, 40, 12}, "Date"));
  d.controls.push_back(parts::entry("?PUR:INVOICENO", cellOf(PUR->INVOICENO), "n-13",
                                    {143, 2, 52, 12}, "Invoice No."));
  d.controls.push_back(prompt("?PUR:INVOICEDATE:PROMPT", "Invoice Date:", {6, 4, 46, 10}));
  d.controls.push_back(prompt("?PUR:INVOICENO:PROMPT", "Invoice No.", {98, 4, 43, 10}));
  d.controls.push_back(prompt("?PUR:VNUM:PROMPT", "Supplier No.", {6, 14, 46, 10}));
  d.controls.push_back(
      parts::entry("?PUR:VNUM", cellOf(PUR->VNUM), "s7", {54, 15, 40, 12}, "Supplier No."));
  d.controls.push_back(display("?VEN:VNAME", cellOf(VEN->VNAME), "s24", {115, 18, 100, 10}));
  // The seven columns within the list's width (each holds its widest value, condensed a little
  // where it must), so that the line total and new price are not scrolled out of sight.
  d.controls.push_back(pagedList("?LIST",
                                 "50L|~Item No.~@s15@30L|~Quantity~@n11.2@16L|~Unit~@s4@"
                                 "34L|~Unit Cost~@n12.3@68L|~DESC~@s25@"
                                 "34L|~Item Total~@n-11.2@30L|~New Price~@n-11.3@",
                                 {6, 28, 272, 93}));
  d.controls.push_back(button("?INSERT", "&New Item", {6, 122, 42, 12}));
  d.controls.push_back(button("?CHANGE", "&Change", {49, 122, 42, 12}));
  d.controls.push_back(button("?DELETE", "&Delete", {92, 122, 42, 12}));
  d.controls.push_back(prompt("?STRING4", "Invoice Total", {162, 125, 44, 10}));
  d.controls.push_back(
      display("?PUR:INVOICEAMOUNT", cellOf(PUR->INVOICEAMOUNT), "n10.2", {208, 125, 44, 10}));
  d.controls.push_back(button("?OK", "OK", {21, 140, 40, 12}, true));
  d.controls.push_back(button("?CANCEL", "Cancel", {66, 141, 40, 12}));
  d.controls.push_back(display("?ACTIONMESSAGE", Cell{}, "S40", {123, 142, 150, 10}));
  return d;
}

// The purchase's lines, each with its item's description and its total; ranged on the number
// they are filed under.
engines::BrowseConfig PurchaseForm::lineList() {
  engines::BrowseConfig c;
  c.file = &DTPURCHASES;
  c.fileDescription = "DTPurchases";
  c.columns = {"DTP:NUM",      "DTP:QUANTITY",  "DTP:UNIT",
               "DTP:UNITCOST", "INV:DESC",      engines::InvoiceLines::kLineTotal,
               "DTP:NEWPRICE", "DTP:INVOICENO", "INV:NUM"};
  c.joins = {{&QVINV, "INV:INVNDX", {"DTP:NUM"}}};
  c.orders = {{"DTP:KEYPURCHNUMBER", "", ""}};
  c.range = engines::BrowseRange{{},
                                 "DTP:INVOICENO",
                                 "BRW4::Sort1:Reset:PUR:InvoiceNo",
                                 "DTP:InvoiceNo = BRW4::Sort1:Reset:PUR:InvoiceNo",
                                 {}};
  c.updateProcedure = "PURUPDATE";
  c.popupInsert = "&New Item";
  c.selectAndClose = false;
  c.thumbDrag = false;
  return c;
}

// Made at each start: its controls name fields of the record buffers of the thread that runs
// the form, and its list reads this start's variables.
engines::UpdateFormConfig PurchaseForm::configuration() {
  engines::UpdateFormConfig c;
  c.window = window();
  c.file = &PURCHASE;
  c.files = {&DTPURCHASES, &QVINV, &QVVENDOR, &PURCHASE};
  c.duplicateKey = "PUR:KeyPurchNumber";
  c.firstField = "?PUR:INVOICEDATE";
  c.autoNumber = engines::FormAutoNumber{"PUR:KEYPURCHNUMBER", "Purchase"};
  c.prime = [](engines::UpdateForm&) { PUR->INVOICEDATE = Date::today(); };
  // The purchase's supplier, whose name the form shows; a number that names none leaves the
  // buffer blank.
  c.refresh = [](engines::UpdateForm&) {
    VEN->VNUM = PUR->VNUM;
    if (QVVENDOR.get(QVVENDOR.key("VEN:VNUMNDX")) != files::kOk) QVVENDOR.clear();
  };
  c.list = lineList();

  // Entering the supplier number: it counts as changed when left, so that it is looked up (and
  // the name copied) even when it was not edited.
  c.handlers.push_back({"?PUR:VNUM", rt::EVENT_SELECTED,
                        [](engines::UpdateForm& f) { f.window().touch(f.field()); }});
  engines::FormLookup supplier;
  supplier.when = engines::FormLookup::When::OnAccepted;
  supplier.control = "?PUR:VNUM";
  supplier.field = cellOf(PUR->VNUM);
  supplier.file = &QVVENDOR;
  supplier.key = "VEN:VNUMNDX";
  supplier.keyField = "VEN:VNUM";
  supplier.browse = "VIEWSUPPLIERS";
  supplier.fieldName = "Supplier No.";
  supplier.fileDescription = "QVVENDOR";
  supplier.after = [](engines::UpdateForm&) { PUR->VNAME = VEN->VNAME; };
  c.lookups.push_back(std::move(supplier));
  lines.configure(c);
  return c;
}

}  // namespace

void UPDATEPURCHASE() {
  PurchaseForm form;
  engines::RunForm(form.configuration());
}

QV_PROCEDURE(UPDATEPURCHASE);

}  // namespace qv::entry
