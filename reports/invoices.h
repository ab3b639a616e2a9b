#pragma once

// Invoice printing: one invoice chosen by number, and every invoice still in the sales files,
// customer by customer. Both print the same form: the company's heading, the customer block, the
// invoice's date and number, a line per invoice line, and the totals.
//
//   prompt         report          prints
//   SINGLEINVOICE  SINGINVREPORT   the invoice whose number the prompt holds (InvoiceNumber)
//   ALLINVPR       INVOICEREPORT   every invoice with lines, by customer, each on its own pages
//
// SINGLEINVOICE is started from the sales browse on a thread of its own, proposes the invoice the
// browse handed over in InvoiceNumber, starts its report on another thread without waiting and
// stays open. ALLINVPR, from the frame's menu, runs its report and waits for it.
//
// The amounts are computed at print time from the stored lines and the customer's current tax
// rates; nothing is written back. The reports are direct: their pages go to the printer.

#include "engines/report_run.h"
#include "engines/update_form.h"
#include "platform/values/cell.h"
#include "platform/values/number.h"
#include "reports/inv_reports.h"

namespace qv::reports {

// The amounts of one invoice line, each stored with two places as it is computed:
//   ITEMTOTAL  quantity x unit price, multiplied as reals (the quantity is one)
//   DISCOUNT   ITEMTOTAL x the line's discount fraction
//   NET        ITEMTOTAL - DISCOUNT
//   TAX1..3    NET x the customer's rate
//   INVTOT     NET + TAX1 + TAX2 + TAX3
// Every step uses the stored values of the steps before it, so the totals, which add the stored
// values line by line, can differ by cents from a figure taken over the invoice as a whole. The
// sales report prints the same amounts, the net among them.
struct InvoiceAmounts {
  Amount ITEMTOTAL;
  Amount DISCOUNT;
  Amount NET;
  Amount TAX1;
  Amount TAX2;
  Amount TAX3;
  Amount INVTOT;
};

struct LineFigures {
  double quantity = 0;
  Number unitPrice, deduct;
  Number tax1, tax2, tax3;
};

InvoiceAmounts lineAmounts(const LineFigures& line);

// The configurations, built at each start: the computed amounts live in `amounts`, and the
// single invoice's selection holds `invoiceNumber` (InvoiceNumber as the run starts, so that a
// number typed on the prompt while the report prints, or another invoice printed meanwhile,
// cannot change the invoice half way).
engines::ReportConfig singleInvoiceReport(InvoiceAmounts& amounts, Long invoiceNumber);
engines::ReportConfig allInvoicesReport(InvoiceAmounts& amounts);
engines::UpdateFormConfig singleInvoicePrompt();
engines::UpdateFormConfig allInvoicesPrompt();

void SINGLEINVOICE();
void SINGINVREPORT();
void ALLINVPR();
void INVOICEREPORT();

}  // namespace qv::reports
