#pragma once

// The five lists of master data: customers, customers' telephone numbers, suppliers, suppliers'
// telephone numbers and stock locations. Each is a previewed report of the report engine,
// started from the frame's menu; the configurations are public so that tests can check their
// layouts.

#include "engines/report_run.h"

namespace qv::reports {

const engines::ReportConfig& customerListReport();
const engines::ReportConfig& customerPhoneReport();
const engines::ReportConfig& supplierListReport();
const engines::ReportConfig& supplierPhoneReport();
const engines::ReportConfig& locationListReport();

void CUSTOMERLIST();
void CUSTPHONERPT();
void SUPPLIERLIST();
void SUPLPHONELIST();
void LOCATIONLIST();

}  // namespace qv::reports
