#pragma once

// The sales posting: the prompt SALPROCESSPR (started from the frame's Sales menu) runs the
// three process procedures one after the other, as one posting:
//
//   PROCESSSALES   one receivables charge per invoice of an on-account customer;
//   PROCESSSALES2  the quantities sold taken from the items, their sales and costs added;
//   PROCESSSALES3  the net sales added to the customers, each posted line deleted;
//
// and then empties the invoice files. Every process is a ProcessRun (engines/process_run.h):
// each tick's writes are one transaction, and the posting's progress (posting_state.h) is
// written in the same transactions, so that a posting stopped at any moment and run again posts
// every invoice and line exactly once. A run that does not complete holds back the runs after
// it and the purge.
//
// Values: a total that does not fit its field refuses the row (the record and field named), so
// the tick is undone and the posting stops; no value ends the program.

namespace qv::posting {

void SALPROCESSPR();
void PROCESSSALES();
void PROCESSSALES2();
void PROCESSSALES3();

}  // namespace qv::posting
