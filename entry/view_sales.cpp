// VIEWSALES: the sales browse. The invoices in number order above, the lines of the highlighted
// invoice below; the buttons add, change and delete the highlighted invoice through the invoice
// form, and Print Invoice prints it. A browse of invoices (engines/invoice_browse.h): the lower
// list is ranged on the invoice the upper one puts into the SALES record buffer.

#include "data/dictionary.h"
#include "engines/browse_list.h"
#include "engines/invoice_browse.h"
#include "engines/window_parts.h"
#include "entry/entry.h"
#include "platform/runtime/events.h"
#include "platform/runtime/procedures.h"
#include "shell/globals.h"

namespace qv::entry {

namespace {

using namespace engines::parts;
using data::DTSALES;
using data::SAL;
using data::SALES;

// The print prompt of one invoice, started on a thread of its own when it is part of the program.
constexpr const char* kPrintInvoice = "SINGLEINVOICE";

const engines::BrowseConfig& invoices() {
  static const engines::BrowseConfig config = [] {
    engines::BrowseConfig c;
    c.file = &SALES;
    c.fileDescription = "Sales";
    c.columns = {"SAL:CONO",          "SAL:CUSTNUMBER",    "SAL:INVOICENOTE",
                 "SAL:INVOICENUMBER", "SAL:INVOICEAMOUNT", "SAL:INVOICEDATE"};
    // A typed digit finds the first invoice with that number or a higher one.
    c.orders = {{"SAL:KEYSALESNUMBER", "", "SAL:INVOICENUMBER"}};
    c.updateProcedure = "SALEUPDATE";
    c.selectButton.clear();
    c.popupInsert = "&New Invoice";
    c.quickScan = true;
    return c;
  }();
  return config;
}

// Made at each start: the range names the running thread's SALES record buffer. Besides the
// invoice number, the highlighted line's item, quantity, price and discount are kept: another
// line highlighted re-reads the page around it, so that it shows as it is on file now.
engines::BrowseConfig lines() {
  engines::BrowseConfig c;
  c.file = &DTSALES;
  c.fileDescription = "DTSales";
  c.list = "?LIST:2";
  c.columns = {"DTS:INVOICENUMBER", "DTS:QUANTITY",  "DTS:NUM",
               "DTS:UNIT",          "DTS:UNITPRICE", "DTS:DEDUCT"};
  // A typed character restarts the lines at the invoice's first: the range field is the whole
  // key.
  c.orders = {{"DTS:KEYSALESNUMBER", "", "DTS:INVOICENUMBER"}};
  c.range = engines::BrowseRange{cellOf(SAL->INVOICENUMBER),
                                 "DTS:INVOICENUMBER",
                                 "BRW3::Sort1:Reset:SAL:InvoiceNumber",
                                 "DTS:InvoiceNumber = BRW3::Sort1:Reset:SAL:InvoiceNumber",
                                 {"DTS:NUM", "DTS:QUANTITY", "DTS:UNITPRICE", "DTS:DEDUCT"}};
  c.quickScan = true;
  return c;
}

// The company column is wide enough for its heading, at the cost of the name's spare room.
const rt::WindowDesc& window() {
  static const rt::WindowDesc desc = [] {
    rt::WindowDesc d;
    d.name = "VIEWSALES$BROWSEWINDOW";
    d.title = "Invoices (Sales)";
    d.at = {0, 0, 283, 162};
    d.controls.push_back(pagedList("?LIST",
                                   "20L|~CONO~@s1@28L|~Cust No.~@s7@112L|~Name~@s30@"
                                   "35R|~Invoice No~L@n_8@44R|~Invoice Amt~@n-11.2@"
                                   "32L|~Date~@d1@",
                                   {4, 2, 274, 73}));
    // A little wider than the other buttons of the program: "New Invoice" needs the room.
    browseButtons(d, {.insert = {4, 77, 43, 12}, .dx = 44, .insertText = "&New Invoice"});
    d.controls.push_back(button("?BUTTON5", "Print Invoice", {225, 77, 52, 12}));
    d.controls.push_back(pagedList("?LIST:2",
                                   "35R|~Invoice No~L@n_8@44R|~Quantity~@n-11.2@"
                                   "60L|~Inventory No~@s15@16L|~Unit~@s4@"
                                   "48R|~Unit Price~@n-12.3@24L|~Disc~@n-6.4@/",
                                   {4, 92, 229, 68}));
    d.controls.push_back(button("?CLOSE", "Close", {243, 117, 36, 12}));
    // The invoices grow with the window; the lines of the highlighted one keep their height.
    resizableBrowse(d, {"?LIST"}, {"?BUTTON5", "?CLOSE"},
                    {"?INSERT", "?CHANGE", "?DELETE", "?BUTTON5", "?LIST:2", "?CLOSE"});
    anchor(d, {"?LIST:2"}, rt::ANCHOR_LEFT | rt::ANCHOR_RIGHT | rt::ANCHOR_BOTTOM);
    return d;
  }();
  return desc;
}

// Made at each start, as its lower list is.
engines::InvoiceBrowseConfig configuration() {
  engines::InvoiceBrowseConfig c;
  // Counted in and released again in the same order, lines first.
  c.files = {&DTSALES, &SALES};
  c.headers = invoices();
  c.lines = lines();
  c.window = window();
  c.starter = engines::InvoiceBrowseStarter{"?BUTTON5", kPrintInvoice,
                                            [] { InvoiceNumber = SAL->INVOICENUMBER; }};
  return c;
}

}  // namespace

void VIEWSALES() { engines::RunInvoiceBrowse(configuration()); }

QV_PROCEDURE(VIEWSALES);

}  // namespace qv::entry
