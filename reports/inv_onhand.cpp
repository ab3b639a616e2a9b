// DETINVREPORT, INVBYLOCREPORT and INVBYSUPLREPORT: the stock on hand with its unit cost and
// value, as one list with a grand total, grouped by location with a total per location, and for
// one supplier with a running total.

#include "data/dictionary.h"
#include "data/keep_record.h"
#include "data/std_message.h"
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
using engines::ReportGroup;
using engines::ReportRun;
using engines::rule;
using engines::TotalReset;
using engines::value;
using inv::fromLocation;
using inv::rightCaption;
using inv::rightPageNumber;
using inv::rightTotal;
using inv::rightValue;
using inv::toLocation;

// The heading's "Name:" shows the name of the supplier whose items are listed, read from
// QVVENDOR when the item's supplier is not the one last read (once per run: the filter selects
// one supplier). A number on no supplier record shows no name. The supplier record buffer and
// its current record are left as they were, for the prompt or a browse that holds them.
void nameSupplier(InventoryBySupplierRun& run) {
  // nameRead covers the first item: without it, a first item with a blank supplier number could
  // match the still blank namedSupplier and be taken as already read.
  if (run.nameRead && run.namedSupplier == data::INV->VNDNO) return;
  {
    // The inner block sets how long `keep` lives: the supplier record is put back at its closing
    // brace. The name therefore has to be copied into the run before that brace.
    data::KeepRecord keep(data::QVVENDOR);
    // The key's value goes into the record buffer first, since get() looks up the record by what
    // the buffer holds.
    data::VEN->VNUM = data::INV->VNDNO;
    const int code = data::QVVENDOR.get(data::QVVENDOR.key("VEN:VNUMNDX"));
    if (code == files::kOk) {
      run.SUPLNAME = data::VEN->VNAME;
    } else {
      // Cleared so that the name of a supplier read earlier does not stay beside another number.
      run.SUPLNAME.clear();
      // No such supplier is a blank name; a read that failed is said, not printed as one.
      if (code != files::kRecordNotFound) ShowStdMessage(35, "QVVENDOR");
    }
  }
  // Noted after a failed read too. The following items of the same supplier then return at the
  // top, so the message is not repeated for each of them.
  run.namedSupplier = data::INV->VNDNO;
  run.nameRead = true;
}

}  // namespace

// Lists the items of the location range and adds up their cost. `run` supplies the range, the unit
// cost and the total; the configuration refers to it throughout the run, so it must outlive the
// report.
ReportConfig detailInventoryReport(DetailInventoryRun& run) {
  ReportConfig c =
      inv::locationRangeReport("DETINVREPORT", "Printing Inventory Report...", run.range);
  // The detail follows directly on the header, which ends at 1000 + 1000 = 2000, and stops at
  // 9490, 10 above the footer. With 198 an item, a page has room for 37.
  c.layout.detailArea = {698, 2000, 7000, 7490};
  c.layout.pageHeader = pageBand("page header", {698, 1000, 7000, 1000},
                                 {
                                     caption("DETAILED INVENTORY ON-HAND", 2396, 0),
                                     fromLocation(104, 104),
                                     toLocation(104, 313),
                                     rightCaption("Page", 6042, 104),
                                     rightPageNumber("s4", 6458, 104),
                                     value("DAT", "d1", 3125, 208),
                                     caption("Inventory #", 104, 635),
                                     caption("Description", 1458, 635),
                                     rightCaption("Quantity", 3719, 635),
                                     caption("Unit", 4375, 635),
                                     rightCaption("Unit-Cost", 5104, 635),
                                     rightCaption("Extended-Cost", 5833, 635),
                                     rule(104, 938, 6667),
                                 });
  // UNITCOST is the one figure that is not a field of the item record: computeRow works it out
  // before the line can show it.
  c.layout.details = {band("detail", 198,
                           {
                               value("INV:NUM", "s15", 104, 0),
                               value("INV:DESC", "s25", 1458, 0),
                               rightValue("INV:ONHAND", "n-11.2", 3438, 0),
                               value("INV:UNIT", "s4", 4375, 0),
                               rightValue("UNITCOST", "n-13.2", 4792, 0),
                               rightValue("INV:TOTCOS", "n-12.2", 5833, 0),
                           })};
  c.layout.pageFooter = pageBand("page footer", {698, 9500, 7000, 479},
                                 {
                                     caption("Total Value", 4375, 208),
                                     rightTotal("TOTALVALUE", "n-14.2", 5729, 208),
                                 });
  // Added to the range's Location1 and Location2, which the header prints; an assignment would
  // drop them.
  c.variables.insert(c.variables.end(),
                     {{"UNITCOST", cellOf(run.UNITCOST)}, {"TOTALVALUE", cellOf(run.TOTALVALUE)}});
  // Replaces the computeRow that shows the range, so that call comes first here. TOTALVALUE gets
  // this item's cost alone, and the total field in the page footer does the summing.
  c.computeRow = [&run](ReportRun&) {
    run.range.show();
    run.UNITCOST = unitCost(data::INV->TOTCOS, data::INV->ONHAND);
    run.TOTALVALUE = amountOf(data::INV->TOTCOS);
  };
  return c;
}

