// SALEUPDATE: the invoice form, started by the sales browse to add, change or delete a sales
// invoice: a header in SALES and its lines in DTSALES. The lines are written one at a time by the
// line form while this form is open; this form shows them, keeps the header's sales total equal
// to the sum of their totals, and writes the header on OK.
//
// A new invoice's number is reserved at once (the header is added as the form opens), so that
// its lines can be filed under it from the first. Until the form completes, the lines stay
// filed under the number the invoice had when the form opened: the list and its totals follow
// that number, whatever the user types into the number field, and completing moves the lines to
// a typed number together with the header (engines/invoice_lines.h).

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
using data::COM;
using data::COMPANY;
using data::CUS;
using data::CUSTOMER;
using data::DTS;
using data::DTSALES;
using data::QVINV;
using data::SAL;
using data::SALES;

struct SaleForm {
  engines::InvoiceLines lines{{
      .number = cellOf(SAL->INVOICENUMBER),
      .dateControl = "?SAL:INVOICEDATE",
      .date = cellOf(SAL->INVOICEDATE),
      .headerDescription = "Sales",
      .linesDescription = "DTSales",
      // The highlighted line stays in the line buffer for the line form; the item buffer is the
      // line form's too.
      .kept = {&DTSALES, &QVINV},
      .lineTotal = data::saleLineTotal,
      .storeTotal = data::storeSaleTotal,
      .tooLarge = "The lines of this invoice add up to more than a sales total holds (" +
                  decimal::largest(9, 2) + ").",
      .tooLargeCaption = "Sales Total",
  }};

  rt::WindowDesc window();
  engines::BrowseConfig lineList();
  engines::UpdateFormConfig configuration();
};

rt::WindowDesc SaleForm::window() {
  rt::WindowDesc d;
  d.name = "SALEUPDATE$FORMWINDOW";
  d.title = "Invoice";
  d.at = {0, 0, 289, 154};
  d.controls.push_back(
      parts::entry("?SAL:INVOICEDATE", cellOf(SAL->INVOICEDATE), "d1", {56, 3, 40, 12}));
  d.controls.push_back(
      parts::entry("?SAL:INVOICENUMBER", cellOf(SAL->INVOICENUMBER), "n_8", {159, 3, 40, 12}));
  d.controls.push_back(prompt("?SAL:INVOICEDATE:PROMPT", "Invoice Date:", {6, 4, 48, 10}));
  d.controls.push_back(prompt("?SAL:INVOICENUMBER:PROMPT", "Invoice Number:", {100, 4, 56, 10}));
  d.controls.push_back(
      parts::entry("?SAL:CUSTNUMBER", cellOf(SAL->CUSTNUMBER), "s7", {56, 18, 40, 12}));
  d.controls.push_back(parts::entry("?SAL:CONO", cellOf(SAL->CONO), "s1", {260, 18, 10, 12}));
  d.controls.push_back(display("?CUS:COMPANY", cellOf(CUS->COMPANY), "s30", {100, 19, 124, 10}));
  d.controls.push_back(prompt("?SAL:CUSTNUMBER:PROMPT", "Cust Number:", {6, 20, 48, 10}));
  d.controls.push_back(prompt("?SAL:CONO:PROMPT", "CoNo:", {236, 20, 22, 10}));
  // The seven columns within the list's width (each holds its widest value, condensed a little
  // where it must), so that the item's description and unit are not scrolled out of sight.
  rt::ControlDesc list = pagedList("?LIST",
                                   "58L~Inventory No~@s15@34L~Quantity~@n-11.2@18L~Unit~@s4@"
                                   "38L~Unit Price~@n-12.3@38L~Item Total~@n-11.2@"
                                   "71L~DESC~@s25@18L~UNIT~@s4@",
                                   {2, 35, 285, 86});
  d.controls.push_back(list);
  d.controls.push_back(button("?INSERT", "&New Item", {9, 123, 42, 12}));
  d.controls.push_back(button("?CHANGE", "&Change", {52, 123, 42, 12}));
  d.controls.push_back(button("?DELETE", "&Delete", {95, 123, 42, 12}));
  d.controls.push_back(prompt("?STRING6", "Sales Total:", {151, 124, 42, 10}));
  d.controls.push_back(
      display("?SAL:INVOICEAMOUNT", cellOf(SAL->INVOICEAMOUNT), "n-11.2", {195, 124, 50, 10}));
  d.controls.push_back(prompt("?STRING7", "On Account?", {151, 134, 44, 10}));
  d.controls.push_back(display("?CUS:AREC", cellOf(CUS->AREC), "s1", {197, 134, 10, 10}));
  d.controls.push_back(button("?OK", "OK", {11, 139, 40, 12}, true));
  d.controls.push_back(button("?CANCEL", "Cancel", {54, 139, 40, 12}));
  d.controls.push_back(display("?ACTIONMESSAGE", Cell{}, "S40", {126, 144, 150, 10}));
  return d;
}

