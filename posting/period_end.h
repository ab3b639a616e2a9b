#pragma once

// The runs that close a period, each a configuration of the batch process engine
// (engines/process_run.h):
//
//   PROCESSREC     the receivables new period, started from the frame's ARec menu without a
//                  prompt: every entry rolled into its customer's balance brought forward, the
//                  current receivable set to that balance, the entry deleted;
//   CUSTRESET, RESETSUPPLIER, RESETINV
//                  the period resets, each run from its prompt (CUSTRESETPR, SUPLRESETPR,
//                  INVRESETPR on the frame's Reset menu): the period totals of every record
//                  cleared when MUSTANS1 is "Y", the year or to-date totals when MUSTANS2 is.
//
// The new period deletes each entry in the same transaction as the write of its customer, so
// the entries on file are always exactly those not yet rolled in: a run stopped at any moment and
// run again counts every entry once.

namespace qv::posting {

void PROCESSREC();

void CUSTRESETPR();
void SUPLRESETPR();
void INVRESETPR();
void CUSTRESET();
void RESETSUPPLIER();
void RESETINV();

}  // namespace qv::posting
