// Monthly statements and the statements report: which customers are listed, their amounts and
// totals, the entries found by customer whatever lies before them, a statement per page, the
// copies made by the print-preview library where the printer cannot make them, the prompt, the
// two layouts against reviewed golden files and drawn as PNG images under
// build/<dir>/shots/statements, and a run of 300 statements previewed and printed in part.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "platform/print/spool.h"
#include "platform/ui_qt/print_render.h"
#include "preview_library/zantrp16.h"
#include "reports/statements.h"
#include "shell/globals.h"
#include "tests/reports/inv_support.h"
#include "tests/reports/report_support.h"
#include "tests/support/library_preview.h"
#include "tests/support/shell_command.h"

using namespace qv;
using namespace qv::inv_test;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;
namespace support = qv::testing;

namespace {

// Holds COMPANY, CUSTOMER and RECEIVE open for the whole test. Uses of a file are counted, so a
// report that counts itself out at its end does not close a file that the helpers below still
// write to, or that a second report in the same test is about to read.
class Statements : public InvReportsTest {
 protected:
  Statements() {
    for (files::DataFile* f : {&data::COMPANY, &data::CUSTOMER, &data::RECEIVE}) {
      EXPECT_EQ(data::useFile(*f), 0) << f->name();
    }
    // The statement date is kept as the text of a day number, not as a formatted date; this one
    // prints as 11/30/26. CONO starts blank so that a company number found after a run was put
    // there by the test or by the run.
    STMTDATE = std::to_string(Date::fromYmd(2026, 11, 30)->number());
    CONO = "";
  }
  ~Statements() override {
    // Released in the reverse of the order in which the constructor took them. Each use needs its
    // release, or the file's use count never comes back to zero and it stays open.
    for (files::DataFile* f : {&data::RECEIVE, &data::CUSTOMER, &data::COMPANY}) {
      data::releaseFile(*f);
    }
  }

  void company(const char* cono = "1") {
    put(data::COMPANY, {{"COM:CONO", cono},
                        {"COM:STMTTITLE", "STATEMENT"},
                        {"COM:CO1", "Harbour Hardware Ltd"},
                        {"COM:CO2", "12 Quay Street"},
                        {"COM:CO3", "Bristol BS1 4RB"},
                        {"COM:CO4", "Telephone 0117 496 0000"},
                        {"COM:CO5", "Registered in England 0123456"},
                        {"COM:COL", "Terms: 30 days net"},
                        {"COM:COR", "Thank you"},
                        {"COM:STMTBOTTOMCOMMENT", "Please pay within 30 days"}});
  }
  // The defaults make a customer that is listed: a current receivable other than zero and a mark
  // other than N. The balance goes into DAY30 and prints as the previous balance. The current
  // receivable decides listing but is not added to the amount due, so its 1.00 appears in none of
  // the expected totals.
  void customer(const char* number, const char* name, const char* balance,
                const char* current = "1.00", const char* arec = "Y") {
    put(data::CUSTOMER, {{"CUS:CUSTNUMBER", number},
                         {"CUS:COMPANY", name},
                         {"CUS:ADDRESS", "4 Mill Lane"},
                         {"CUS:CITYSTZIP", "Ashford, KY 40601"},
                         {"CUS:DAY30", balance},
                         {"CUS:CURRREC", current},
                         {"CUS:AREC", arec}});
  }
  void entry(const char* customer, int day, const char* invoice, const char* comment,
             const char* charges, const char* credits = "0") {
    // Clearing first keeps fields of the record added before, or of one read by a report, out of
    // this one. A failed ASSERT below returns from this helper but not from the test that called
    // it.
    data::RECEIVE.clear();
    data::REC->CUSTNUMBER = customer;
    data::REC->INVOICEDATE = *Date::fromYmd(2026, 11, day);
    data::REC->INVOICENUMBER = invoice;
    data::REC->COMMENT = comment;
    ASSERT_TRUE(data::RECEIVE.field("REC:CHARGES")->cell.setText(charges));
    ASSERT_TRUE(data::RECEIVE.field("REC:CREDITS")->cell.setText(credits));
    ASSERT_EQ(data::RECEIVE.add(), 0);
  }

