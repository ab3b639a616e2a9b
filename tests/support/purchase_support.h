#pragma once

// Purchase invoices written straight to their files, for the tests of what reads them (purchase
// entry, posting and reports): a header in PURCHASE, its lines in DTPURCHASES. The caller has the
// files in use (open); the record buffer is left holding what was written.
//
//   addPurchase({.number = 12, .supplier = "S1"});
//   addPurchaseLine({.invoice = 12, .item = "P1", .quantity = 10, .unitCost = 2.5});

#include <cstdint>
#include <string>

#include "platform/values/values.h"

namespace qv::purchase_test {

struct Purchase {
  int32_t number = 0;
  std::string supplier;  // PUR:VNUM
  std::string name;      // PUR:VNAME
  Date date;
  double amount = 0;  // PUR:INVOICEAMOUNT
};

struct PurchaseLine {
  int32_t invoice = 0;  // DTP:INVOICENO
  std::string item;     // DTP:NUM
  double quantity = 0;
  double unitCost = 0;
  std::string newPrice = "0";  // DTP:NEWPRICE, as typed (3 places)
  std::string onOrder = "N";   // DTP:ONORDER
  std::string unit;
};

void addPurchase(const Purchase& purchase);
void addPurchaseLine(const PurchaseLine& line);

}  // namespace qv::purchase_test
