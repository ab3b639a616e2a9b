// VIEWPURCHASES: the purchases browse. The purchase invoices in number order above, the lines of
// the highlighted purchase below; the buttons add, change and delete the highlighted purchase
// through the purchase form. A browse of invoices (engines/invoice_browse.h): the lower list is
// ranged on the purchase the upper one puts into the PURCHASE record buffer.

#include "data/dictionary.h"
#include "engines/browse_list.h"
#include "engines/invoice_browse.h"
#include "engines/window_parts.h"
#include "entry/entry.h"
#include "platform/runtime/events.h"
#include "platform/runtime/procedures.h"

namespace qv::entry {

namespace {

using namespace engines::parts;
using data::DTPURCHASES;
using data::PUR;
using data::PURCHASE;

const engines::BrowseConfig& purchases() {
  static const engines::BrowseConfig config = [] {
    engines::BrowseConfig c;
    c.file = &PURCHASE;
    c.fileDescription = "Purchase";
    c.columns = {"PUR:VNUM", "PUR:VNAME", "PUR:INVOICENO", "PUR:INVOICEAMOUNT", "PUR:INVOICEDATE"};
    // A typed digit finds the first purchase with that number or a higher one.
    c.orders = {{"PUR:KEYPURCHNUMBER", "", "PUR:INVOICENO"}};
    c.updateProcedure = "UPDATEPURCHASE";
    c.selectButton.clear();
    c.popupInsert = "&New Invoice";
    c.quickScan = true;
    return c;
  }();
  return config;
}

// Made at each start: the range names the running thread's PURCHASE record buffer. Besides the
// purchase number, the highlighted line's item, quantity and unit cost are kept: another line
// highlighted re-reads the page around it, so that it shows as it is on file now.
engines::BrowseConfig lines() {
  engines::BrowseConfig c;
  c.file = &DTPURCHASES;
  c.fileDescription = "DTPurchases";
  c.list = "?LIST:2";
  c.columns = {"DTP:INVOICENO", "DTP:NUM", "DTP:QUANTITY", "DTP:UNIT", "DTP:UNITCOST"};
  // A typed character restarts the lines at the purchase's first: the range field is the whole
  // key.
  c.orders = {{"DTP:KEYPURCHNUMBER", "", "DTP:INVOICENO"}};
  c.range = engines::BrowseRange{cellOf(PUR->INVOICENO),
                                 "DTP:INVOICENO",
                                 "BRW3::Sort1:Reset:PUR:InvoiceNo",
                                 "DTP:InvoiceNo = BRW3::Sort1:Reset:PUR:InvoiceNo",
                                 {"DTP:NUM", "DTP:QUANTITY", "DTP:UNITCOST"}};
  c.quickScan = true;
  return c;
}

const rt::WindowDesc& window() {
  static const rt::WindowDesc desc = [] {
    rt::WindowDesc d;
    d.name = "VIEWPURCHASES$BROWSEWINDOW";
    d.title = "Invoices  (Purchases)";
    d.at = {0, 0, 301, 175};
    d.controls.push_back(pagedList("?LIST",
                                   "28L|~Suppl #~@s7@96L|~Name~@s24@"
                                   "36R|~Invoice No~L@n_8@40R|~Invoice Amt~L@n10.2@"
                                   "32L|~Date~@d1@",
                                   {21, 0, 238, 79}));
    // A little wider than the other buttons of the program: "New Invoice" needs the room.
    browseButtons(d, {.insert = {22, 81, 44, 12}, .dx = 46, .insertText = "&New Invoice"});
    d.controls.push_back(pagedList("?LIST:2",
                                   "35R|~Invoice No~L@n_8@60L|~Item No.~@s15@"
                                   "43R|~Quantity~@n11.2@16L|~Unit~@s4@"
                                   "48L|~Unit Cost~@n12.3@",
                                   {22, 101, 197, 63}));
    d.controls.push_back(button("?CLOSE", "Close", {243, 114, 36, 12}));
    // The invoices grow with the window; the lines of the highlighted one keep their height.
    resizableBrowse(d, {"?LIST"}, {"?CLOSE"},
                    {"?INSERT", "?CHANGE", "?DELETE", "?LIST:2", "?CLOSE"});
    anchor(d, {"?LIST:2"}, rt::ANCHOR_LEFT | rt::ANCHOR_RIGHT | rt::ANCHOR_BOTTOM);
    return d;
  }();
  return desc;
}

// Made at each start, as its lower list is. There is no print button: purchases are printed by
// the purchase reports.
engines::InvoiceBrowseConfig configuration() {
  engines::InvoiceBrowseConfig c;
  // Counted in and released again in the same order, lines first.
  c.files = {&DTPURCHASES, &PURCHASE};
  c.headers = purchases();
  c.lines = lines();
  c.window = window();
  return c;
}

}  // namespace

void VIEWPURCHASES() { engines::RunInvoiceBrowse(configuration()); }

QV_PROCEDURE(VIEWPURCHASES);

}  // namespace qv::entry