  // PRSTATEMENTRPT through its prompt, for company 1; the pages printed.
  std::vector<print::Page> statements() {
    // The tab completes the company number before printing is asked for. Printing leaves the
    // prompt open, so it is cancelled at the end; otherwise it would still be the top window when
    // a test goes on to start the listing.
    start("PRSTATEMENTPR");
    ui().type("?CONO", "1");
    ui().tab();
    print();
    std::vector<print::Page> pages = printed();
    ui().press("?CANCEL");
    return pages;
  }
  std::vector<print::Page> listing() {
    // The listing has no prompt: it runs as soon as it is started and needs just its end awaited.
    start("STATEMENTRPT");
    finishReport();
    return printed();
  }
  // The customers each page of a run of statements is for.
  static std::vector<std::string> customersOf(const std::vector<print::Page>& pages) {
    std::vector<std::string> out;
    for (const print::Page& p : pages) {
      for (const print::TextRun& t : p.texts) {
        // The customer number is recognised by the exact place of its text, x 6885 and y 2271, and
        // not by its wording. If the layout moves that field, this finds nothing and the result
        // comes back empty, whatever was printed.
        if (t.box.x == 500 + 6385 && t.box.y == 500 + 1771) out.push_back(t.text);
      }
    }
    return out;
  }
};

// The amount due is 100.00 + 50.00 - 30.00 = 120.00. The statement keeps the period's credits and
// charges apart, in that order, and a blank invoice number or a zero amount leaves no text on its
// line.
TEST_F(Statements, TheStatementShowsCreditsChargesAndTheAmountDue) {
  company();
  customer("C1", "Ashford Joinery", "100.00");
  entry("C1", 3, "1001", "Invoice", "50.00");
  entry("C1", 9, "", "Payment, thank you", "0", "30.00");
  Lines lines = linesOf(statements());
  EXPECT_THAT(lines, Contains("Previous Balance: | 100.00"));
  EXPECT_THAT(lines, Contains("11/03/26 | 1001 | Invoice | 50.00"));
  EXPECT_THAT(lines, Contains("11/09/26 | Payment, thank you | 30.00"));
  EXPECT_THAT(lines, Contains("Current Period: | 30.00 | 50.00"));
  EXPECT_THAT(lines, Contains("Total Amount Due: | 120.00"));
  EXPECT_THAT(lines, Contains("Date: | 11/30/26"));
}

// The same records as for the statement, but the listing gives one figure for the period: 50.00 -
// 30.00 = 20.00. With a single customer the grand totals must equal that customer's own.
TEST_F(Statements, TheListingShowsTheNetOfThePeriodAndTheCustomerTotal) {
  customer("C1", "Ashford Joinery", "100.00");
  entry("C1", 3, "1001", "Invoice", "50.00");
  entry("C1", 9, "", "Payment", "0", "30.00");
  Lines lines = linesOf(listing());
  EXPECT_THAT(lines, Contains("C1 | Ashford Joinery | Previous Balance: | 100.00"));
  EXPECT_THAT(lines, Contains("Current Period: | 20.00"));
  EXPECT_THAT(lines, Contains("Customer Total: | 120.00"));
  EXPECT_THAT(lines, Contains("Total Current Period: | 20.00"));
  EXPECT_THAT(lines, Contains("Total Receivables: | 120.00"));
}

// A owes 10.00 + 5.00 = 15.00 and B owes 200.00 - 50.00 + 7.50 = 157.50, together 172.50. The
// period nets 5.00 - 50.00 + 7.50 = -37.50, which also shows that a total may go below zero.
// Counting C would add 999.00 and 1000.00.
TEST_F(Statements, TheListingsGrandTotalsAddEveryListedBalanceToTheNetOfEveryEntry) {
  customer("A", "Alder Ltd", "10.00");
  customer("B", "Birch Ltd", "200.00");
  customer("C", "Cedar Ltd", "999.00", "0.00");  // not listed: nothing of it counts
  entry("A", 1, "1", "", "5.00");
  entry("B", 2, "2", "", "0", "50.00");
  entry("B", 3, "3", "", "7.50");
  entry("C", 4, "4", "", "1000.00");
  Lines lines = linesOf(listing());
  EXPECT_THAT(lines, Contains("Total Current Period: | -37.50"));
  EXPECT_THAT(lines, Contains("Total Receivables: | 172.50"));
  EXPECT_THAT(lines, Contains("Customer Total: | 15.00"));
  EXPECT_THAT(lines, Contains("Customer Total: | 157.50"));
}

TEST_F(Statements, AGrandTotalPastItsFieldKeepsItsLastValueAndTheUserIsTold) {
  // The period's grand total has seven digits: 99999.99 at most.
  customer("A", "Alder Ltd", "0.00");
  customer("B", "Birch Ltd", "0.00");
  entry("A", 1, "1", "", "60000.00");
  entry("B", 1, "2", "", "50000.00");
  // After A the period total is 60000.00; adding B's 50000.00 would make 110000.00, which does not
  // fit, so 60000.00 stays. The receivables total is a wider field and does reach 110000.00.
  start("STATEMENTRPT");
  finishReport();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_THAT(ui().message().text, HasSubstr("grew past the size of its field"));
  // The message holds the report up, so it has to be answered before the run can be finished a
  // second time and its pages collected.
  ui().answer(rt::BUTTON_OK);
  finishReport();
  Lines lines = linesOf(printed());
  EXPECT_THAT(lines, Contains("Total Current Period: | 60000.00"));
  EXPECT_THAT(lines, Contains("Total Receivables: | 110000.00"));
  EXPECT_EQ(response, ResponseCompleted);
}

TEST_F(Statements, ACustomerWithoutACurrentReceivableOrMarkedNIsLeftOut) {
  company();
  customer("A", "Alder Ltd", "10.00");
  customer("B", "Birch Ltd", "20.00", "0.00");
  customer("C", "Cedar Ltd", "30.00", "5.00", "N");
  customer("D", "Dogwood Ltd", "40.00");
  // B and C have entries as well, so passing over a customer must also pass over what was entered
  // for it. What remains is 10.00 + 40.00 = 50.00.
  entry("B", 1, "1", "", "5.00");
  entry("C", 1, "2", "", "5.00");
  EXPECT_EQ(customersOf(statements()), (std::vector<std::string>{"A", "D"}));
  Lines lines = linesOf(listing());
  EXPECT_THAT(lines, Not(Contains(HasSubstr("Birch"))));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("Cedar"))));
  EXPECT_THAT(lines, Contains("Total Receivables: | 50.00"));
}

