// The windows of sales and purchase entry on the desktop, filled with the widest values their
// fields take: every label, button and value readable in full, no control over another or outside
// its window. A picture of each window goes to the shots folder for people to look at.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <functional>
#include <string>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "entry/entry.h"
#include "shell/globals.h"
#include "tests/ui_qt/desk.h"

using namespace qv;
using namespace qv::testing;

namespace {

// The sales records are tied together by shared values: C100234 links the customer to its
// receivables and invoices, BOLT-M10X50-ZP the inventory item to the invoice lines, and the
// invoice number a sale to its lines. A change to one of them has to be made in the others too,
// and in the reads of the test below.
void fill() {
  put(data::COMPANY, {{"COM:CONO", "1"}, {"COM:CO1", "Harbour Supplies"}, {"COM:INV", "N"}});
  put(data::CUSTOMER, {{"CUS:CUSTNUMBER", "C100234"},
                       {"CUS:COMPANY", "Northern Catering Supplies Ltd"},
                       {"CUS:DEDUCT", "0.1250"},
                       {"CUS:DEDUCTDESC", "Trade disc."},
                       {"CUS:AREC", "N"}});
  put(data::QVINV, {{"INV:NUM", "BOLT-M10X50-ZP"},
                    {"INV:DESC", "Hex bolt M10 x 50 zinc pl."},
                    {"INV:UNIT", "BOX"},
                    {"INV:PRICE", "-12345.678"},
                    {"INV:ONHAND", "-1234567.89"},
                    {"INV:LASCOS", "-123456.78"}});
  // Both receivables carry the same customer, date and invoice number and differ in the charges
  // alone: one wide negative amount and one zero.
  for (const char* charges : {"-9999999.99", "0"}) {
    put(data::RECEIVE, {{"REC:CUSTNUMBER", "C100234"},
                        {"REC:INVOICEDATE", "80000"},
                        {"REC:INVOICENUMBER", "999999999"},
                        {"REC:COMMENT", "Cheque 4471 part paid"},
                        {"REC:CHARGES", charges},
                        {"REC:CREDITS", "-9999999.99"},
                        {"REC:TYPE", "C"}});
  }
  for (const char* number : {"99999998", "99999999"}) {
    put(data::SALES, {{"SAL:INVOICENUMBER", number},
                      {"SAL:CUSTNUMBER", "C100234"},
                      {"SAL:INVOICENOTE", "Northern Catering Supplies Ltd"},
                      {"SAL:INVOICEAMOUNT", "2160372.84"},
                      {"SAL:INVOICEDATE", "80000"},
                      {"SAL:CONO", "1"}});
    // Two equal lines make up the invoice amount above: 123.45 x 9999.99 less 12.5 percent is
    // 1080186.42, and twice that is 2160372.84. A new quantity, price, discount or number of lines
    // needs a new SAL:INVOICEAMOUNT.
    for (int i = 0; i < 2; ++i) {
      put(data::DTSALES, {{"DTS:INVOICENUMBER", number},
                          {"DTS:NUM", "BOLT-M10X50-ZP"},
                          {"DTS:QUANTITY", "123.45"},
                          {"DTS:UNIT", "BOX"},
                          {"DTS:UNITPRICE", "9999.99"},
                          {"DTS:DEDUCT", "0.1250"}});
    }
  }
}

// Adds a second item to the inventory file that fill() also writes to; the purchase lines refer to
// it by ROPE-12MM-NYLON, and the purchases to their vendor by V100234.
void fillPurchases() {
  put(data::QVVENDOR, {{"VEN:VNUM", "V100234"}, {"VEN:VNAME", "Northern Fixings Limited"}});
  put(data::QVINV, {{"INV:NUM", "ROPE-12MM-NYLON"},
                    {"INV:DESC", "Nylon rope 12mm per metre"},
                    {"INV:UNIT", "ROLL"},
                    {"INV:PRICE", "-12345.678"},
                    {"INV:ONHAND", "99999999.99"},
                    {"INV:TOTCOS", "-12345678000000"},
                    {"INV:ONORD", "9999999.99"}});
  for (const char* number : {"99999998", "99999999"}) {
    put(data::PURCHASE, {{"PUR:INVOICENO", number},
                         {"PUR:VNUM", "V100234"},
                         {"PUR:VNAME", "Northern Fixings Limited"},
                         {"PUR:INVOICEAMOUNT", "9999970.00"},
                         {"PUR:INVOICEDATE", "80000"}});
    // As with the sales, the lines add up to the amount of the purchase: 4999.99 x 999.999 is
    // 4999985.00 to the cent, and two of them give 9999970.00.
    for (int i = 0; i < 2; ++i) {
      put(data::DTPURCHASES, {{"DTP:INVOICENO", number},
                              {"DTP:NUM", "ROPE-12MM-NYLON"},
                              {"DTP:QUANTITY", "4999.99"},
                              {"DTP:UNIT", "ROLL"},
                              {"DTP:UNITCOST", "999.999"},
                              {"DTP:NEWPRICE", "-99999.999"},
                              {"DTP:ONORDER", "Y"}});
    }
  }
}

// One window to open and look at. `proc` reads what the window needs and then runs its procedure,
// `title` is what the window is looked up and closed by, and `file` names its picture.
struct Shot {
  const char* file;
  const char* title;
  std::function<void()> proc;
};

}  // namespace

