/*
 * Puts sales records on file without going through the entry forms and reads invoices and lines
 * back as rows. SetUp takes the five files that the other helpers work on, so a derived fixture
 * has to call it before adding its own.
 */
#include "tests/support/sales_support.h"

#include <utility>

#include "data/dictionary.h"

namespace qv::sales_test {

using namespace data;

void SalesTest::SetUp() { use({&COMPANY, &CUSTOMER, &DTSALES, &QVINV, &SALES}); }

void SalesTest::company(const char* cono, const char* atCost) {
  put(COMPANY, {{"COM:CONO", cono}, {"COM:CO1", "Seller"}, {"COM:INV", atCost}});
}

void SalesTest::customer(const char* number, const char* name, const char* deduct, const char* arec,
                         const char* deductDesc) {
  put(CUSTOMER, {{"CUS:CUSTNUMBER", number},
                 {"CUS:COMPANY", name},
                 {"CUS:DEDUCT", deduct},
                 {"CUS:AREC", arec},
                 {"CUS:DEDUCTDESC", deductDesc}});
}

// Stock is given as a quantity and its total cost, not a unit cost: 400 on hand with a total of
// 2500 means 6.25 each.
void SalesTest::item(const char* number, const char* desc, const char* unit, const char* price,
                     const char* onhand, const char* totcos) {
  put(QVINV, {{"INV:NUM", number},
              {"INV:DESC", desc},
              {"INV:UNIT", unit},
              {"INV:PRICE", price},
              {"INV:ONHAND", onhand},
              {"INV:TOTCOS", totcos}});
}

// The company number is always 1, so a test that needs the seller's record should call company
// with "1". The amount is stored as given and never worked out from the lines.
void SalesTest::invoice(const char* number, const char* customer, const char* amount) {
  SALES.clear();
  for (auto [name, value] :
       {std::pair{"SAL:INVOICENUMBER", number}, std::pair{"SAL:CUSTNUMBER", customer},
        std::pair{"SAL:INVOICEAMOUNT", amount}, std::pair{"SAL:CONO", "1"}}) {
    ASSERT_TRUE(SALES.field(name)->cell.setText(value)) << name << " = " << value;
  }
  // The date is set between clear and add, since clear would wipe it and add writes the buffer as
  // it stands.
  SAL->INVOICEDATE = Date::today();
  ASSERT_EQ(SALES.add(), 0);
}

// The discount is a fraction given as text, so "0.1" is a tenth. Neither the invoice nor the item
// is looked up here.
void SalesTest::line(const char* invoice, const char* item, const char* quantity, const char* price,
                     const char* deduct) {
  put(DTSALES, {{"DTS:INVOICENUMBER", invoice},
                {"DTS:NUM", item},
                {"DTS:QUANTITY", quantity},
                {"DTS:UNITPRICE", price},
                {"DTS:DEDUCT", deduct}});
}

Rows SalesTest::invoices() {
  return onFile(SALES, "SAL:KEYSALESNUMBER",
                {"SAL:INVOICENUMBER", "SAL:CUSTNUMBER", "SAL:INVOICEAMOUNT"});
}

Rows SalesTest::lines() {
  return onFile(DTSALES, "DTS:KEYSALESNUMBER",
                {"DTS:INVOICENUMBER", "DTS:NUM", "DTS:QUANTITY", "DTS:UNITPRICE", "DTS:DEDUCT"});
}

}  // namespace qv::sales_test