TEST_F(Statements, EachCustomersEntriesAreFoundWhateverEntriesComeBeforeThem) {
  company();
  // Entries of customers before and after the listed ones, some of them added first.
  entry("B", 5, "B-2", "", "2.00");
  // A and D have entries but no customer record, so their lines must not turn up under B or C. B's
  // two entries lie apart in the order of adding and still make 3.00 + 2.00 = 5.00.
  entry("A", 5, "A-1", "", "1.00");
  entry("D", 5, "D-1", "", "4.00");
  entry("B", 1, "B-1", "", "3.00");
  customer("B", "Birch Ltd", "0.00");
  customer("C", "Cedar Ltd", "0.00");
  Lines lines = linesOf(listing());
  EXPECT_THAT(lines, Contains("11/01/26 | B-1 | 3.00"));
  EXPECT_THAT(lines, Contains("11/05/26 | B-2 | 2.00"));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("A-1"))));
  EXPECT_THAT(lines, Not(Contains(HasSubstr("D-1"))));
  EXPECT_THAT(lines, Contains("Customer Total: | 5.00"));
  // A customer without entries shows its balance, nothing for the period and the balance due.
  Lines cedar = linesOf(statements().back());
  EXPECT_THAT(cedar, Contains(HasSubstr("Cedar Ltd")));
  EXPECT_THAT(cedar, Contains("Current Period: | 0.00"));
  EXPECT_THAT(cedar, Contains("Total Amount Due: | 0.00"));
}

