#pragma once

// The procedures in which sales, purchases and receivables are entered: for sales and
// purchases a browse of the invoices, the invoice form and the invoice line form; the
// receivables browse and its entry form. Each is a browse or a form of the engines; the frame
// starts the browses by name (QV_PROCEDURE), and each calls the next directly with ProcRequest
// set.

namespace qv::entry {

void VIEWSALES();
void SALEUPDATE();
void UPDATEDETAIL();

void VIEWPURCHASES();
void UPDATEPURCHASE();
void PURUPDATE();

void VIEWPAYMENTS();
void UPDREC();

}  // namespace qv::entry
