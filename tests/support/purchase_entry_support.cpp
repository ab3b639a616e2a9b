/*
 * Puts purchase records on file directly or enters a line through the form, then reads the files
 * back as rows for comparison. SetUp must have taken the four files before any helper runs. The
 * direct helpers bypass the forms, so only addLine exercises the entry code itself.
 */
#include "tests/support/purchase_entry_support.h"

#include <utility>

#include "data/dictionary.h"

namespace qv::purchase_entry_test {

using namespace data;

void PurchaseEntryTest::SetUp() { use({&DTPURCHASES, &PURCHASE, &QVINV, &QVVENDOR}); }

void PurchaseEntryTest::supplier(const char* number, const char* name) {
  put(QVVENDOR, {{"VEN:VNUM", number}, {"VEN:VNAME", name}});
}

void PurchaseEntryTest::item(const char* number, const char* desc, const char* unit,
                             const char* price, const char* lascos, const char* onhand,
                             const char* totcos, const char* onord) {
  put(QVINV, {{"INV:NUM", number},
              {"INV:DESC", desc},
              {"INV:UNIT", unit},
              {"INV:PRICE", price},
              {"INV:LASCOS", lascos},
              {"INV:ONHAND", onhand},
              {"INV:TOTCOS", totcos},
              {"INV:ONORD", onord}});
}

// Fills the record buffer field by field and names the field whose text is refused. A failed
// assertion ends this helper but not the test that called it.
void PurchaseEntryTest::purchase(const char* number, const char* supplier, const char* amount) {
  PURCHASE.clear();
  for (auto [name, value] : {std::pair{"PUR:INVOICENO", number}, std::pair{"PUR:VNUM", supplier},
                             std::pair{"PUR:INVOICEAMOUNT", amount}}) {
    ASSERT_TRUE(PURCHASE.field(name)->cell.setText(value)) << name << " = " << value;
  }
  // The date has to be set after clear, which empties the buffer, and before add, which writes it.
  PUR->INVOICEDATE = Date::today();
  ASSERT_EQ(PURCHASE.add(), 0);
}

// The purchase and item numbers are not looked up here, so a test can also write lines whose
// header or item is missing.
void PurchaseEntryTest::line(const char* purchase, const char* item, const char* quantity,
                             const char* unitcost, const char* newprice, const char* onorder) {
  put(DTPURCHASES, {{"DTP:INVOICENO", purchase},
                    {"DTP:NUM", item},
                    {"DTP:QUANTITY", quantity},
                    {"DTP:UNITCOST", unitcost},
                    {"DTP:NEWPRICE", newprice},
                    {"DTP:ONORDER", onorder}});
}

void PurchaseEntryTest::addLine(const char* item, const char* quantity, const char* unitcost) {
  ui().press("?INSERT");
  ASSERT_EQ(ui().top().title(), kLineForm);
  ui().type("?DTP:NUM", item);
  ui().type("?DTP:QUANTITY", quantity);
  // With a null unit cost the field is left untouched and keeps whatever the form shows, which
  // lets a test check the form's own value.
  if (unitcost) ui().type("?DTP:UNITCOST:2", unitcost);
  ui().press("?OK");
  ASSERT_FALSE(ui().hasMessage()) << ui().message().text;
  // Being back on the purchase form shows that the line form accepted the entry and closed, so the
  // next addLine can press Insert again.
  ASSERT_EQ(ui().top().title(), kForm);
}

Rows PurchaseEntryTest::purchases() {
  return onFile(PURCHASE, "PUR:KEYPURCHNUMBER", {"PUR:INVOICENO", "PUR:VNUM", "PUR:INVOICEAMOUNT"});
}

Rows PurchaseEntryTest::lines() {
  return onFile(
      DTPURCHASES, "DTP:KEYPURCHNUMBER",
      {"DTP:INVOICENO", "DTP:NUM", "DTP:QUANTITY", "DTP:UNITCOST", "DTP:NEWPRICE", "DTP:ONORDER"});
}

Rows PurchaseEntryTest::items() {
  return onFile(QVINV, "INV:INVNDX",
                {"INV:NUM", "INV:ONHAND", "INV:ONORD", "INV:PRICE", "INV:LASCOS"});
}

}  // namespace qv::purchase_entry_test