// What the statements list when every listed customer's entries are looked for by reading the
// receivables from their first entry on, passing over lower customers and stopping at the first
// higher one: each listed customer's invoice numbers, in order.
std::vector<std::string> entriesReadFromTheStart() {
  // A slow but plain reckoning of the expected result, kept independent of how the report finds
  // its entries. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
  std::vector<std::string> out;
  files::DataFile& cus = data::CUSTOMER;
  files::DataFile& rec = data::RECEIVE;
  EXPECT_EQ(cus.set(cus.key("CUS:KEYCUSTNUMBER")), 0);
  while (cus.next() == 0) {
    // Must stay the same rule as the report's: a zero current receivable or a mark of N leaves the
    // customer out. If one side changes alone, the comparison fails.
    if (data::CUS->CURRREC.isZero() || data::CUS->AREC == "N") continue;
    // Goes back to the start of the receivables for each listed customer, since the loop below has
    // already read past the first entry of a higher customer.
    EXPECT_EQ(rec.set(rec.key("REC:RECCUSTNOKEY")), 0);
    while (rec.next() == 0) {
      std::string entry(data::REC->CUSTNUMBER.view()), customer(data::CUS->CUSTNUMBER.view());
      // Skipping and stopping are right only because the key returns entries in customer order.
      // For K103, entries of K101 and K102 are passed over and the first one of K104 ends the
      // search.
      if (entry < customer) continue;
      if (entry > customer) break;
      out.push_back(data::REC->INVOICENUMBER.str());
    }
  }
  return out;
}

TEST_F(Statements, ListTheSameEntriesAsReadingTheReceivablesFromTheStartForEachCustomer) {
  // A fixed seed, with the remainder taken directly instead of through a distribution, gives the
  // same fixture on every platform, because the standard fixes this generator's numbers but not
  // those of the distributions.
  std::mt19937 random(20);
  // Customers with and without entries, some not listed, and entries of customers not on file.
  for (int c = 0; c < 30; ++c) {
    // Customers run from K100 to K187 in steps of three, while entries are drawn from K95 to K194,
    // so many fall between customers. Numbers compare as text, which puts K95 to K99 after K187.
    std::string number = "K" + std::to_string(100 + c * 3);
    // Five customers (c = 0, 7, 14, 21, 28) have no current receivable and three others (5, 16,
    // 27) are marked N, which leaves 22 listed.
    customer(number.c_str(), "Some Ltd", "5.00", c % 7 == 0 ? "0.00" : "1.00",
             c % 11 == 5 ? "N" : "Y");
  }
  for (int e = 0; e < 200; ++e) {
    std::string number = "K" + std::to_string(95 + static_cast<int>(random() % 100));
    std::string invoice = "E" + std::to_string(e);
    entry(number.c_str(), 1 + static_cast<int>(random() % 28), invoice.c_str(), "", "1.00");
  }
  std::vector<std::string> expected = entriesReadFromTheStart();
  // Without this, two empty lists would compare equal and the test would pass having shown
  // nothing.
  ASSERT_GT(expected.size(), 20u) << "a fixture that lists few entries shows little";
  std::vector<std::string> listed;
  for (const std::string& line : linesOf(listing())) {
    // Invoice numbers begin with E so that they can be picked out of the text. In "11/05/26 | E17
    // | 1.00" the match is at 8, the number starts at 11 and the next separator is at 14, so 14 -
    // 8 - 3 = 3 characters are taken.
    size_t at = line.find(" | E");
    if (at != std::string::npos)
      listed.push_back(line.substr(at + 3, line.find(" |", at + 3) - at - 3));
  }
  EXPECT_EQ(listed, expected);
}

