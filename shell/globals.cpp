/*
 * Defines the shared variables once but gives their starting values twice: in the definitions, and
 * again in initGlobals, which runProgram calls so that a second run in the same process starts
 * from the same state.
 */
#include "shell/globals.h"

namespace qv {

int32_t ProcRequest = RequestNone;
int32_t ProcResponse = ResponseNone;

Text<7> MCUSTNO;
int32_t InvoiceNumber = 0;
Text<1> MUSTANS1;
Text<1> MUSTANS2;
Decimal<9, 2> PostGross;
Decimal<9, 2> PostNet;
Decimal<9, 2> PostUnitCost;
Text<12> LOCATION1;
Text<12> LOCATION2;
// The raw number counts ten-thousandths, so 10000 is a factor of 1.0000.
Decimal<5, 4> PRICEFACT = Decimal<5, 4>::fromRaw(10000);
Date EntryDate;
Text<7> SUPPLIER1;
Text<24> SUPLNAME;
Text<1> CONO;
Text<20> STMTDATE;

void initGlobals() {
  ProcRequest = RequestNone;
  ProcResponse = ResponseNone;
  MCUSTNO.clear();
  InvoiceNumber = 0;
  MUSTANS1.clear();
  MUSTANS2.clear();
  PostGross = Decimal<9, 2>();
  PostNet = Decimal<9, 2>();
  PostUnitCost = Decimal<9, 2>();
  LOCATION1.clear();
  LOCATION2.clear();
  PRICEFACT = Decimal<5, 4>::fromRaw(10000);  // 1.0000: prices as stored
  EntryDate = Date();
  SUPPLIER1.clear();
  SUPLNAME.clear();
  CONO.clear();
  STMTDATE.clear();
}

}  // namespace qv
