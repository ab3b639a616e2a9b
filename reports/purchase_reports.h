#pragma once

// The two purchase reports, from the frame's "&Purchs" menu, over the purchases entered and not
// yet posted:
//
//   PURCHASEREPORT  every purchase invoice in number order, line by line, with the invoice's total
//                   and, in the page footer, the running total; to the preview
//   PURCHPRODRPT    every purchase line in product order with its extension and, in the page
//                   footer, the running total; straight to the printer
//
// A line's extension is its quantity times its unit cost, both taken as typed, stored with two
// places; a purchase without lines prints its heading and a total of 0.00. Supplier and item come
// from the view's joins: one that is not on file prints blank, and the amounts are there all the
// same. Nothing is written to any file.
//
// The configurations are built at each start, their extension held by the run that shows it; they
// are public so that tests can check their layouts.

#include "engines/report_run.h"
#include "reports/inv_reports.h"

namespace qv::reports {

// The extension of a purchase line.
Amount extension(double quantity, double unitCost);

engines::ReportConfig purchaseReport(Amount& extension);
engines::ReportConfig purchaseByProductReport(Amount& extension);

void PURCHASEREPORT();
void PURCHPRODRPT();

}  // namespace qv::reports
