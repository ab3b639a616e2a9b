#pragma once

// The procedures in which sales are entered: the sales browse, the invoice form and the invoice
// line form. Each is a browse or a form of the engines; the frame starts the browse by name
// (QV_PROCEDURE), and each calls the next directly with ProcRequest set.

namespace qv::entry {

void VIEWSALES();
void SALEUPDATE();
void UPDATEDETAIL();

}  // namespace qv::entry
