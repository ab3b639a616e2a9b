#pragma once

// The procedures in which sales and receivables are entered: the sales browse, the invoice form
// and the invoice line form; the receivables browse and its entry form. Each is a browse or a
// form of the engines; the frame starts the browses by name (QV_PROCEDURE), and each calls the
// next directly with ProcRequest set.

namespace qv::entry {

void VIEWSALES();
void SALEUPDATE();
void UPDATEDETAIL();

void VIEWPAYMENTS();
void UPDREC();

}  // namespace qv::entry
