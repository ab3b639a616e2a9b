#pragma once

// Monthly statements and the statements report, from the receivables entries and the customers'
// balances.
//
//   prompt         report          prints
//   PRSTATEMENTPR  PRSTATEMENTRPT  one statement per customer, headed with the company chosen on
//                                  the prompt (CONO) and the statement date (STMTDATE)
//   (frame)        STATEMENTRPT    the same customers and entries as one listing with totals
//
// Both print the customers in CUS:KEYCUSTNUMBER order whose current receivable is not zero and
// who are not marked AREC "N"; each customer's entries, read from RECEIVE by REC:RECCUSTNOKEY
// from that customer's first entry on; then an empty line, which also shows a customer without
// entries. The whole run is one timer tick. Both are direct reports, and end with the copies
// step: copies the chosen printer cannot make are made by the print-preview library as repeated
// pages (HANDLECOPIES).
//
// Each customer's entries are found by positioning the key at that customer, so a run reads
// every entry of the listed customers once: its work grows with the entries, not with the
// customers times the entries.

#include "engines/report_run.h"
#include "engines/update_form.h"
#include "platform/values/cell.h"
#include "platform/values/date_time.h"
#include "platform/values/decimal.h"

namespace qv::reports {

// The run's figures (two places each; the digits are the stored widths).
//   PRSTATEMENTRPT, per customer:  CURRCHARGES  its credits        CUSTTOTAL  its charges
//                                  TOTCUSTTOTAL  previous balance + charges - credits
//   STATEMENTRPT:                  CURRCHARGES  the customer's charges - credits
//                                  CUSTTOTAL  its previous balance + charges - credits
//                                  TOTCURRCHARGES, TOTCUSTTOTAL  the same over the whole run
// A sum that grows past its field keeps the last value that fitted, and the user is told.
struct StatementAmounts {
  Decimal<9, 2> CURRCHARGES;
  Decimal<9, 2> CUSTTOTAL;
  Decimal<11, 2> TOTCUSTTOTAL;
  Decimal<7, 2> TOTCURRCHARGES;
  Date REPORTRUNDATE;
  Time REPORTRUNTIME;
  Long RUN = 0;  // the listing's outermost group: one value for the whole run
  bool overflow = false;
};

// The configurations, built at each start, with the figures in `amounts` and the copies count
// of the run in `copies`.
engines::ReportConfig statementsReport(StatementAmounts& amounts, int32_t& copies);
engines::ReportConfig statementsListing(StatementAmounts& amounts, int32_t& copies);
engines::UpdateFormConfig statementsPrompt();

void PRSTATEMENTPR();
void PRSTATEMENTRPT();
void STATEMENTRPT();

}  // namespace qv::reports