// The same items and figures as in detailInventoryReport, but broken into groups. The grouping
// relies on the INV:LOCNDX order set by inventoryReport: items of one location have to follow each
// other, or the location would get several headers and partial totals.
ReportConfig inventoryByLocationReport(InventoryByLocationRun& run) {
  ReportConfig c =
      inv::locationRangeReport("INVBYLOCREPORT", "Printing Inventory Report...", run.range);
  c.layout.detailArea = {698, 2000, 6802, 7604};
  c.layout.pageHeader = pageBand("page header", {700, 1000, 6802, 1000},
                                 {
                                     caption("INVENTORY BY LOCATIONS", 2500, 31),
                                     fromLocation(42, 31),
                                     toLocation(42, 271),
                                     rightCaption("Page", 6031, 63),
                                     rightPageNumber("s4", 6417, 63),
                                     value("DAT", "d1", 3104, 250),
                                     caption("Location", 104, 510),
                                     caption("Product No.", 531, 708),
                                     caption("Description", 1729, 708),
                                     caption("Unit", 3615, 708),
                                     rightCaption("On-Hand", 4260, 708),
                                     rightCaption("Unit-Cost", 5198, 708),
                                     rightCaption("Total-Cost", 6125, 708),
                                     rule(115, 969, 6646),
                                 });
  // A group starts when the value of LOCATIONGROUP changes. The header prints INV:LOC as stored,
  // while the comparison uses the upper-case copy made in computeRow.
  ReportGroup location;
  location.name = "location";
  location.variable = "LOCATIONGROUP";
  location.header = band("location header", 323, {value("INV:LOC", "s12", 104, 94)});
  // TotalReset::Group starts the sum again for each location; with rightTotal's default of Never,
  // a location's total would include the locations before it.
  location.footer = band("location footer", 385,
                         {
                             caption("Location Total", 3958, 156),
                             rightTotal("LOCATIONTOTAL", "n-15.2", 5635, 156, TotalReset::Group),
                         });
  c.layout.groups = {location};
  c.layout.details = {band("detail", 250,
                           {
                               value("INV:NUM", "s15", 531, 31),
                               value("INV:DESC", "s25", 1729, 31),
                               value("INV:UNIT", "s4", 3615, 31),
                               rightValue("INV:ONHAND", "n-11.2", 3979, 31),
                               rightValue("UNITCOST", "n-13.2", 4844, 31),
                               rightValue("INV:TOTCOS", "n-12.2", 5844, 31),
                           })};
  // The page footer has no fields, so this report shows totals by location and no grand total.
  c.layout.pageFooter = pageBand("page footer", {700, 9800, 6802, 281}, {});
  // The cells of the unit cost, the total and the group value join the two of the range.
  // LOCATIONGROUP has to be among them, as the group names it as its variable.
  c.variables.insert(c.variables.end(), {{"UNITCOST", cellOf(run.UNITCOST)},
                                         {"LOCATIONTOTAL", cellOf(run.LOCATIONTOTAL)},
                                         {"LOCATIONGROUP", cellOf(run.LOCATIONGROUP)}});
  c.computeRow = [&run](ReportRun&) {
    run.range.show();
    run.UNITCOST = unitCost(data::INV->TOTCOS, data::INV->ONHAND);
    run.LOCATIONTOTAL = amountOf(data::INV->TOTCOS);
    // Upper case, as in the range filter, so that a difference in case alone does not split a
    // location: "Bin a" followed by "BIN A" stays one group with one total.
    run.LOCATIONGROUP = text::upperAscii(data::INV->LOC.view());
  };
  return c;
}

