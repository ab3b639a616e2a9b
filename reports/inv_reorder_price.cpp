// REORDERREPORT and PRICELISTREPORT: the items of a location range that have less on hand than
// their minimum, and the items of a range with their prices times the prompt's factor.

#include "data/dictionary.h"
#include "platform/runtime/procedures.h"
#include "reports/inv_common.h"
#include "reports/inv_reports.h"
#include "reports/report_state.h"
#include "shell/globals.h"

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
using inv::rightValue;
using inv::toLocation;

}  // namespace

// Narrows the shared location-range report to items short of stock. It needs no computeRow of its
// own, since its columns print fields of the item record directly. The configuration is built
// around the caller's run, which must stay alive while the report prints.
ReportConfig reorderReport(ReorderRun& run) {
  ReportConfig c =
      inv::locationRangeReport("REORDERREPORT", "Printing Re-Order Report...", run.range);
  // Appended to the range condition, so an item must pass both. The test is strict: with a minimum
  // of 10, 9.99 on hand is listed and 10 is not; with a minimum of 0, only negative stock is.
  // Quantity on order is printed but does not keep an item off the list.
  c.filter += " AND (INV:ONHAND < INV:MIN)";
  // The area starts where the page header ends (1000 + 1000 = 2000); move one and the other must
  // follow. Its height of 7802 holds 34 detail lines of 229.
  c.layout.detailArea = {700, 2000, 7000, 7802};
  c.layout.pageHeader = pageBand("page header", {700, 1000, 7000, 1000},
                                 {
                                     caption("INVENTORY RE-ORDER REPORT", 2438, 42),
                                     fromLocation(104, 10),
                                     toLocation(104, 208),
                                     rightCaption("Page", 6229, 104),
                                     rightPageNumber("s4", 6594, 104),
                                     value("DAT", "d1", 3198, 250),
                                     caption("Product No.", 21, 656),
                                     caption("Description", 1167, 656),
                                     caption("Unit", 3052, 656),
                                     caption("Supplier #", 3458, 656),
                                     rightCaption("Minimum", 4302, 656),
                                     rightCaption("On-Hand", 5354, 656),
                                     rightCaption("On-Order", 6240, 656),
                                     rule(73, 885, 6813),
                                 });
  // On-hand has a wider picture than the minimum, with a place for the minus sign, because
  // negative stock can pass the filter.
  c.layout.details = {band("detail", 229,
                           {
                               value("INV:NUM", "s15", 21, 10),
                               value("INV:DESC", "s25", 1167, 10),
                               value("INV:UNIT", "s4", 3052, 10),
                               value("INV:VNDNO", "s7", 3510, 10),
                               rightValue("INV:MIN", "n10.2", 4104, 10),
                               rightValue("INV:ONHAND", "n-11.2", 5063, 10),
                               rightValue("INV:ONORD", "n10.2", 6010, 10),
                           })};
  c.layout.pageFooter = pageBand("page footer", {1000, 9800, 6000, 385}, {});
  return c;
}

ReportConfig priceListReport(PriceListRun& run) {
  ReportConfig c = inv::locationRangeReport("PRICELISTREPORT", "Printing Price List...", run.range);
  // The rows multiply by this copy, so a factor typed on the prompt later leaves a running list
  // alone. Four decimals are kept, with one digit before the point.
  run.factor = PRICEFACT;
  c.layout.detailArea = {1000, 2000, 6000, 8000};
  c.layout.pageHeader = pageBand("page header", {1000, 1000, 6000, 1000},
                                 {
                                     caption("PRICE LIST", 2604, 104),
                                     fromLocation(104, 208),
                                     toLocation(104, 417),
                                     rightCaption("Page", 5000, 208),
                                     rightPageNumber("s4", 5521, 208),
                                     value("DAT", "d1", 2708, 313),
                                     caption("Product No.", 104, 729),
                                     caption("Description", 1563, 729),
                                     caption("Unit", 3854, 729),
                                     rightCaption("Price", 5417, 729),
                                     rule(104, 938, 5729),
                                 });
  c.layout.details = {band("detail", 229,
                           {
                               value("INV:NUM", "s15", 104, 0),
                               value("INV:DESC", "s25", 1563, 0),
                               value("INV:UNIT", "s4", 3854, 0),
                               rightValue("NEWPRICE", "n-13.2", 4896, 0),
                           })};
  c.layout.pageFooter = pageBand("page footer", {1000, 10000, 6000, 167}, {});
  // The detail band names NEWPRICE as text; this entry ties that name to the run's own cell, which
  // computeRow fills.
  c.variables.push_back({"NEWPRICE", cellOf(run.NEWPRICE)});
  // The lambda holds run by reference. As the report's computeRow it has to call show() itself, or
  // the header's location range would not be restored.
  c.computeRow = [&run](ReportRun&) {
    run.range.show();
    // For example, 19.99 at a factor of 1.15 is 22.9885 and prints as 22.99. The item's stored
    // price is not changed.
    run.NEWPRICE = amountOf(data::INV->PRICE * run.factor.toReal());
  };
  return c;
}

// The builder is passed, not a finished configuration, so that each run is built around state of
// its own.
void REORDERREPORT() { runReport(reorderReport); }
void PRICELISTREPORT() { runReport(priceListReport); }

QV_PROCEDURE(REORDERREPORT);
QV_PROCEDURE(PRICELISTREPORT);

}  // namespace qv::reports
