// A customer list of 200 customers printed the way a user without a printer prints it: from the
// preview to a PDF file in the print folder, through the Qt renderer. Its pages are left as PNG
// images under build/<dir>/shots for people to look at; poppler reads the PDF back.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "platform/print/printer.h"
#include "platform/ui_qt/print_service.h"
#include "reports/lists.h"
#include "tests/reports/report_support.h"
#include "tests/support/shell_command.h"

namespace qv::reports {
namespace {

namespace fs = std::filesystem;

using qv::testing::quoted;
using qv::testing::run;

// Runs lists from stored records to a PDF on disk, then checks the result with external
// command-line tools. The fixture installs the Qt print service and switches the current printer
// to PDF before a test body starts. A test adds records, starts a list, runs it until the preview
// opens and chooses print there. The message that follows is where the test learns the PDF's path,
// so the path is cut from its text before the message is answered. Only after the procedure has
// ended is the file read for page count and words and drawn to images.
class ListsOnPaper : public report_test::ReportTest {
 protected:
  // Kept as a member because setPrintService receives its address, so it has to exist for the
  // whole test body.
  ui::QtPrintService qt;
  ListsOnPaper() {
    print::setPrintService(&qt);
    print::currentPrinter().pdf = true;  // never a real printer, whatever this machine has
  }
};

TEST_F(ListsOnPaper, ACustomerListOf200CustomersPrintsToAPdfOfAllItsPages) {
  const char* cities[] = {"Ashford, KY 40601", "Bardstown, KY 40004", "Corbin, KY 40701"};
  // The data varies by remainder: each 7th name is exactly 30 characters long, odd customers get a
  // second address line, and cities rotate by threes. Customer 1 therefore has "Suite 1" and
  // cities[1], Bardstown, which are the words looked for on page 1 below.
  for (int i = 1; i <= 200; ++i) {
    char n[16];
    std::snprintf(n, sizeof n, "C%04d", i);
    addCustomer(n, i % 7 == 0 ? "Thirty Characters Company Name" : "Customer " + std::to_string(i),
                std::to_string(i) + " Main Street", i % 2 ? "Suite " + std::to_string(i % 9) : "",
                cities[i % 3]);
    // The record just added is still the current one, so its fields are filled in and change()
    // stores it again. Customers 3, 6, 9 and so on get a discount and three taxes, and the others
    // none.
    if (i % 3 == 0) {
      data::CUS->DEDUCTDESC = "Discount";
      data::CUS->DEDUCT = 0.05;
      data::CUS->TAX1DESC = "State Tax";
      data::CUS->TAX1 = 0.0625;
      data::CUS->TAX2DESC = "County Tax";
      data::CUS->TAX2 = 0.01;
      data::CUS->TAX3DESC = "City Tax";
      data::CUS->TAX3 = 0.0025;
      ASSERT_EQ(data::CUSTOMER.change(), files::kOk);
    }
  }
  start(CUSTOMERLIST);
  runOut("CUSTOMERLIST");
  ASSERT_NE(preview(), nullptr);
  ui().chooseMenu("?PREVIEWPRINT");
  ASSERT_TRUE(ui().hasMessage());
  std::string said = ui().message().text;
  const std::string in = "saved as PDF in ";
  // The path is whatever follows this phrase, up to the end of the message. Any text added after
  // the path would become part of the file name.
  size_t at = said.find(in);
  ASSERT_NE(at, std::string::npos) << said;
  fs::path pdf = said.substr(at + in.size());
  EXPECT_EQ(pdf.parent_path(), printing.folder());
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ended);
  ASSERT_TRUE(fs::exists(pdf)) << pdf;

  std::string info = run("pdfinfo " + quoted(pdf));
  // Eight customers fit on a page, so 200 customers give 25 pages. The 25 is repeated in the page
  // ranges and image names below, which have to change with it.
  EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+25\n)"))) << info;
  std::string first = run("pdftotext -layout -f 1 -l 1 " + quoted(pdf) + " -");
  for (const char* word : {"Customer List", "Cust #", "Name and Address", "Discount and Taxes",
                           "C0001", "Customer 1", "1 Main Street", "Suite 1", "Bardstown, KY"}) {
    EXPECT_NE(first.find(word), std::string::npos) << word << " on page 1:\n" << first;
  }
  std::string last = run("pdftotext -layout -f 25 -l 25 " + quoted(pdf) + " -");
  EXPECT_NE(last.find("C0200"), std::string::npos) << last;
  EXPECT_TRUE(std::regex_search(last, std::regex(R"(Page\s+25)"))) << last;

