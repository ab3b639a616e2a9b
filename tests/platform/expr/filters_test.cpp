// Every filter text the program's views and reports use, evaluated the way a view does: bound
// once to the record fields and globals, then tested for each record put in the buffer.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/expr/expr.h"
#include "tests/platform/expr/fields.h"

namespace qv::expr {
namespace {

using testing::DecimalField;
using testing::LongField;
using testing::RealField;
using testing::TextField;

// The record buffers and globals that the filters read, each bound under its full name.
class Buffers : public ::testing::Test {
 protected:
  // QVINV
  std::string invLoc, invVndNo;
  // Plain variables stand in for the record fields. Sources point at them, so a test assigns a new
  // value and tests again without binding anew.
  double invOnHand = 0, invMin = 0;
  // CUSTOMER (decimal 9.2, in cents)
  int64_t pdTax1 = 0, pdTax2 = 0, pdTax3 = 0;
  // SALES, DTSALES, PURCHASE, DTPURCHASES
  int32_t salInvoice = 0, dtsInvoice = 0, purInvoice = 0, dtpInvoice = 0;
  // PHONES, VPHONES
  std::string phoCust, vphVnum;
  // globals and range variables
  std::string location1, location2, supplier1, brw4Cust, brw4Ven;
  int32_t invoiceNumber = 0, brw3Sal = 0, brw4Sal = 0, brw3Pur = 0, brw4Pur = 0;

  // Holds bare pointers to the sources; the vector below owns them and keeps them alive as long as
  // the fixture, which outlasts the expressions in the test bodies.
  NameTable names;
  std::vector<std::unique_ptr<Source>> sources;

  // The width acts when the value is read: "B" in a field of 12 reads as B and eleven blanks, and
  // a longer text is cut.
  void text(const char* name, std::string* v, size_t width) {
    add(name, std::make_unique<TextField>(v, width));
  }
  void real(const char* name, double* v) { add(name, std::make_unique<RealField>(v)); }
  void whole(const char* name, int32_t* v) { add(name, std::make_unique<LongField>(v)); }
  // Two decimal places, so the variable counts cents: 10000 reads as 100.00.
  void decimal(const char* name, int64_t* v) { add(name, std::make_unique<DecimalField>(v, 2)); }
  void add(const char* name, std::unique_ptr<Source> s) {
    // The pointer has to be taken before the move, which leaves s empty. Moving the owner into the
    // vector does not move the source itself.
    names.add(name, s.get());
    sources.push_back(std::move(s));
  }

  // Runs before each test on a new fixture, so values start at zero or blank. Names are looked up
  // without regard to case, which is why CUS:PDTAX1 here serves CUS:PdTax1 in a filter. A filter
  // that uses a further field needs its name added here.
  void SetUp() override {
    text("INV:LOC", &invLoc, 12);
    text("INV:VNDNO", &invVndNo, 7);
    real("INV:ONHAND", &invOnHand);
    real("INV:MIN", &invMin);
    decimal("CUS:PDTAX1", &pdTax1);
    decimal("CUS:PDTAX2", &pdTax2);
    decimal("CUS:PDTAX3", &pdTax3);
    whole("SAL:INVOICENUMBER", &salInvoice);
    whole("DTS:INVOICENUMBER", &dtsInvoice);
    whole("PUR:INVOICENO", &purInvoice);
    whole("DTP:INVOICENO", &dtpInvoice);
    text("PHO:CUSTNUMBER", &phoCust, 7);
    text("VPH:VNUM", &vphVnum, 7);
    text("Location1", &location1, 12);
    text("Location2", &location2, 12);
    text("Supplier1", &supplier1, 7);
    whole("InvoiceNumber", &invoiceNumber);
    whole("BRW3::Sort1:Reset:SAL:InvoiceNumber", &brw3Sal);
    whole("BRW4::Sort1:Reset:SAL:InvoiceNumber", &brw4Sal);
    whole("BRW3::Sort1:Reset:PUR:InvoiceNo", &brw3Pur);
    whole("BRW4::Sort1:Reset:PUR:InvoiceNo", &brw4Pur);
    text("BRW4::Sort1:Reset:CUS:CustNumber", &brw4Cust, 7);
    text("BRW4::Sort1:Reset:VEN:VNUM", &brw4Ven, 7);
  }

