#pragma once

// The inventory reports and the prompt forms that start them, from the frame's "Inv &Rpts" menu:
//
//   prompt       report            lists
//   INVBYNBRPR   DETINVREPORT      items of a location range: on hand, unit cost, stock value
//   INVBYLOCPR   INVBYLOCREPORT    the same grouped by location, a total per location
//   INVBYSUPLPR  INVBYSUPLREPORT   items of one supplier: on hand, unit cost, stock value
//   REORDERPR    REORDERREPORT     items of a location range with less on hand than their minimum
//   PRICELISTPR  PRICELISTREPORT   items of a location range, prices times a factor
//   INVSALEPR    INVSALESREPORT    items of a location range, period and year sales
//   INVPURCHPR   INVPURCHREPORT    the same for purchases
//
// A prompt is a form of the update-form engine opened with no record request: it writes no
// record, its Print puts the range in order and calls its report, and it stays open with its
// values for another run. The choices travel in the globals LOCATION1, LOCATION2, PRICEFACT and
// SUPPLIER1, so every prompt opens with the values last entered in any of them.
//
// The reports are direct (their pages go to the printer) and read QVINV in location order, or in
// supplier order for the supplier report. The configurations are public so that tests can check
// their layouts.
//
// Each report takes the prompt's choices as its run starts: a range, supplier or factor typed on a
// prompt while a report prints, or another report started meanwhile, never changes a run half
// way.

#include <string>
#include <string_view>

#include "engines/report_run.h"
#include "engines/update_form.h"
#include "platform/values/decimal.h"
#include "platform/values/number.h"
#include "platform/values/text.h"

namespace qv::reports {

// ---- the prompt forms ----

void INVBYNBRPR();
void INVBYLOCPR();
void REORDERPR();
void PRICELISTPR();
void INVSALEPR();
void INVPURCHPR();
void INVBYSUPLPR();

// The form configuration of a prompt by its procedure name ("INVBYNBRPR"); throws
// std::invalid_argument for a name that is no inventory prompt.
const engines::UpdateFormConfig& inventoryPrompt(std::string_view procedure);

// Print's range step: LOCATION2 := LOCATION1 when it is less. Compared as the reports' filter
// compares, without regard to case, so that the range a prompt hands over is never one that the
// filter reads as empty.
void orderLocationRange();

// ---- the reports ----

void DETINVREPORT();
void INVBYLOCREPORT();
void INVBYSUPLREPORT();
void REORDERREPORT();
void PRICELISTREPORT();
void INVSALESREPORT();
void INVPURCHREPORT();

// The filter of every report over a location range, its ends as written texts.
std::string locationRangeFilter(std::string_view first, std::string_view last);

// The reports' computed amounts. Each is an amount with two places, rounded half away from zero
// as every store rounds, and held wide enough for any figure a column can show: the layouts'
// pictures are wider than the old variables' widths (9.2 under "n-13.2"), and a value that the
// narrow variable could not hold would otherwise be lost from its line and its total. A value
// beyond every column shows as the picture's "#" signs, never as a wrong figure.
using Amount = Decimal<18, 2>;

// A figure computed as a real, stored as an Amount. Not a number (a record damaged elsewhere)
// gives 0; a value beyond the Amount's range gives its largest value of that sign.
Amount amountOf(double value);

// The average unit cost of the stock on hand, INV:TOTCOS / INV:ONHAND, as the posting takes it
// (data/item_cost.h): 0 with nothing on hand, a plain figure that adds nothing misleading to a
// line that shows no stock.
Amount unitCost(double totalCost, double onHand);

// A computed figure stored as an Amount, as every store rounds: to two places, half away from
// zero. An exact product stays exact; a product with a real in it is a real, and is stored as
// reals are (amountOf).
Amount storedAmount(const Number& n);

// A real field (a quantity, a unit cost) as the decimal it was typed as: the shortest decimal that
// reads back as the same real. The real 0.5 x 0.99 is a hair under 0.495 and would store 0.49; the
// figure a user checks by hand is 0.495, which stores 0.50.
Number typedQuantity(double quantity);

// ---- the state of a run ----
//
// Each run's configuration is built at its start around state of its own (reports/report_state.h):
// the amounts below, and the prompt's choices as they were when the run started. A choice is
// written into the run's selection as text rather than bound by name, since the program has one
// table of bound names that a second run would point at its own choice.

// LOCATION1 and LOCATION2 as a run over a location range starts. The page headers show them as
// "Location1" and "Location2", which are the run's own: a run clears its own variables as it
// starts, so show() puts the range back before each row.
struct LocationRange {
  Text<12> first, last;
  Text<12> Location1, Location2;
  void show() {
    Location1 = first;
    Location2 = last;
  }
};

struct DetailInventoryRun {
  LocationRange range;
  Amount UNITCOST;
  Amount TOTALVALUE;
};

struct InventoryByLocationRun {
  LocationRange range;
  Amount UNITCOST;
  Amount LOCATIONTOTAL;
  // The group's value: the location in capitals. The range and the key order already take
  // "b" and "B" for one location; so does the group, which would otherwise break between items
  // typed either way.
  Text<12> LOCATIONGROUP;
};

struct InventoryBySupplierRun {
  Text<7> supplier;  // SUPPLIER1 as the run starts
  Amount UNITCOST;
  Amount VENDTOT;
  Text<24> SUPLNAME;  // the heading's name of the supplier
  // The supplier whose name SUPLNAME holds, and whether one was read in this run.
  Text<7> namedSupplier;
  bool nameRead = false;
};

struct ReorderRun {
  LocationRange range;
};

struct PriceListRun {
  LocationRange range;
  Decimal<5, 4> factor;  // PRICEFACT as the run starts
  Amount NEWPRICE;
};

struct InventorySalesRun {
  LocationRange range;
  Amount PDSALES;
  Amount YRSALES;
};

struct InventoryPurchasesRun {
  LocationRange range;
  Amount PDPURCH;
  Amount YRPURCH;
};

engines::ReportConfig detailInventoryReport(DetailInventoryRun& run);
engines::ReportConfig inventoryByLocationReport(InventoryByLocationRun& run);
engines::ReportConfig inventoryBySupplierReport(InventoryBySupplierRun& run);
engines::ReportConfig reorderReport(ReorderRun& run);
engines::ReportConfig priceListReport(PriceListRun& run);
engines::ReportConfig inventorySalesReport(InventorySalesRun& run);
engines::ReportConfig inventoryPurchasesReport(InventoryPurchasesRun& run);

}  // namespace qv::reports
