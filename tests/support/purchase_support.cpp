/*
 * Writes purchase headers and lines through the shared record buffers, checking that the file is
 * open, clearing the buffer, filling it and adding the record. The two functions are independent,
 * so a line may name a purchase that has no header.
 */
#include "tests/support/purchase_support.h"

#include <gtest/gtest.h>

#include <optional>

#include "data/dictionary.h"
#include "platform/files/error.h"
#include "platform/values/number.h"

namespace qv::purchase_test {

using data::DTP;
using data::DTPURCHASES;
using data::PUR;
using data::PURCHASE;

void addPurchase(const Purchase& p) {
  ASSERT_TRUE(PURCHASE.isOpen()) << "PURCHASE is not in use";
  PURCHASE.clear();
  PUR->INVOICENO = p.number;
  PUR->VNUM = p.supplier;
  PUR->VNAME = p.name;
  PUR->INVOICEDATE = p.date;
  PUR->INVOICEAMOUNT = p.amount;
  ASSERT_EQ(PURCHASE.add(), files::kOk) << "purchase " << p.number;
}

void addPurchaseLine(const PurchaseLine& l) {
  ASSERT_TRUE(DTPURCHASES.isOpen()) << "DTPURCHASES is not in use";
  // The price is parsed before the buffer is cleared, so text that is not a number leaves the
  // record alone. trySet then fails the test if the field refuses the value.
  std::optional<Number> price = Number::parse(l.newPrice);
  ASSERT_TRUE(price) << l.newPrice;
  DTPURCHASES.clear();
  DTP->INVOICENO = l.invoice;
  DTP->NUM = l.item;
  DTP->QUANTITY = l.quantity;
  DTP->UNITCOST = l.unitCost;
  ASSERT_TRUE(DTP->NEWPRICE.trySet(*price)) << l.newPrice;
  DTP->ONORDER = l.onOrder;
  DTP->UNIT = l.unit;
  ASSERT_EQ(DTPURCHASES.add(), files::kOk) << "a line of purchase " << l.invoice;
}

}  // namespace qv::purchase_test
