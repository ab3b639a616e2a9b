#pragma once

// What the tests of purchase entry share: the files a purchase touches counted in, suppliers,
// items, purchases and their lines put on file, the purchases, lines and item figures on file
// read back, and a purchase line entered through the line form as the user does.

#include "tests/support/masters_support.h"

namespace qv::purchase_entry_test {

using masters_test::Rows;

class PurchaseEntryTest : public masters_test::MastersTest {
 protected:
  static constexpr const char* kBrowse = "Invoices  (Purchases)";
  static constexpr const char* kForm = "Purchase Form";
  static constexpr const char* kLineForm = "Purchase Item";

  void SetUp() override;

  void supplier(const char* number, const char* name);
  void item(const char* number, const char* desc, const char* unit, const char* price,
            const char* lascos = "0", const char* onhand = "0", const char* totcos = "0",
            const char* onord = "0");
  void purchase(const char* number, const char* supplier, const char* amount = "0");
  void line(const char* purchase, const char* item, const char* quantity, const char* unitcost,
            const char* newprice = "0", const char* onorder = "Y");

  // In the purchase form in front: New Item, the item, quantity and unit cost (when given), OK.
  void addLine(const char* item, const char* quantity, const char* unitcost = nullptr);

  // "number|supplier|amount" of every purchase, in number order.
  Rows purchases();
  // "purchase|item|quantity|unit cost|new price|on order" of every line, in purchase order.
  Rows lines();
  // "item|on hand|on order|price|last cost" of every item, in number order.
  Rows items();
};

}  // namespace qv::purchase_entry_test