// Runs all the windows on one desk, one after another, over the same records. The two browses of
// invoices and the payments list start bare; the forms first get a record and a request, as a
// browse would give them.
TEST(EntryWindows, EveryWindowIsReadableInFullAtItsSize) {
  using namespace qv::entry;
  // The desk has to exist before the records are put on file, since it brings the fresh data
  // directory and sets the globals to their initial values.
  Desk d;
  fill();
  fillPurchases();
  const Shot shots[] = {
      {"entry_view_sales", "Invoices (Sales)", [] { VIEWSALES(); }},
      {"entry_sale_update", "Invoice",
       [] {
         // The form works on the record its caller has read, so the read and the request come
         // before the call and inside the same procedure.
         readForForm(data::SALES, "SAL:KEYSALESNUMBER", {{"SAL:INVOICENUMBER", "99999999"}});
         ProcRequest = RequestChange;
         SALEUPDATE();
       }},
      {"entry_update_detail", "Sales Item",
       [] {
         // The item form is started here without the invoice form before it, so the company and
         // the customer are read first, and then a line of invoice 99999999.
         readForForm(data::COMPANY, "COM:COMKEY", {{"COM:CONO", "1"}});
         readForForm(data::CUSTOMER, "CUS:KEYCUSTNUMBER", {{"CUS:CUSTNUMBER", "C100234"}});
         readForForm(data::DTSALES, "DTS:KEYSALESNUMBER", {{"DTS:INVOICENUMBER", "99999999"}});
         ProcRequest = RequestChange;
         UPDATEDETAIL();
       }},
      {"entry_view_payments", "Current Receivable Detail", [] { VIEWPAYMENTS(); }},
      {"entry_updrec", "CURRENT STATEMENT ENTRY",
       [] {
         // The three values together name the receivable; fill() has put two records under them,
         // which differ in their charges.
         readForForm(data::RECEIVE, "REC:RECCUSTNOKEY",
                     {{"REC:CUSTNUMBER", "C100234"},
                      {"REC:INVOICEDATE", "80000"},
                      {"REC:INVOICENUMBER", "999999999"}});
         ProcRequest = RequestChange;
         UPDREC();
       }},
      {"entry_view_purchases", "Invoices  (Purchases)", [] { VIEWPURCHASES(); }},
      {"entry_purchase_update", "Purchase Form",
       [] {
         readForForm(data::PURCHASE, "PUR:KEYPURCHNUMBER", {{"PUR:INVOICENO", "99999999"}});
         ProcRequest = RequestChange;
         UPDATEPURCHASE();
       }},
      {"entry_purchase_line", "Purchase Item",
       [] {
         readForForm(data::DTPURCHASES, "DTP:KEYPURCHNUMBER", {{"DTP:INVOICENO", "99999999"}});
         ProcRequest = RequestChange;
         PURUPDATE();
       }},
  };
  for (const Shot& s : shots) {
    // A window that did not open ends the test here, because the steps after it look the window up
    // by its title.
    ASSERT_NE(openReadable(d, s.proc, s.title, s.file), nullptr);
    closeAndSettle(d, s.title);
    // Nothing here was changed: the form closes without a question.
    EXPECT_TRUE(d.fe().messageBoxes().empty()) << s.title;
    // The window must be gone before the next one is opened, so that the checks of the next pass
    // concern that window alone.
    EXPECT_EQ(d.find(s.title), nullptr) << s.title;
  }
}
