// INVSALESREPORT and INVPURCHREPORT: the items of a location range with the quantities and
// amounts sold, or bought, in the period and the year, and the running totals of the amounts.
// One form, two sets of fields and positions.

#include "data/dictionary.h"
#include "platform/runtime/procedures.h"
#include "reports/inv_common.h"
#include "reports/inv_reports.h"
#include "reports/report_state.h"

namespace qv::reports {

namespace {

using engines::band;
using engines::caption;
using engines::pageBand;
using engines::ReportConfig;
using engines::ReportRun;
using engines::rule;
using engines::value;
using inv::fromLocation;
using inv::rightCaption;
using inv::rightPageNumber;
using inv::rightTotal;
using inv::rightValue;
using inv::toLocation;

}  // namespace

// The location range is read from the globals while the configuration is built, so LOCATION1 and
// LOCATION2 must be set before this is called. `run` is held by reference and must outlive the
// report.
ReportConfig inventorySalesReport(InventorySalesRun& run) {
  ReportConfig c =
      inv::locationRangeReport("INVSALESREPORT", "Printing Inventory Report...", run.range);
  // The detail starts at 1945, below the header's end at 1000 + 938 = 1938, and ends at 9497, just
  // above the footer at 9500. With 240 an item, a page has room for 31.
  c.layout.detailArea = {602, 1945, 7000, 7552};
  // The Period heading is centred between 3646 and 5000 and the Year heading between 5625 and
  // 6771, each over its pair of Quantity and Amount columns. If those columns move, the headings'
  // x and width have to move with them.
  c.layout.pageHeader = pageBand("page header", {600, 1000, 7000, 938},
                                 {
                                     caption("DETAILED INVENTORY SALES", 2396, 0),
                                     rightCaption("Page", 6250, 0),
                                     rightPageNumber("s4", 6667, 0),
                                     fromLocation(0, 104),
                                     value("DAT", "d1", 3125, 208),
                                     toLocation(0, 313),
                                     caption("- - - -  Period  - - - -", 3646, 417).centred(1354),
                                     caption("- - - -  Year  - - - -", 5625, 417).centred(1146),
                                     caption("Product #", 0, 615),
                                     caption("Description", 1146, 615),
                                     rightCaption("Quantity", 3635, 615),
                                     rightCaption("Amount", 4635, 615),
                                     rightCaption("Quantity", 5521, 615),
                                     rightCaption("Amount", 6479, 615),
                                     rule(0, 833, 6979),
                                 });
  // Every figure here is a field of the item record, printed without a calculation of its own.
  c.layout.details = {band("detail", 240,
                           {
                               value("INV:NUM", "s15", 0, 0),
                               value("INV:DESC", "s25", 1146, 0),
                               value("INV:UNIT", "s4", 3021, 0),
                               rightValue("INV:PDQSAL", "n-11.2", 3333, 0),
                               rightValue("INV:PDSAL", "n11.2", 4271, 0),
                               rightValue("INV:YRQSAL", "n-11.2", 5208, 0),
                               rightValue("INV:YRSAL", "n-12.2", 6042, 0),
                           })};
  // Only the amounts are totalled. The quantities are counted in each item's own INV:UNIT, so
  // their sum would mix units.
  c.layout.pageFooter = pageBand("page footer", {600, 9500, 7000, 479},
                                 {
                                     caption("Total Sales Amounts", 2083, 208),
                                     rightTotal("PDSALES", "n-14.2", 4063, 208),
                                     rightTotal("YRSALES", "n-14.2", 5917, 208),
                                 });
  // Appended, not assigned: locationRangeReport has already bound Location1 and Location2, and
  // replacing the list would leave the header's two range fields without their variables.
  c.variables.insert(c.variables.end(),
                     {{"PDSALES", cellOf(run.PDSALES)}, {"YRSALES", cellOf(run.YRSALES)}});
  // This takes the place of the computeRow set by locationRangeReport, so range.show() has to be
  // called here again for the header's range ends.
  c.computeRow = [&run](ReportRun&) {
    run.range.show();
    // The current item's amounts only; the running sums are kept by the footer's total fields,
    // which are never reset.
    run.PDSALES = amountOf(data::INV->PDSAL);
    run.YRSALES = amountOf(data::INV->YRSAL);
  };
  return c;
}

// Built in the same steps as inventorySalesReport, with the purchase fields. The two layouts have
// their own positions, so a column moved in one does not move in the other.
ReportConfig inventoryPurchasesReport(InventoryPurchasesRun& run) {
  ReportConfig c =
      inv::locationRangeReport("INVPURCHREPORT", "Printing Inventory Report...", run.range);
  // From 1930 to 9482, between the header's end at 1927 and the footer at 9500. The lower band of
  // 229 gives room for 32 items on a page.
  c.layout.detailArea = {604, 1930, 7000, 7552};
  c.layout.pageHeader =
      pageBand("page header", {604, 1000, 7000, 927},
               {
                   caption("INVENTORY PURCHASES REPORT", 2292, 0),
                   rightCaption("Page", 6146, 0),
                   rightPageNumber("s4", 6563, 0),
                   fromLocation(0, 0),
                   value("DAT", "d1", 2917, 208),
                   toLocation(0, 208),
                   caption("- - - - - Period - - - - - -", 3646, 313).centred(1458),
                   caption("- - - - - - Year - - - - - - -", 5521, 313).centred(1354),
                   caption("Product #", 0, 625),
                   caption("Description", 1250, 625),
                   caption("Unit", 3125, 625),
                   rightCaption("Quantity", 3635, 625),
                   rightCaption("Amount", 4552, 625),
                   rightCaption("Quantity", 5417, 625),
                   rightCaption("Amount", 6479, 625),
                   rule(0, 833, 6979),
               });
  c.layout.details = {band("detail", 229,
                           {
                               value("INV:NUM", "s15", 0, 0),
                               value("INV:DESC", "s25", 1250, 0),
                               value("INV:UNIT", "s4", 3125, 0),
                               rightValue("INV:PDQPUR", "n-10.2", 3438, 0),
                               rightValue("INV:PDPUR", "n-11.2", 4271, 0),
                               rightValue("INV:YRQPUR", "n-12.2", 5104, 0),
                               rightValue("INV:YRPUR", "n-12.2", 6042, 0),
                           })};
  // PDPURCH and YRPURCH are the variables bound below, not fields of the file; the names must
  // match exactly.
  c.layout.pageFooter = pageBand("page footer", {604, 9500, 7000, 479},
                                 {
                                     caption("Purchase Totals", 2396, 208),
                                     rightTotal("PDPURCH", "n-14.2", 4063, 208),
                                     rightTotal("YRPURCH", "n-14.2", 5917, 208),
                                 });
  // Added after the range's own two variables, which the header still needs.
  c.variables.insert(c.variables.end(),
                     {{"PDPURCH", cellOf(run.PDPURCH)}, {"YRPURCH", cellOf(run.YRPURCH)}});
  // Replaces the inherited computeRow, hence the call to range.show(). The amounts are overwritten
  // for each item and not accumulated.
  c.computeRow = [&run](ReportRun&) {
    run.range.show();
    run.PDPURCH = amountOf(data::INV->PDPUR);
    run.YRPURCH = amountOf(data::INV->YRPUR);
  };
  return c;
}

// runReport gets the builder and supplies the run object that the configuration refers to.
void INVSALESREPORT() { runReport(inventorySalesReport); }
void INVPURCHREPORT() { runReport(inventoryPurchasesReport); }

QV_PROCEDURE(INVSALESREPORT);
QV_PROCEDURE(INVPURCHREPORT);

}  // namespace qv::reports
