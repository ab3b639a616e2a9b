#pragma once

// What the tests of the reports over the sales files share (the invoices, the sales and tax
// reports): the files counted in, and companies, customers, items, sales and their lines put on
// file as a user would have entered them.

#include "tests/reports/inv_support.h"

namespace qv::inv_test {

class SalesFilesTest : public InvReportsTest {
 protected:
  SalesFilesTest();

  // Company `cono` with its five heading lines, titles and bottom comment.
  void company(const char* cono);
  // A customer with its address, "Discount" and the three tax captions, and these rates.
  void customer(const char* number, const char* name, const char* tax1 = "0.0600",
                const char* tax2 = "0", const char* tax3 = "0");
  void product(const char* number, const char* desc, const char* unit);
  // A sale of 11/30/26.
  void sale(const char* number, const char* customer, const char* cono = "1");
  void line(const char* invoice, const char* item, const char* quantity, const char* price,
            const char* deduct = "0", const char* unit = "PR");
};

}  // namespace qv::inv_test
