// PURCHASEREPORT and PURCHPRODRPT: the purchase invoices line by line, and the purchase lines
// product by product.

#include "reports/purchase_reports.h"

#include "data/dictionary.h"
#include "data/line_amounts.h"
#include "platform/runtime/procedures.h"
#include "reports/inv_common.h"
#include "reports/report_state.h"

namespace qv::reports {

namespace {

using engines::band;
using engines::caption;
using engines::pageBand;
using engines::ReportConfig;
using engines::ReportGroup;
using engines::ReportJoin;
using engines::ReportRun;
using engines::rule;
using engines::TotalReset;
using engines::value;
using inv::rightCaption;
using inv::rightPageNumber;
using inv::rightTotal;
using inv::rightValue;

// The row of a purchase without lines carries a blank line record.
bool noLine() {
  // All three fields must be empty before the row counts as having no line. A line with a product
  // number but quantity 0 and cost 0 is still a line and is printed, and so is one with quantity 2
  // and no product number. The test reads the shared record, so it is only meaningful while the
  // engine stands on the row in question.
  return data::DTP->NUM.blank() && data::DTP->QUANTITY == 0 && data::DTP->UNITCOST == 0;
}

// What both reports share: the run date, the engine's settings, and the extension computed for
// every row under the name the layout gives it.
ReportConfig purchaseLines(const char* procedure, const char* variable, Amount& ext) {
  ReportConfig c;
  c.procedure = procedure;
  // The conversion to std::string is what makes the + possible, since two character pointers
  // cannot be added. PURCHASEREPORT gives the layout name PURCHASEREPORT$REPORT.
  c.layout.name = std::string(procedure) + "$REPORT";
  c.runDate = true;
  c.progress = engines::ProgressKind::RecordCount;
  c.batch = 25;
  c.userText = "Printing Purchases...";
  c.fileText = "Purchase";
  // The layout finds the extension by this name, so it must match the name used in the caller's
  // bands: EXTENSIONS in purchaseReport, EXTENSION in purchaseByProductReport.
  c.variables = {{variable, cellOf(ext)}};
  // The lambda keeps a reference to the caller's amount and not a copy, so the amount must outlive
  // the configuration; runReport sees to that by holding it until the run returns. For a purchase
  // without lines the blank record gives 0 x 0, which leaves the invoice's total at 0.00.
  c.computeRow = [&ext](ReportRun&) { ext = extension(data::DTP->QUANTITY, data::DTP->UNITCOST); };
  return c;
}

}  // namespace

// The result is cut to two places line by line, and the report's totals add these stored values.
// Three lines of quantity 1 at a unit cost of 0.333 are stored as 0.33 each and total 0.99,
// although the unrounded sum is 0.999.
Amount extension(double quantity, double unitCost) {
  // By the rule the purchase form totals its lines with.
  return storedAmount(data::purchaseLineTotal(quantity, unitCost));
}

// The report walks the purchases and takes their lines through a join, so a purchase with three
// lines gives three rows and one without lines still gives a row. The group turns the rows of one
// purchase back into an invoice with heading and total, and the row callback chooses what is
// printed between them.
ReportConfig purchaseReport(Amount& ext) {
  ReportConfig c = purchaseLines("PURCHASEREPORT", "EXTENSIONS", ext);
  c.layout.detailArea = {600, 1800, 7000, 7104};
  c.layout.pageHeader = pageBand("page header", {600, 800, 7000, 1000},
                                 {
                                     caption("PURCHASES REPORT", 2604, 0),
                                     value("DAT", "d1", 3021, 208),
                                     rightCaption("Page", 5833, 208),
                                     rightPageNumber("s5", 6260, 208),
                                     rightCaption("Invoice #", 104, 417),
                                     caption("Date", 1042, 417),
                                     caption("Supplier", 1563, 417),
                                     rightCaption("Quantity", 552, 625),
                                     caption("Product #", 1250, 625),
                                     caption("Description", 2500, 625),
                                     caption("Unit", 4417, 625),
                                     rightCaption("Price", 5313, 625),
                                     rightCaption("Totals", 6260, 625),
                                     rule(0, 833, 6667),
                                 });
  // On the purchase of the row rather than its line's number, which is 0 on the blank line of a
  // purchase without lines: two such purchases in a row are two invoices all the same.
  ReportGroup invoice;
  invoice.name = "invoice";
  invoice.variable = "PUR:INVOICENO";
  // Number and name of the supplier both come from the joined supplier record, not from the
  // purchase. If the supplier is not on file, the number is therefore blank too, even though the
  // purchase holds one.
  invoice.header = band("invoice header", 219,
                        {
                            value("PUR:INVOICENO", "n_8", 0, 0).right(625),
                            value("PUR:INVOICEDATE", "d1", 833, 0),
                            value("VEN:VNUM", "s7", 1563, 0),
                            value("VEN:VNAME", "s24", 2292, 0),
                        });
  // The sum starts again with each invoice, while the same variable in the page footer has no
  // reset and runs on. After invoices of 10.00 and 5.00 the two invoice totals are 10.00 and 5.00,
  // and the page footer shows 15.00.
  invoice.footer = band("invoice footer", 344,
                        {
                            caption("Invoice Total", 4271, 104),
                            rightTotal("EXTENSIONS", "n-13.2", 5729, 104, TotalReset::Group),
                        });
  c.layout.groups = {invoice};
  // The callback set at the end of this function picks one of these bands by its name, so the
  // names must agree in both places. The second band has height 0 and takes no room on the page.
  c.layout.details = {
      band("detail", 219,
           {
               rightValue("DTP:QUANTITY", "n11.2", 208, 0),
               value("INV:NUM", "s15", 1250, 0),
               value("INV:DESC", "s25", 2500, 0),
               value("INV:UNIT", "s4", 4375, 0),
               rightValue("DTP:UNITCOST", "n11.3", 4792, 0),
               rightValue("EXTENSIONS", "n-13.2", 5729, 0),
           }),
      band("no lines", 0, {}),
  };
  c.layout.pageFooter = pageBand("page footer", {600, 9000, 7000, 583},
                                 {
                                     caption("Total ", 4271, 313),
                                     rightTotal("EXTENSIONS", "n-13.2", 5729, 313),
                                 });
  c.primary = &data::PURCHASE;
  c.order = "PUR:KEYPURCHNUMBER";
  // The item is looked up by the product number of the purchase line, so its join depends on the
  // one for the lines and stands after it.
  c.joins = {ReportJoin{&data::QVVENDOR, "VEN:VNUMNDX", {"PUR:VNUM"}},
             ReportJoin{&data::DTPURCHASES, "DTP:KEYPURCHNUMBER", {"PUR:INVOICENO"}},
             ReportJoin{&data::QVINV, "INV:INVNDX", {"DTP:NUM"}}};
  c.files = {&data::DTPURCHASES, &data::QVINV, &data::QVVENDOR, &data::PURCHASE};
  c.quickScan = {&data::PURCHASE, &data::QVVENDOR, &data::QVINV};
  c.output = engines::ReportOutput::Preview;
  c.title = "Generating Report";
  // A row without a line is still handed to the layout, as the empty band, and not skipped: its
  // purchase is to appear with heading and total.
  c.printRow = [](ReportRun& run) { run.printDetail(noLine() ? "no lines" : "detail"); };
  return c;
}

// Here the lines are the primary file and the purchase is only joined to them. A purchase without
// lines therefore has no row and does not appear, which is why this report needs neither the empty
// band nor a row callback. There is no group either, so products follow one another without
// subtotals.
ReportConfig purchaseByProductReport(Amount& ext) {
  ReportConfig c = purchaseLines("PURCHPRODRPT", "EXTENSION", ext);
  c.layout.detailArea = {500, 1660, 7000, 7667};
  c.layout.pageHeader = pageBand("page header", {500, 800, 7000, 854},
                                 {
                                     caption("PURCHASES BY PRODUCTS", 2500, 0),
                                     value("DAT", "d1", 3125, 208),
                                     rightCaption("Page", 6042, 208),
                                     rightPageNumber("s5", 6458, 208),
                                     rightCaption("Quantity", 323, 521),
                                     caption("Product #", 938, 521),
                                     caption("Description", 2083, 521),
                                     caption("Unit", 3958, 521),
                                     rightCaption("Invoice", 4479, 521),
                                     rightCaption("Unit Cost", 5313, 521),
                                     rightCaption("Totals", 6521, 521),
                                     rule(104, 729, 6771),
                                 });
  c.layout.details = {band("detail", 198,
                           {
                               rightValue("DTP:QUANTITY", "n11.2", 0, 0),
                               value("INV:NUM", "s15", 938, 0),
                               value("INV:DESC", "s25", 2083, 0),
                               value("INV:UNIT", "s4", 3958, 0),
                               rightValue("DTP:INVOICENO", "n_8", 4271, 0),
                               rightValue("DTP:UNITCOST", "n11.3", 5104, 0),
                               rightValue("EXTENSION", "n-12.2", 5938, 0),
                           })};
  // With no reset given, the total covers the lines printed so far, across products and pages.
  c.layout.pageFooter = pageBand("page footer", {500, 9500, 7000, 510},
                                 {
                                     caption("Total", 5417, 104),
                                     rightTotal("EXTENSION", "n-13.2", 5938, 104),
                                 });
  c.primary = &data::DTPURCHASES;
  c.order = "DTP:PKEYPRODNUMBER";
  c.joins = {ReportJoin{&data::PURCHASE, "PUR:KEYPURCHNUMBER", {"DTP:INVOICENO"}},
             ReportJoin{&data::QVINV, "INV:INVNDX", {"DTP:NUM"}}};
  c.files = {&data::DTPURCHASES, &data::QVINV, &data::PURCHASE};
  c.quickScan = {&data::DTPURCHASES, &data::PURCHASE, &data::QVINV};
  c.output = engines::ReportOutput::Direct;
  c.title = "Printing Report";
  return c;
}

// The type of the state is deduced from the parameter of the function passed in, here an Amount.
// Each start gets its own, so PURCHASEREPORT and PURCHPRODRPT can run side by side without sharing
// an extension.
void PURCHASEREPORT() { runReport(purchaseReport); }
void PURCHPRODRPT() { runReport(purchaseByProductReport); }

QV_PROCEDURE(PURCHASEREPORT);
QV_PROCEDURE(PURCHPRODRPT);

}  // namespace qv::reports