TEST_F(Statements, EveryStatementStartsOnAPageOfItsOwnWithItsCustomerOnEveryPage) {
  company();
  customer("A", "Alder Ltd", "10.00");
  customer("B", "Birch Ltd", "20.00");
  // More entries than one page's detail area holds (6250 / 188).
  for (int i = 1; i <= 40; ++i) entry("A", 1 + i % 28, std::to_string(i).c_str(), "", "1.00");
  // 6250 / 188 leaves room for 33 whole entries, so A's 40 run on to a second page, where the
  // amount due is 10.00 + 40 x 1.00 = 50.00. B then starts a third page although the second has
  // room left.
  std::vector<print::Page> pages = statements();
  EXPECT_EQ(customersOf(pages), (std::vector<std::string>{"A", "A", "B"}));
  EXPECT_THAT(linesOf(pages[1]), Contains("Total Amount Due: | 50.00"));
  EXPECT_THAT(linesOf(pages[2]), Contains("Previous Balance: | 20.00"));
  for (const print::Page& p : pages) {
    EXPECT_THAT(linesOf(p), Contains("Please pay within 30 days"));
  }
}

TEST_F(Statements, TheListingRunsOnWithoutPageBreaksAndBlanksTheCompanyNumber) {
  for (const char* c : {"A", "B", "C"}) customer(c, "Some Ltd", "1.00");
  // Set beforehand so that the blank found afterwards is the listing's doing. A statement run from
  // the prompt differs: it leaves the chosen company in CONO.
  CONO = "1";
  std::vector<print::Page> pages = listing();
  EXPECT_EQ(pages.size(), 1u);
  EXPECT_TRUE(CONO.blank());
  EXPECT_EQ(response, ResponseCompleted);
}

TEST_F(Statements, CopiesThePrinterCannotMakeAreWholeSetsOfPages) {
  company();
  customer("A", "Alder Ltd", "10.00");
  customer("B", "Birch Ltd", "20.00");
  // With no capabilities the copies have to be made as repeated pages, in sets: A, B, then A, B
  // again, not A, A, A. The job itself must then ask for one copy, or the printer would multiply
  // the sets once more.
  printer.capabilities = 0;
  print::currentPrinter().copies = 3;
  std::vector<print::Page> pages = statements();
  EXPECT_EQ(customersOf(pages), (std::vector<std::string>{"A", "B", "A", "B", "A", "B"}));
  EXPECT_EQ(printer.jobs.back().copies, 1);
}

TEST_F(Statements, CopiesThePrinterMakesAreAskedOfIt) {
  company();
  customer("A", "Alder Ltd", "10.00");
  // The printer's capabilities stay as the fixture sets them, so the pages are sent once and the
  // number of copies goes along with the job.
  print::currentPrinter().copies = 3;
  std::vector<print::Page> pages = statements();
  EXPECT_EQ(customersOf(pages), (std::vector<std::string>{"A"}));
  EXPECT_EQ(printer.jobs.back().copies, 3);
}

TEST_F(Statements, TheListingMakesItsCopiesTheSameWay) {
  customer("A", "Alder Ltd", "10.00");
  printer.capabilities = 0;
  print::currentPrinter().copies = 2;
  EXPECT_EQ(listing().size(), 2u);
}

TEST_F(Statements, APromptCompanyNotOnFileIsPickedFromTheCompanyBrowse) {
  company("1");
  company("2");
  customer("A", "Alder Ltd", "10.00");
  start("PRSTATEMENTPR");
  EXPECT_EQ(ui().top().title(), "PRINT MONTHLY STATEMENTS");
  EXPECT_EQ(ui().status(), "Required Entry");
  ui().type("?CONO", "7");
  ui().tab();
  // An ASSERT, because the close below acts on the top window: with no browse open it would close
  // the prompt itself and the checks after it would mean nothing.
  ASSERT_NE(ui().top().desc().name, "PRSTATEMENTPR$FORMWINDOW") << "no company browse";
  // A cancelled choice leaves the prompt on the field.
  ui().close();
  EXPECT_EQ(ui().top().desc().name, "PRSTATEMENTPR$FORMWINDOW");
  EXPECT_EQ(ui().focusName(), "?CONO");
  EXPECT_TRUE(printer.jobs.empty());
}

