#pragma once

// What the tests of sales entry share: the files an invoice touches counted in, companies,
// customers, items, invoices and their lines put on file, and the invoices and lines on file
// read back.

#include <string>

#include "tests/support/masters_support.h"

namespace qv::sales_test {

using masters_test::Rows;

class SalesTest : public masters_test::MastersTest {
 protected:
  void SetUp() override;

  // COM:INV "Y": new lines are priced at the item's average cost.
  void company(const char* cono, const char* atCost = "N");
  void customer(const char* number, const char* name, const char* deduct = "0",
                const char* arec = "Y", const char* deductDesc = "");
  void item(const char* number, const char* desc, const char* unit, const char* price,
            const char* onhand = "0", const char* totcos = "0");
  void invoice(const char* number, const char* customer, const char* amount = "0");
  void line(const char* invoice, const char* item, const char* quantity, const char* price,
            const char* deduct = "0");

  // "number|customer|amount" of every invoice, in number order.
  Rows invoices();
  // "invoice|item|quantity|price|discount" of every line, in invoice order.
  Rows lines();
};

}  // namespace qv::sales_test
