#pragma once

#include <cstdint>

#include "platform/values/date_time.h"
#include "platform/values/decimal.h"
#include "platform/values/text.h"

// The program's global state: the request and response that pass between a procedure and the
// procedure it calls, and the application variables that carry choices from a prompt form to the
// report or run it starts. All threads share them; threads switch only while they wait, so no
// two read-modify-write sequences ever interleave.

namespace qv {

enum Request : int32_t {
  RequestNone = 0,
  RequestInsert = 1,
  RequestChange = 2,
  RequestDelete = 3,
  RequestSelect = 4,
};

enum Response : int32_t {
  ResponseNone = 0,  // only between a procedure's entry and its end
  ResponseCompleted = 1,
  ResponseCancelled = 2,
};

extern int32_t ProcRequest;
extern int32_t ProcResponse;

extern Text<7> MCUSTNO;        // customer or supplier whose telephone numbers are edited
extern int32_t InvoiceNumber;  // invoice to print alone; during posting the last one posted
extern Text<1> MUSTANS1;       // "Y": clear the period totals
extern Text<1> MUSTANS2;       // "Y": clear the year or to-date totals
extern Decimal<9, 2> PostGross;
extern Decimal<9, 2> PostNet;
extern Decimal<9, 2> PostUnitCost;
extern Text<12> LOCATION1;
extern Text<12> LOCATION2;
extern Decimal<5, 4> PRICEFACT;  // factor applied to prices on the price list
extern Date EntryDate;           // date offered for the next invoice
extern Text<7> SUPPLIER1;
extern Text<24> SUPLNAME;
extern Text<1> CONO;             // company whose texts head the statements
extern Text<20> STMTDATE;        // statement date, as the text of its day number

// Sets every application variable, ProcRequest and ProcResponse to its initial value.
void initGlobals();

}  // namespace qv