  // Uses EXPECT because the ASSERT macros cannot return from a function with a result. A text that
  // fails is reported with its error and the expression is still returned.
  Expression bound(const char* text) {
    Error err;
    Expression e = Expression::parse(text, &err);
    EXPECT_TRUE(e.valid()) << text << ": " << err.message;
    EXPECT_TRUE(e.bind(names, &err)) << text << ": " << err.message;
    return e;
  }
};

// Both sides go through UPPER, so neither the case of the item nor that of the limits matters, and
// both limits belong to the range.
constexpr const char* kLocationRange =
    "UPPER(INV:LOC) >= UPPER(Location1) AND UPPER(INV:LOC) <= UPPER(Location2)";

TEST_F(Buffers, EveryFilterTextParsesAndBinds) {
  for (const char* text : {
           kLocationRange,
           "UPPER(INV:LOC) >= UPPER(Location1) AND UPPER(INV:LOC) <= UPPER(Location2)"
           " AND (INV:ONHAND < INV:MIN)",
           "UPPER(INV:VNDNO) = UPPER(Supplier1)",
           "(CUS:PdTax1 + CUS:PdTax2 + CUS:PdTax3) <> 0",
           "SAL:InvoiceNumber = InvoiceNumber",
           "DTS:InvoiceNumber > 0",
           "DTS:InvoiceNumber = BRW3::Sort1:Reset:SAL:InvoiceNumber",
           "DTS:InvoiceNumber = BRW4::Sort1:Reset:SAL:InvoiceNumber",
           "DTP:InvoiceNo = BRW3::Sort1:Reset:PUR:InvoiceNo",
           "DTP:InvoiceNo = BRW4::Sort1:Reset:PUR:InvoiceNo",
           "UPPER(PHO:CustNumber) = UPPER(BRW4::Sort1:Reset:CUS:CustNumber)",
           "UPPER(VPH:VNUM) = UPPER(BRW4::Sort1:Reset:VEN:VNUM)",
           "(INV:ONHAND < INV:MIN)",
       }) {
    Expression e = bound(text);
    EXPECT_TRUE(e.bound()) << text;
    EXPECT_FALSE(e.empty()) << text;
  }
}

TEST_F(Buffers, LocationRangeIgnoresCaseAndIncludesBothEnds) {
  // Bound once for the whole table; the loop changes the variables alone, so each result depends
  // on the filter reading them afresh.
  Expression range = bound(kLocationRange);
  const struct {
    const char* from;
    const char* to;
    const char* loc;
    bool in;
  } cases[] = {
      {"a", "c", "B", true},  // the range "a" to "c" includes an item at "B"
      {"a", "c", "A", true},
      {"a", "c", "a", true},
      {"a", "c", "C", true},
      {"a", "c", "c", true},
      {"a", "c", "BZZ", true},
      {"a", "c", "C1", false},  // sorts after "C"
      {"a", "c", "D", false},
      {"a", "c", "", false},
      {"A1", "A9", "a5", true},
      {"A1", "A9", "A10", true},  // character by character: "A10" lies between "A1" and "A9"
      {"A1", "A9", "A90", false},
      {"B", "B", "b", true},
      {"B", "B", "BA", false},
      {"", "", "", true},  // both blank: only items without a location
      {"", "", "A", false},
      {"", "Z", "", true},
      {"", "Z", "M", true},
  };
  // The first differing character decides, with blanks as padding. "A10" passes "A1" because 0
  // follows a blank, and stays under "A9" because 1 is below 9; "A90" matches "A9" and then has 0
  // against a blank, so it is out.
  for (const auto& c : cases) {
    location1 = c.from;
    location2 = c.to;
    invLoc = c.loc;
    EXPECT_EQ(range.test(), c.in) << c.from << ".." << c.to << " at '" << c.loc << "'";
  }
}

TEST_F(Buffers, ReorderListsOnlyItemsBelowTheirMinimum) {
  // The comparison is strict: an item exactly at its minimum, 5 of 5 or 0 of 0, is not listed,
  // while -1 against 0 is. Both parts must hold, so location C is left out although 4 is below 5.
  Expression reorder = bound(
      "UPPER(INV:LOC) >= UPPER(Location1) AND UPPER(INV:LOC) <= UPPER(Location2)"
      " AND (INV:ONHAND < INV:MIN)");
  location1 = "A";
  location2 = "B";
  const struct {
    const char* loc;
    double onHand, min;
    bool listed;
  } cases[] = {
      {"A", 4, 5, true},  {"A", 5, 5, false}, {"b", 4.99, 5, true},
      {"C", 4, 5, false}, {"A", -1, 0, true}, {"A", 0, 0, false},
  };
  for (const auto& c : cases) {
    invLoc = c.loc;
    invOnHand = c.onHand;
    invMin = c.min;
    EXPECT_EQ(reorder.test(), c.listed) << c.loc << " " << c.onHand << " < " << c.min;
  }
}

TEST_F(Buffers, TaxReportTestsTheExactSumOfTheThreeAmounts) {
  // The amounts are added as exact decimals. In binary floating point 0.10 + 0.20 - 0.30 leaves a
  // tiny remainder, and such a customer would be printed. One cent either way counts, as in
  // 999999.99 - 999999.99 + 0.01, but amounts that cancel out do not.
  Expression taxed = bound("(CUS:PdTax1 + CUS:PdTax2 + CUS:PdTax3) <> 0");
  const struct {
    int64_t t1, t2, t3;  // cents
    bool printed;
  } cases[] = {
      {10000, 0, 0, true},  {0, 0, 0, false}, {5000, -5000, 0, false},
      {10, 20, -30, false},  // 0.10 + 0.20 - 0.30 is exactly zero
      {1, 0, 0, true},      {0, 0, -1, true}, {99999999, -99999999, 1, true},
  };
  for (const auto& c : cases) {
    pdTax1 = c.t1;
    pdTax2 = c.t2;
    pdTax3 = c.t3;
    EXPECT_EQ(taxed.test(), c.printed) << c.t1 << " " << c.t2 << " " << c.t3;
  }
}

TEST_F(Buffers, RangedLinesFollowTheirRangeVariable) {
  // The first two filters read the same line field, each against its own range variable, so moving
  // one list must not affect the other; the purchase pair works the same way.
  Expression sales = bound("DTS:InvoiceNumber = BRW3::Sort1:Reset:SAL:InvoiceNumber");
  Expression form = bound("DTS:InvoiceNumber = BRW4::Sort1:Reset:SAL:InvoiceNumber");
  Expression purchases = bound("DTP:InvoiceNo = BRW3::Sort1:Reset:PUR:InvoiceNo");
  Expression purchaseForm = bound("DTP:InvoiceNo = BRW4::Sort1:Reset:PUR:InvoiceNo");

  dtsInvoice = 12;
  brw3Sal = 12;
  // Differs from the line's invoice 12, so the two sales filters must disagree.
  brw4Sal = 11;
  EXPECT_TRUE(sales.test());
  EXPECT_FALSE(form.test());
  brw3Sal = 13;  // the upper list moved to the next invoice: same binding, new value
  EXPECT_FALSE(sales.test());
  dtsInvoice = 13;
  EXPECT_TRUE(sales.test());

  dtpInvoice = 7;
  brw3Pur = 7;
  brw4Pur = 7;
  EXPECT_TRUE(purchases.test());
  EXPECT_TRUE(purchaseForm.test());
  // The sign counts: -7 is not 7.
  dtpInvoice = -7;
  EXPECT_FALSE(purchases.test());
}

TEST_F(Buffers, InvoiceFilters) {
  // The name without a prefix is the global variable; the one with SAL: is the record field. They
  // are separate entries in the table.
  Expression single = bound("SAL:InvoiceNumber = InvoiceNumber");
  Expression withLines = bound("DTS:InvoiceNumber > 0");
  invoiceNumber = 42;
  salInvoice = 42;
  EXPECT_TRUE(single.test());
  salInvoice = 41;
  EXPECT_FALSE(single.test());

  dtsInvoice = 0;  // a customer without sales joins a blank line
  EXPECT_FALSE(withLines.test());
  dtsInvoice = 1;
  EXPECT_TRUE(withLines.test());
}

TEST_F(Buffers, TelephoneListsMatchTheirOwnerWithoutRegardToCase) {
  Expression phones = bound("UPPER(PHO:CustNumber) = UPPER(BRW4::Sort1:Reset:CUS:CustNumber)");
  Expression vphones = bound("UPPER(VPH:VNUM) = UPPER(BRW4::Sort1:Reset:VEN:VNUM)");
  const struct {
    const char* line;
    const char* owner;
    bool shown;
  } cases[] = {
      {"abc", "ABC", true},   {"ABC", "ABC    ", true}, {"ABC1", "ABC", false},
      {" ABC", "ABC", false}, {"", "", true},           {"10", "9", false},
  };
  // Each pair goes to both filters, so customer and vendor telephones have to follow the same
  // rules. Trailing blanks are padding, but a leading blank makes a different text, and "ABC1"
  // does not match "ABC" because the whole field is compared.
  for (const auto& c : cases) {
    phoCust = c.line;
    brw4Cust = c.owner;
    vphVnum = c.line;
    brw4Ven = c.owner;
    EXPECT_EQ(phones.test(), c.shown) << c.line << " / " << c.owner;
    EXPECT_EQ(vphones.test(), c.shown) << c.line << " / " << c.owner;
  }
}

TEST_F(Buffers, SupplierFilter) {
  Expression bySupplier = bound("UPPER(INV:VNDNO) = UPPER(Supplier1)");
  supplier1 = "v01";
  invVndNo = "V01";
  EXPECT_TRUE(bySupplier.test());
  // Equality covers the whole field, so a number that merely begins with V01 is not a match.
  invVndNo = "V010";
  EXPECT_FALSE(bySupplier.test());
  // A blank supplier selects the items without a vendor number; it does not mean all suppliers.
  supplier1 = "";
  invVndNo = "";
  EXPECT_TRUE(bySupplier.test());
}

TEST_F(Buffers, TextDigitsOrderAsTextsButNumbersAsNumbers) {
  // Two text fields compare character by character, whatever they contain.
  Expression texts = bound("INV:LOC < Location1");
  invLoc = "10";
  location1 = "9";
  EXPECT_TRUE(texts.test());  // "10" sorts before "9"
  // Against a number, a text that reads as one is compared by value; the blanks that pad "10" to
  // the field's width do not prevent that.
  Expression mixed = bound("INV:LOC < InvoiceNumber");
  invoiceNumber = 9;
  EXPECT_FALSE(mixed.test());  // "10" reads as the number 10, which is not below 9
}

TEST_F(Buffers, UnknownFieldIsRefusedAtBindingWithItsColumn) {
  Error err;
  Expression e = Expression::parse("UPPER(INV:LOCATION) >= UPPER(Location1)", &err);
  // Parsing does not look names up, so an unknown field comes to light at bind().
  ASSERT_TRUE(e.valid());
  EXPECT_FALSE(e.bind(names, &err));
  // Columns count from 1: "UPPER(" takes six, so the name starts at 7. Names match as a whole, and
  // INV:LOC being in the table does not help INV:LOCATION.
  EXPECT_EQ(err.position, 7u);
  EXPECT_EQ(err.message, "unknown name 'INV:LOCATION' at column 7");
}

}  // namespace
}  // namespace qv::expr