  // For people to look at: the first two pages and the last.
  fs::path shots = fs::path(QV_SHOTS_DIR);
  fs::create_directories(shots);
  run("pdftoppm -png -r 80 -f 1 -l 2 " + quoted(pdf) + " " + quoted(shots / "customerlist"));
  run("pdftoppm -png -r 80 -f 25 -l 25 " + quoted(pdf) + " " + quoted(shots / "customerlist"));
  // pdftoppm pads the page number to the width of the last page's number, so page 1 of 25 ends in
  // -01.
  EXPECT_TRUE(fs::exists(shots / "customerlist-01.png"));
  EXPECT_TRUE(fs::exists(shots / "customerlist-25.png"));
}

// The other lists on paper too, each with owners that have telephone numbers and owners without.
TEST_F(ListsOnPaper, TheOtherListsPrintToPdfWithTheirColumnsInPlace) {
  // The second customer and the second supplier get no telephone numbers, so the telephone lists
  // also have an owner without lines below it.
  addCustomer("C001", "Ashford Hardware Ltd");
  addCustomer("C002", "Bell & Daughters");
  addPhone("C001", 502, 5550101, "Office");
  addPhone("C001", 859, 5550199, "Owner's mobile");
  addSupplier("S001", "Baxter Fasteners", "44 Foundry Street", "Louisville, KY 40202", "5025550147",
              "Ann Baxter");
  addSupplier("S002", "Coastal Paints", "Pier 9", "", "", "Joe");
  addSupplierPhone("S001", 502, 5550148, "Orders");
  addSupplierPhone("S001", 502, 5550149, "Accounts");
  addLocation("B2", "Back room");
  addLocation("A1", "Front shelves");
  struct Case {
    const char* name;
    void (*procedure)();
    // Each entry is used as a regular expression, so literal parentheses are escaped and \s+ takes
    // up however many spaces lie between two columns.
    std::vector<std::string> words;  // as poppler lays out the first page's lines
  } cases[] = {
      {"CUSTPHONERPT",
       CUSTPHONERPT,
       {"CUSTOMER PHONE LIST", "Ashford Hardware Ltd", R"(Office\s+\(502\)\s+555-0101)",
        R"(Owner's mobile\s+\(859\)\s+555-0199)", "Bell & Daughters"}},
      {"SUPPLIERLIST",
       SUPPLIERLIST,
       {"SUPPLIERS", R"(Baxter Fasteners\s+\(502\)555-0147)", R"(44 Foundry Street\s+Ann Baxter)",
        "Louisville, KY 40202", R"(Pier 9\s+Joe)"}},
      {"SUPLPHONELIST",
       SUPLPHONELIST,
       {"SUPPLIER PHONE LIST", R"(Baxter Fasteners\s+Ann Baxter\s+\(502\)555-0147)",
        R"(Orders\s+\(502\)\s+555-0148)", R"(Coastal Paints\s+Joe)"}},
      {"LOCATIONLIST", LOCATIONLIST, {"LOCATIONS", R"(B2\s+Back room\s+A1\s+Front shelves)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.procedure);
    runOut(c.name);
    ASSERT_NE(preview(), nullptr);
    ui().chooseMenu("?PREVIEWPRINT");
    ASSERT_TRUE(ui().hasMessage());
    std::string said = ui().message().text;
    size_t at = said.find("saved as PDF in ");
    ASSERT_NE(at, std::string::npos) << said;
    // 16 is the length of "saved as PDF in ", including its last space.
    fs::path pdf = said.substr(at + 16);
    ui().answer(rt::BUTTON_OK);
    ASSERT_TRUE(ended);
    std::string text = run("pdftotext -layout " + quoted(pdf) + " -");
    for (const std::string& w : c.words) {
      EXPECT_TRUE(std::regex_search(text, std::regex(w))) << w << " in:\n" << text;
    }
    std::string base = c.name;
    // tolower is undefined for negative values, hence the cast to unsigned char first.
    for (char& ch : base) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    fs::path shots = fs::path(QV_SHOTS_DIR);
    fs::create_directories(shots);
    run("pdftoppm -png -r 80 -f 1 -l 1 " + quoted(pdf) + " " + quoted(shots / base));
    // These lists stay under ten pages, so the page number in the image name has one digit, unlike
    // the -01 of the long customer list.
    EXPECT_TRUE(fs::exists(shots / (base + "-1.png")));
  }
}

}  // namespace
}  // namespace qv::reports