TEST_F(Statements, PrintingFromThePromptLeavesItOpenForAnotherRun) {
  company();
  customer("A", "Alder Ltd", "10.00");
  start("PRSTATEMENTPR");
  ui().type("?CONO", "1");
  ui().tab();
  print();
  EXPECT_EQ(printed().size(), 1u);
  EXPECT_EQ(ui().top().desc().name, "PRSTATEMENTPR$FORMWINDOW");
  // Printed again without retyping the company, so the prompt must have kept it. One page again
  // shows that the first run's page is not counted with the second's.
  print();
  EXPECT_EQ(printed().size(), 1u);
  ui().press("?CANCEL");
  EXPECT_TRUE(ended);
  EXPECT_EQ(CONO, "1");
}

// ---- the layouts ----

// The run's date and time change with every run; the golden files hold their places.
std::vector<print::Page> withoutTheRunsTime(std::vector<print::Page> pages) {
  // The pages are a copy, so the caller's keep their real text. Date and time are found by place,
  // both at y 604, with x 896 and x 1542; if the layout moves them, the actual time reaches the
  // golden comparison and it fails on the next run.
  for (print::Page& p : pages) {
    for (print::TextRun& t : p.texts) {
      if (t.box.y != 500 + 104) continue;
      if (t.box.x == 500 + 396) t.text = "<today>";
      if (t.box.x == 500 + 1042) t.text = "<now>";
    }
  }
  return pages;
}

// Adds two contrasting customers: one with a charge and a credit, and one with no entries, a
// balance below zero and an ampersand in its name.
class StatementLayouts : public Statements {
 protected:
  void SetUp() override {
    company();
    customer("C1", "Ashford Joinery", "100.00");
    entry("C1", 3, "1001", "Invoice", "50.00");
    entry("C1", 9, "", "Payment, thank you", "0", "30.00");
    customer("C2", "Brill & Co", "-12.34");
  }
  struct Layout {
    const char* name;
    std::vector<print::Page> pages;
    engines::ReportLayout layout;
  };
  // Pairs the pages of a real run with the layout built separately for the same report, so that a
  // golden file shows whether a change lies in the layout, in the printed result or in both.
  std::vector<Layout> layouts() {
    reports::StatementAmounts a;
    int32_t copies = 1;
    std::vector<Layout> out;
    out.push_back({"PRSTATEMENTRPT", statements(), reports::statementsReport(a, copies).layout});
    out.push_back({"STATEMENTRPT", listing(), reports::statementsListing(a, copies).layout});
    return out;
  }
};

TEST_F(StatementLayouts, EachLayoutAndItsPagesMatchTheReviewedGoldenFile) {
  for (const Layout& l : layouts()) {
    SCOPED_TRACE(l.name);
    // The name chooses the golden file, and the layout's description comes before the pages in it.
    report_test::expectGolden(l.name, report_test::describeLayout(l.layout) + "\n" +
                                          report_test::describePages(withoutTheRunsTime(l.pages)));
  }
}