// Starts from inventoryReport and not from locationRangeReport, because it selects by supplier:
// there is no range to show, and the items of all locations are included.
ReportConfig inventoryBySupplierReport(InventoryBySupplierRun& run) {
  ReportConfig c = inv::inventoryReport("INVBYSUPLREPORT", "Printing Inventory Report...");
  // Replaces the location order with that of the supplier key, the field the filter tests.
  c.order = "INV:VNDNONDX";
  // SUPPLIER1 is copied before the filter is written, so the filter is fixed from here on. Case is
  // ignored: for ab1 it reads UPPER(INV:VNDNO) = UPPER('ab1').
  run.supplier = SUPPLIER1;
  c.filter = "UPPER(INV:VNDNO) = UPPER(" + inv::filterText(run.supplier.view()) + ")";
  // QVVENDOR for the supplier's name in the heading.
  c.files = {&data::QVINV, &data::QVVENDOR};
  // The detail fills the page exactly from the header's end at 2000 to the footer at 9000, so
  // neither band can grow without shortening this area. There is room for 30 items of 229.
  c.layout.detailArea = {698, 2000, 7000, 7000};
  // The number in the heading comes from the item record, not from the supplier asked for, so it
  // appears as the item has it stored. SUPLNAME is the name that nameSupplier finds for that
  // number.
  c.layout.pageHeader = pageBand("page header", {698, 1000, 7000, 1000},
                                 {
                                     caption("INVENTORY BY SUPPLIER", 2604, 21),
                                     caption("No.", 104, 104),
                                     value("INV:VNDNO", "s7", 573, 104),
                                     caption("Name:", 83, 313),
                                     value("SUPLNAME", "s24", 573, 313),
                                     rightCaption("Page", 6010, 104),
                                     rightPageNumber("s4", 6406, 104),
                                     value("DAT", "d1", 3198, 250),
                                     caption("Product No.", 458, 656),
                                     caption("Description", 1563, 656),
                                     caption("Unit", 3542, 656),
                                     rightCaption("On-Hand", 4188, 646),
                                     rightCaption("Unit-Cost", 5135, 656),
                                     rightCaption("Total", 6438, 635),
                                     rule(73, 885, 6813),
                                 });
  c.layout.details = {band("detail", 229,
                           {
                               value("INV:NUM", "s15", 333, 10),
                               value("INV:DESC", "s25", 1573, 10),
                               value("INV:UNIT", "s4", 3542, 10),
                               rightValue("INV:ONHAND", "n-11.2", 3896, 10),
                               rightValue("UNITCOST", "n-13.2", 4781, 10),
                               rightValue("INV:TOTCOS", "n-12.2", 5823, 10),
                           })};
  // VENDTOT is never reset, so each page's footer continues the sum of the pages before.
  c.layout.pageFooter = pageBand("page footer", {698, 9000, 7000, 385},
                                 {
                                     caption("Total:", 4375, 94),
                                     rightTotal("VENDTOT", "n-14.2", 5698, 94),
                                 });
  // A plain assignment is enough here, since inventoryReport binds no variables of its own.
  c.variables = {{"UNITCOST", cellOf(run.UNITCOST)},
                 {"VENDTOT", cellOf(run.VENDTOT)},
                 {"SUPLNAME", cellOf(run.SUPLNAME)}};
  // No computeRow is replaced and there is no range to show. VENDTOT takes this item's cost alone,
  // and nameSupplier comes back at once while the supplier stays the same.
  c.computeRow = [&run](ReportRun&) {
    run.UNITCOST = unitCost(data::INV->TOTCOS, data::INV->ONHAND);
    run.VENDTOT = amountOf(data::INV->TOTCOS);
    nameSupplier(run);
  };
  return c;
}

// Each builder needs a run object of its own type, which runReport has to provide before it can
// call the builder.
void DETINVREPORT() { runReport(detailInventoryReport); }
void INVBYLOCREPORT() { runReport(inventoryByLocationReport); }
void INVBYSUPLREPORT() { runReport(inventoryBySupplierReport); }

QV_PROCEDURE(DETINVREPORT);
QV_PROCEDURE(INVBYLOCREPORT);
QV_PROCEDURE(INVBYSUPLREPORT);

}  // namespace qv::reports