// The invoice's lines, each with its item's description and unit and its total after discount;
// ranged on the number they are filed under.
engines::BrowseConfig SaleForm::lineList() {
  engines::BrowseConfig c;
  c.file = &DTSALES;
  c.fileDescription = "DTSales";
  c.columns = {"DTS:NUM",
               "DTS:QUANTITY",
               "DTS:UNIT",
               "DTS:UNITPRICE",
               engines::InvoiceLines::kLineTotal,
               "INV:DESC",
               "INV:UNIT",
               "DTS:INVOICENUMBER",
               "INV:NUM",
               "DTS:DEDUCT"};
  c.joins = {{&QVINV, "INV:INVNDX", {"DTS:NUM"}}};
  c.orders = {{"DTS:KEYSALESNUMBER", "", ""}};
  c.range = engines::BrowseRange{{},
                                 "DTS:INVOICENUMBER",
                                 "BRW4::Sort1:Reset:SAL:InvoiceNumber",
                                 "DTS:InvoiceNumber = BRW4::Sort1:Reset:SAL:InvoiceNumber",
                                 {}};
  c.updateProcedure = "UPDATEDETAIL";
  c.popupInsert = "&New Item";
  c.selectAndClose = false;
  c.thumbDrag = false;
  return c;
}

// Made at each start: its controls name fields of the record buffers of the thread that runs
// the form, and its list reads this start's variables.
engines::UpdateFormConfig SaleForm::configuration() {
  engines::UpdateFormConfig c;
  c.window = window();
  c.file = &SALES;
  c.files = {&COMPANY, &CUSTOMER, &DTSALES, &QVINV, &SALES};
  c.duplicateKey = "SAL:KeySalesNumber";
  c.firstField = "?SAL:INVOICEDATE";
  c.autoNumber = engines::FormAutoNumber{"SAL:KEYSALESNUMBER", "Sales"};
  c.prime = [](engines::UpdateForm&) {
    SAL->INVOICEDATE = Date::today();
    SAL->CONO = "1";
  };
  // The invoice's company and customer, which the name and account flag show and the line form
  // reads its pricing and discount from; a number that names none leaves its buffer blank.
  c.refresh = [](engines::UpdateForm&) {
    COM->CONO = SAL->CONO;
    if (COMPANY.get(COMPANY.key("COM:COMKEY")) != files::kOk) COMPANY.clear();
    CUS->CUSTNUMBER = SAL->CUSTNUMBER;
    if (CUSTOMER.get(CUSTOMER.key("CUS:KEYCUSTNUMBER")) != files::kOk) CUSTOMER.clear();
  };
  c.list = lineList();

  // Entering the customer or company number: it counts as changed when left, so that it is
  // looked up (and the name copied) even when it was not edited.
  for (const char* number : {"?SAL:CUSTNUMBER", "?SAL:CONO"}) {
    c.handlers.push_back(
        {number, rt::EVENT_SELECTED, [](engines::UpdateForm& f) { f.window().touch(f.field()); }});
  }
  engines::FormLookup customer;
  customer.when = engines::FormLookup::When::OnAccepted;
  customer.control = "?SAL:CUSTNUMBER";
  customer.field = cellOf(SAL->CUSTNUMBER);
  customer.file = &CUSTOMER;
  customer.key = "CUS:KEYCUSTNUMBER";
  customer.keyField = "CUS:CUSTNUMBER";
  customer.browse = "VIEWCUSTOMERS";
  customer.fieldName = "SAL:CustNumber";
  customer.fileDescription = "Customer";
  customer.after = [](engines::UpdateForm&) { SAL->INVOICENOTE = CUS->COMPANY; };
  c.lookups.push_back(std::move(customer));
  engines::FormLookup company;
  company.when = engines::FormLookup::When::OnAccepted;
  company.control = "?SAL:CONO";
  company.field = cellOf(SAL->CONO);
  company.file = &COMPANY;
  company.key = "COM:COMKEY";
  company.keyField = "COM:CONO";
  company.browse = "VIEWCOMPANY";
  company.fieldName = "SAL:CONO";
  company.fileDescription = "Company";
  c.lookups.push_back(std::move(company));

  c.handlers.push_back({"?CANCEL", rt::EVENT_ACCEPTED, [](engines::UpdateForm&) {
                          if (SAL->CUSTNUMBER.blank()) SAL->CUSTNUMBER = CUS->CUSTNUMBER;
                        }});
  lines.configure(c);
  return c;
}

}  // namespace

void SALEUPDATE() {
  SaleForm form;
  engines::RunForm(form.configuration());
}

QV_PROCEDURE(SALEUPDATE);

}  // namespace qv::entry
