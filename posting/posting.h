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
//
// The purchase posting: the prompt PURCHASEANS (from the frame's Purchs menu) runs the process
//
//   PROCESSPURCHASES  every purchase line's cost added to its supplier and its item, its quantity
//                     to the item's stock, its new price taken over, the quantity on order
//                     lowered when the line says so, and the line deleted;
//
// whose end work empties the purchase invoice headers once no line is left to post. The line is
// deleted in the same transaction as its posting, so a line on file is a line not posted: a run
// stopped at any moment and run again posts every line exactly once, and a run that did not post
// every line leaves the headers where they are. A real total that would pass the largest number
// (or stop being one) refuses its line the same way.

namespace qv::posting {

void SALPROCESSPR();
void PROCESSSALES();
void PROCESSSALES2();
void PROCESSSALES3();

void PURCHASEANS();
void PROCESSPURCHASES();

}  // namespace qv::posting