TEST_F(StatementLayouts, TheSampleStatementsDrawToAPdfLeftAsAnImage) {
  fs::path dir = fs::path(QV_SHOTS_DIR) / "statements";
  fs::create_directories(dir);
  for (const Layout& l : layouts()) {
    SCOPED_TRACE(l.name);
    fs::path pdf = dir / (std::string(l.name) + ".pdf");
    // A file left by an earlier run would otherwise let the later steps succeed on old output. The
    // image is removed beforehand for the same reason.
    fs::remove(pdf);
    std::string why;
    ASSERT_TRUE(qv::ui::writePdfFile(pdf, QString::fromUtf8(l.name), l.pages, &why)) << why;
    std::string text = support::run("pdftotext -layout " + support::quoted(pdf) + " -");
    // These have to appear in both reports, so they are limited to what the two share: C1's name
    // and total, the balance caption and C2's negative balance.
    for (const char* word : {"Ashford Joinery", "Previous Balance:", "120.00", "-12.34"}) {
      EXPECT_THAT(text, HasSubstr(word));
    }
    fs::remove(dir / (std::string(l.name) + "-1.png"));
    support::run("pdftoppm -png -r 80 " + support::quoted(pdf) + " " +
                 support::quoted(dir / l.name));
    // pdftoppm adds the page number to the name it is given, and writes it as a plain 1 while the
    // document has fewer than ten pages. Larger sample data would give -01 and this check would
    // need to follow.
    EXPECT_TRUE(fs::exists(dir / (std::string(l.name) + "-1.png")));
  }
}

// ---- a long run through the library's preview ----

TEST_F(Statements, ARunOf300StatementsPreviewsJumpsAndPrintsARangeInTwoCopies) {
  company();
  for (int i = 1; i <= 300; ++i) {
    char number[8];
    // Zeros in front keep text order and number order alike, C002 before C010, so page 280 is
    // customer C280 and the range checked below can be written as plain numbers.
    std::snprintf(number, sizeof number, "C%03d", i);
    customer(number, "Customer", "1.00");
    entry(number, 1 + i % 28, "INV", "", "2.00");
  }
  std::vector<print::Page> pages = statements();
  ASSERT_EQ(pages.size(), 300u);

  // The run's pages in a page-image queue, shown by the library's preview; the user prints a
  // range of them in two copies on the report's printer, which makes no copies itself.
  printer.capabilities = 0;
  print::PageImageQueue queue;
  for (const print::Page& p : pages) ASSERT_TRUE(print::addPage(queue, p));
  support::PrinterDialog dialog;
  support::LibraryPreview preview(s.runtime(), queue,
                                  zantrp::Report{"PRSTATEMENTRPT", print::currentPrinter()});
  // Lets the preview window come up before its controls are read. Its result is looked at only
  // after the second run, when the window has returned.
  ui().run();
  EXPECT_EQ(ui().text("?PAGEOF"), "of  300");
  ui().type("?PAGENO", "280");
  ui().key("?PAGENO", rt::KEY_ENTER);
  print::Page shown;
  // Reads back the page image on display, so the jump is proved by the page shown and not merely
  // by the number in the field.
  ASSERT_TRUE(print::loadPage(ui().top().control("?PAGEDISPLAY").image, shown, nullptr));
  EXPECT_EQ(customersOf({shown}), (std::vector<std::string>{"C280"}));
  ui().type("?PAGESTOPRINT", "250-300");
  ui().type("?COPIES", "2");
  ui().press("?PRINTOPTIONS");
  // The choice is made before the event loop runs on, so that the preview receives it and can
  // finish.
  dialog.choose(print::currentPrinter());
  ui().run();
  ASSERT_TRUE(preview.returned);
  EXPECT_EQ(preview.result, zantrp::kPrinted);
  // Both ends of the range count: 300 - 250 + 1 = 51 pages stay in the queue. The second copy is
  // not there yet; the preview just hands back the number of copies.
  EXPECT_EQ(queue.records(), 51);
  EXPECT_EQ(preview.report.printer.copies, 2);
  // As the caller does with what the window leaves it: the copies, then the pages printed.
  EXPECT_EQ(HANDLECOPIES(&queue, preview.report.printer.copies), 2);
  ASSERT_TRUE(print::printPages(queue, "PRSTATEMENTRPT").ok);
  std::vector<std::string> expected;
  // Two whole sets one after the other, 102 pages in all, as the printer makes no copies itself.
  for (int copy = 1; copy <= 2; ++copy) {
    for (int i = 250; i <= 300; ++i) expected.push_back("C" + std::to_string(i));
  }
  EXPECT_EQ(customersOf(printer.jobs.back().pages), expected);
  print::discardPages(queue);
}

}  // namespace
