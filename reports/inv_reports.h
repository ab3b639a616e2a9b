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

const engines::ReportConfig& detailInventoryReport();
const engines::ReportConfig& inventoryByLocationReport();
const engines::ReportConfig& inventoryBySupplierReport();
const engines::ReportConfig& reorderReport();
const engines::ReportConfig& priceListReport();
const engines::ReportConfig& inventorySalesReport();
const engines::ReportConfig& inventoryPurchasesReport();

// The filter of every report over a location range.
inline constexpr const char* kLocationRange =
    "UPPER(INV:LOC) >= UPPER(Location1) AND UPPER(INV:LOC) <= UPPER(Location2)";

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

}  // namespace qv::reports
