/*
 * Fills the sales files with small records for the report tests, each helper writing one record.
 * The records are joined only by the numbers the caller passes: a sale names its customer and
 * company, a line its invoice and item. Nothing here checks that those exist, so tests can leave
 * out a customer or item to see the report print blanks.
 */
#include "tests/reports/sales_files_support.h"

#include "data/dictionary.h"

namespace qv::inv_test {

SalesFilesTest::SalesFilesTest() {
  for (files::DataFile* f : {&data::SALES, &data::DTSALES, &data::CUSTOMER, &data::COMPANY}) {
    use(*f);
  }
}

void SalesFilesTest::company(const char* cono) {
  put(data::COMPANY, {{"COM:CONO", cono},
                      {"COM:CO1", "Harbour Hardware Ltd"},
                      {"COM:CO2", "12 Quay Street"},
                      {"COM:CO3", "Bristol BS1 4RB"},
                      {"COM:CO4", "Telephone 0117 496 0000"},
                      {"COM:CO5", "Registered in England 0123456"},
                      {"COM:INVTITLE", "INVOICE"},
                      {"COM:COL", "Terms: 30 days net"},
                      {"COM:COR", "Thank you for your order"},
                      {"COM:INVBOTTOMCOMMENT", "Please quote the invoice number"}});
}

// Rates are fractions given as text: "0.0500" on a net of 18.00 makes 0.90 of tax. The captions
// are set even for a zero rate, since the sales report prints them beside a blank amount.
void SalesFilesTest::customer(const char* number, const char* name, const char* tax1,
                              const char* tax2, const char* tax3) {
  put(data::CUSTOMER, {{"CUS:CUSTNUMBER", number},
                       {"CUS:COMPANY", name},
                       {"CUS:ADDRESS", "4 Mill Lane"},
                       {"CUS:ADDRESS2", "Unit 7"},
                       {"CUS:CITYSTZIP", "Ashford, KY 40601"},
                       {"CUS:DEDUCTDESC", "Discount"},
                       {"CUS:TAX1", tax1},
                       {"CUS:TAX1DESC", "State Tax"},
                       {"CUS:TAX2", tax2},
                       {"CUS:TAX2DESC", "County Tax"},
                       {"CUS:TAX3", tax3},
                       {"CUS:TAX3DESC", "City Tax"}});
}

void SalesFilesTest::product(const char* number, const char* desc, const char* unit) {
  put(data::QVINV, {{"INV:NUM", number}, {"INV:DESC", desc}, {"INV:UNIT", unit}});
}

// The fixed date is the 11/30/26 that expected rows contain. A failed ASSERT leaves only this
// helper, and the calling test runs on.
void SalesFilesTest::sale(const char* number, const char* customer, const char* cono) {
  data::SALES.clear();
  ASSERT_TRUE(data::SALES.field("SAL:INVOICENUMBER")->cell.setText(number));
  data::SAL->CUSTNUMBER = customer;
  data::SAL->CONO = cono;
  data::SAL->INVOICEDATE = *Date::fromYmd(2026, 11, 30);
  ASSERT_EQ(data::SALES.add(), 0) << number;
}

// The deduction is a fraction too: 10.00 with "0.1000" sells at 9.00.
void SalesFilesTest::line(const char* invoice, const char* item, const char* quantity,
                          const char* price, const char* deduct, const char* unit) {
  put(data::DTSALES, {{"DTS:INVOICENUMBER", invoice},
                      {"DTS:NUM", item},
                      {"DTS:QUANTITY", quantity},
                      {"DTS:UNIT", unit},
                      {"DTS:UNITPRICE", price},
                      {"DTS:DEDUCT", deduct}});
}

}  // namespace qv::inv_test
