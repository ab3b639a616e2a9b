#pragma once

// The procedures that maintain the master files: companies, customers and their telephone
// numbers, suppliers and theirs, items and stock locations. Each is a browse or a form of the
// engines; the frame and other procedures start them by name (QV_PROCEDURE), or call them
// directly with ProcRequest set, as their callers' protocol says.

namespace qv::masters {

void VIEWCOMPANY();
void COMPANYUPDATE();

void VIEWCUSTOMERS();
void UPDATECUSTOMER();
void UPDATEPHONES();

void VIEWSUPPLIERS();
void UPDATESUPPLIERS();
void UPDATESUPLLIERPHONES();

void VIEWINVENTORY();
void UPDATEINVENTORY();
void VIEWLOCATIONS();
void UPDATELOCATIONS();

}  // namespace qv::masters
