// The five master-file lists: their layouts and pages against the reviewed golden files, the
// telephone lists' groups, page numbers, the engine settings each list runs with, an empty file,
// a read error, and starting them from the frame's menu.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "reports/lists.h"
#include "shell/frame.h"
#include "shell/globals.h"
#include "tests/reports/report_support.h"
#include "tests/support/pacing.h"

namespace qv::reports {
namespace {

using report_test::describeLayout;
using report_test::describePages;
using report_test::expectGolden;

// Drives the master-file lists from one table, so that the same checks on paging, progress, empty
// files and read errors run over each list. A test fills the list's primary file, starts its
// procedure, lets the batches run and then inspects the pages or the preview. The golden-file
// tests instead add a few chosen records and compare layout and pages as text. Tests that loop
// over several lists share one set of data files, so a preview has to be closed and the report
// ended before the files are emptied for the next case.
struct List {
  const char* name;
  void (*procedure)();
  // Gives the report's configuration without running it; the layout half of a golden file is
  // described from it.
  const engines::ReportConfig& (*config)();
  // The file the report reads through. It also tells fill() which kind of record to add, and it is
  // the file whose reads are made to fail.
  files::DataFile* primary;
  // The file's name as the read error message words it, which is not always the name of the
  // primary file: the customer telephone list says "Phones".
  const char* fileText;
  // The text expected in the progress window, empty for the lists that show none.
  const char* userText;
};

// The order matters: tests below pick lists by index, such as kLists[0] for the customer list and
// kLists[4] for the locations. A new list belongs at the end.
const List kLists[] = {
    {"CUSTOMERLIST", CUSTOMERLIST, customerListReport, &data::CUSTOMER, "Customer", ""},
    {"CUSTPHONERPT", CUSTPHONERPT, customerPhoneReport, &data::CUSTOMER, "Phones",
     "Printing Customer Phones.."},
    {"SUPPLIERLIST", SUPPLIERLIST, supplierListReport, &data::QVVENDOR, "QVVENDOR", ""},
    {"SUPLPHONELIST", SUPLPHONELIST, supplierPhoneReport, &data::QVVENDOR, "VPhones",
     "Printing Supplier Phones..."},
    {"LOCATIONLIST", LOCATIONLIST, locationListReport, &data::QVLOCS, "QVLOCS", ""},
};

class Lists : public report_test::ReportTest {
 protected:
  // A customer with everything the list prints.
  void addFullCustomer(const std::string& number, const std::string& company,
                       const std::string& deductDesc, double deduct, double tax1, double tax2,
                       double tax3) {
    // addCustomer leaves the new record current, so the discount and tax fields can be set on it
    // and stored by change() without reading it again.
    addCustomer(number, company, "12 Mill Lane", "Unit 4", "Ashford, KY 40601");
    data::CUS->DEDUCTDESC = deductDesc;
    data::CUS->DEDUCT = deduct;
    data::CUS->TAX1DESC = "State Tax";
    data::CUS->TAX1 = tax1;
    data::CUS->TAX2DESC = "County Tax";
    data::CUS->TAX2 = tax2;
    data::CUS->TAX3DESC = "City Tax";
    data::CUS->TAX3 = tax3;
    ASSERT_EQ(data::CUSTOMER.change(), files::kOk);
  }

  // Every file of the lists empty again, between the cases of one test. They are all closed
  // once a report has ended.
  void emptyFiles() {
    for (files::DataFile* f :
         {&data::CUSTOMER, &data::PHONES, &data::QVVENDOR, &data::VPHONES, &data::QVLOCS}) {
      // create() makes the file anew, so a file that is still open is closed first.
      if (f->isOpen()) f->close();
      ASSERT_EQ(f->create(), files::kOk) << f->label();
    }
  }

  // `rows` records of the list's primary file, each with one telephone number for the
  // telephone lists.
  void fill(const List& l, int rows) {
    // Numbers are padded to five digits so that their order as text is also their numeric order:
    // 00009 comes before 00010. Tests rely on this when they expect C00193 or S00020 at a certain
    // place.
    for (int i = 1; i <= rows; ++i) {
      char n[16];
      std::snprintf(n, sizeof n, "%05d", i);
      std::string number = n;
      if (l.primary == &data::CUSTOMER) {
        addCustomer("C" + number, "Customer " + number, "1 Main Street", "", "Springfield");
        // Both customer lists have the same primary file, so only the procedure tells whether a
        // telephone number is needed. The suppliers below are handled the same way.
        if (l.procedure == CUSTPHONERPT) addPhone("C" + number, 555, 1000000 + i, "Office");
      } else if (l.primary == &data::QVVENDOR) {
        addSupplier("S" + number, "Supplier " + number, "1 Dock Road", "Harbour", "5550001111",
                    "Pat");
        if (l.procedure == SUPLPHONELIST) addSupplierPhone("S" + number, 555, 2000000 + i, "Sales");
      } else {
        addLocation("L" + number, "Shelf " + number);
      }
    }
  }

  // The texts of a page, in the order drawn.
  static std::vector<std::string> texts(const print::Page& p) {
    std::vector<std::string> out;
    for (const auto& t : p.texts) out.push_back(t.text);
    return out;
  }
};

// ---- layouts and pages against the golden files ----

TEST_F(Lists, CustomerListLayoutAndPages) {
  // The three customers cover a discount with three taxes, a discount with two of the taxes zero,
  // and a record with neither address nor rates, so the golden file shows how zero and blank
  // fields print.
  addFullCustomer("C001", "Ashford Hardware Ltd", "Discount", 0.05, 0.0625, 0.01, 0.0025);
  addFullCustomer("C002", "Thirty Characters Company Name", "Trade", 0.125, 0.07, 0, 0);
  addCustomer("C003", "Cash Sales");  // no address, no taxes
  std::vector<print::Page> pages = pagesOf(CUSTOMERLIST, "CUSTOMERLIST");
  expectGolden("CUSTOMERLIST",
               describeLayout(customerListReport().layout) + "\n" + describePages(pages));
}

TEST_F(Lists, CustomerPhoneListLayoutAndPages) {
  addCustomer("C001", "Ashford Hardware Ltd");
  addCustomer("C002", "Bell & Daughters");
  // C002 and C003 have no telephone numbers and follow each other, between two owners that have
  // some.
  addCustomer("C003", "Cash Sales");
  addCustomer("C004", "Dunmore Farm Supply");
  addPhone("C001", 502, 5550101, "Office");
  addPhone("C001", 502, 5550102, "Warehouse");
  addPhone("C001", 859, 5550199, "Owner's mobile");
  addPhone("C004", 606, 5551234, "Shop");
  std::vector<print::Page> pages = pagesOf(CUSTPHONERPT, "CUSTPHONERPT");
  expectGolden("CUSTPHONERPT",
               describeLayout(customerPhoneReport().layout) + "\n" + describePages(pages));
}

TEST_F(Lists, SupplierListLayoutAndPages) {
  addSupplier("S001", "Baxter Fasteners", "44 Foundry Street", "Louisville, KY 40202", "5025550147",
              "Ann Baxter");
  // A supplier with its second address line, telephone and contact empty, to fix how blank fields
  // look.
  addSupplier("S002", "Coastal Paints", "Pier 9", "", "", "");
  std::vector<print::Page> pages = pagesOf(SUPPLIERLIST, "SUPPLIERLIST");
  expectGolden("SUPPLIERLIST",
               describeLayout(supplierListReport().layout) + "\n" + describePages(pages));
}

TEST_F(Lists, SupplierPhoneListLayoutAndPages) {
  addSupplier("S001", "Baxter Fasteners", "", "", "5025550147", "Ann Baxter");
  addSupplier("S002", "Coastal Paints", "", "", "", "Joe");
  addSupplier("S003", "Delta Timber", "", "", "6065550000", "");
  addSupplierPhone("S001", 502, 5550148, "Orders");
  addSupplierPhone("S001", 502, 5550149, "Accounts");
  addSupplierPhone("S003", 606, 5550001, "Yard");
  std::vector<print::Page> pages = pagesOf(SUPLPHONELIST, "SUPLPHONELIST");
  expectGolden("SUPLPHONELIST",
               describeLayout(supplierPhoneReport().layout) + "\n" + describePages(pages));
}

TEST_F(Lists, LocationListLayoutAndPagesInFileOrder) {
  // Added out of alphabetical order on purpose: a list sorted by location would print A1 first and
  // no longer match the golden file.
  addLocation("B2", "Back room");
  addLocation("A1", "Front shelves");
  addLocation("YARD", "Outside");
  std::vector<print::Page> pages = pagesOf(LOCATIONLIST, "LOCATIONLIST");
  expectGolden("LOCATIONLIST",
               describeLayout(locationListReport().layout) + "\n" + describePages(pages));
}

// ---- the telephone lists' groups ----

// A customer's number and name once, then one line per telephone number; a customer without
// any shows its number and name alone, also when the next customer has none either.
TEST_F(Lists, ATelephoneListPrintsEachOwnerOnceAndItsNumbersBelow) {
  struct Case {
    const char* name;
    void (*procedure)();
    std::function<void(Lists&)> fixture;
  } cases[] = {
      {"CUSTPHONERPT", CUSTPHONERPT,
       [](Lists& t) {
         t.addCustomer("C1", "Three Numbers");
         t.addCustomer("C2", "None");
         t.addCustomer("C3", "None Either");
         t.addCustomer("C4", "One Number");
         t.addPhone("C1", 502, 5550101, "first");
         t.addPhone("C1", 502, 5550102, "second");
         t.addPhone("C1", 502, 5550103, "third");
         t.addPhone("C4", 606, 5550104, "only");
       }},
      {"SUPLPHONELIST", SUPLPHONELIST,
       [](Lists& t) {
         t.addSupplier("C1", "Three Numbers");
         t.addSupplier("C2", "None");
         t.addSupplier("C3", "None Either");
         t.addSupplier("C4", "One Number");
         t.addSupplierPhone("C1", 502, 5550101, "first");
         t.addSupplierPhone("C1", 502, 5550102, "second");
         t.addSupplierPhone("C1", 502, 5550103, "third");
         t.addSupplierPhone("C4", 606, 5550104, "only");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The files are not emptied between the two cases, because one uses only customers and their
    // telephones and the other only suppliers and theirs.
    c.fixture(*this);
    std::vector<print::Page> pages = pagesOf(c.procedure, c.name);
    ASSERT_EQ(pages.size(), 1u);
    // Owners and descriptions, in the order printed, with the heights between lines.
    std::vector<std::string> seen;
    // Zero stands for "nothing seen yet", so the first entry is recorded without a distance.
    int lastY = 0;
    for (const print::TextRun& t : pages[0].texts) {
      // The whole text has to match, so owner names such as "None" are passed over and only owner
      // numbers and telephone descriptions remain.
      if (std::regex_match(t.text, std::regex("C[0-9]|first|second|third|only"))) {
        seen.push_back(t.text + (lastY ? " +" + std::to_string(t.box.y - lastY) : ""));
        lastY = t.box.y;
      }
    }
    // A distance is the rest of one band plus the text's offset in the next. From C1 to its first
    // number that is 260 - 52 + 21 = 229, between two numbers 240, and from the last number to the
    // next owner 240 - 21 + 52 = 271. Owners without numbers follow each other at the header's
    // 260, which shows that no empty detail line is printed for them. For suppliers the offsets
    // are equal and cancel out, leaving just the heights 198 and 208.
    if (std::string(c.name) == "CUSTPHONERPT") {
      // header 260 high with its text at 52, details 240 high with theirs at 21
      EXPECT_EQ(seen, (std::vector<std::string>{"C1", "first +229", "second +240", "third +240",
                                                "C2 +271", "C3 +260", "C4 +260", "only +229"}));
    } else {
      // header 198 high, details 208 high, both with their texts at 10
      EXPECT_EQ(seen, (std::vector<std::string>{"C1", "first +198", "second +208", "third +208",
                                                "C2 +208", "C3 +198", "C4 +198", "only +198"}));
    }
  }
}

// ---- pages ----

TEST_F(Lists, OnlyTheCustomerListNumbersItsPagesAndNoListPrintsADate) {
  std::regex date(R"(\d\d/\d\d/\d\d)");
  for (const List& l : kLists) {
    SCOPED_TRACE(l.name);
    emptyFiles();
    // Forty records have to fill more than one page of each list; otherwise the page number could
    // not be seen to advance.
    fill(l, 40);
    std::vector<print::Page> pages = pagesOf(l.procedure, l.name);
    ASSERT_GE(pages.size(), 2u);
    for (size_t i = 0; i < pages.size(); ++i) {
      std::vector<std::string> t = texts(pages[i]);
      bool numbered = false;
      for (const print::TextRun& run : pages[i].texts) {
        EXPECT_FALSE(std::regex_search(run.text, date)) << run.text;
        // The page number is recognised by its position, since its text alone could be any figure.
        // Moving the field in the customer list's layout means changing these coordinates too.
        if (run.box.x == 1760 && run.box.y == 1021) {
          numbered = true;
          // The number is right-aligned in two places: " 1" on the first page and "10" on the
          // tenth.
          EXPECT_EQ(run.text, (i + 1 < 10 ? " " : "") + std::to_string(i + 1));
        }
      }
      bool customerList = l.procedure == CUSTOMERLIST;
      EXPECT_EQ(numbered, customerList) << "page " << i + 1;
      EXPECT_EQ(std::count(t.begin(), t.end(), "Page"), customerList ? 1 : 0);
    }
  }
}

// 200 customers: 25 pages of eight, each with its page header.
TEST_F(Lists, ACustomerListOf200CustomersSpansPagesWithItsHeaderOnEach) {
  fill(kLists[0], 200);
  std::vector<print::Page> pages = pagesOf(CUSTOMERLIST, "CUSTOMERLIST");
  ASSERT_EQ(pages.size(), 25u);
  for (size_t i = 0; i < pages.size(); ++i) {
    std::vector<std::string> t = texts(pages[i]);
    // Checked first because the next line copies six texts, which would run past the end of a
    // shorter page.
    ASSERT_GE(t.size(), 6u);
    std::vector<std::string> header(t.begin(), t.begin() + 6);
    std::string number = (i + 1 < 10 ? " " : "") + std::to_string(i + 1);
    EXPECT_EQ(header, (std::vector<std::string>{"Page", number, "Customer List", "Cust #",
                                                "Name and Address", "Discount and Taxes"}));
    ASSERT_EQ(pages[i].lines.size(), 1u) << "the header's rule";
    // Customer numbers run from C00001 to C00200 and so all start with "C0", while names and
    // headings such as "Customer 00001" and "Cust #" do not.
    int customers = static_cast<int>(std::count_if(
        t.begin(), t.end(), [](const std::string& s) { return s.rfind("C0", 0) == 0; }));
    EXPECT_EQ(customers, 8) << "page " << i + 1;
  }
  // Six header texts come first, so index 6 is the first customer on the page. The 24 pages before
  // it hold 24 x 8 = 192 customers, which makes it number 193.
  EXPECT_EQ(texts(pages.back())[6], "C00193");
}

// ---- engine settings ----

TEST_F(Lists, EachListRunsWithItsTitleTextAndBatch) {
  qv::testing::OneBatchPerTick pacing;  // the ticks counted are batches
  struct Case {
    const List& list;
    int rows;
    // A last, partly filled batch still takes a tick: 60 records in batches of 25 go as 25, 25 and
    // 10, and 1500 in batches of 1000 as 1000 and 500.
    int ticks;  // batches of 25, or 1000 for the list measured in bytes
  } cases[] = {
      {kLists[0], 60, 3}, {kLists[1], 60, 3},   {kLists[2], 60, 3},
      {kLists[3], 60, 3}, {kLists[4], 1500, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list.name);
    emptyFiles();
    fill(c.list, c.rows);
    start(c.list.procedure);
    // The window is examined before any tick is run, while the report is certain to be still in
    // progress.
    rt::Window* w = progress(c.list.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title(), "Generating Report");
    EXPECT_EQ(w->control("?PROGRESS:USERSTRING").text, c.list.userText);
    // Asked while the report is running, since the file is closed again by the time the procedure
    // ends.
    EXPECT_TRUE(c.list.primary->quickScan());
    EXPECT_EQ(runOut(c.list.name), c.ticks);
    ASSERT_NE(preview(), nullptr);
    // The procedure ends only when the preview is closed, so the checks on ended and on the closed
    // file come after this.
    ui().chooseMenu("?PREVIEWCANCEL");
    EXPECT_TRUE(ended);
    EXPECT_FALSE(c.list.primary->isOpen()) << "counted out and closed";
  }
}

TEST_F(Lists, AnEmptyFilePrintsNothingAndOpensNoPreview) {
  for (const List& l : kLists) {
    SCOPED_TRACE(l.name);
    // Nothing has been added in this test, so the files are still empty. The procedure ends within
    // start() itself: no tick is run, and the response is cancelled rather than completed.
    start(l.procedure);
    EXPECT_TRUE(ended);
    EXPECT_EQ(response, ResponseCancelled);
    EXPECT_EQ(preview(), nullptr);
    EXPECT_FALSE(ui().hasMessage());
  }
}

TEST_F(Lists, AReadErrorNamesTheListsFileAndPreviewsThePagesSoFar) {
  for (const List& l : kLists) {
    SCOPED_TRACE(l.name);
    emptyFiles();
    fill(l, 30);
    // The limit of 20 lies inside the 30 records, so the error comes after some lines have printed
    // and while others are still unread.
    failReadsOf(*l.primary, 20);
    start(l.procedure);
    runOut(l.name);
    ASSERT_TRUE(ui().hasMessage());
    EXPECT_EQ(ui().message().caption, "Record Retrieval Error");
    // The message is compared with fileText, not with the primary file's own label, because the
    // two differ for some lists.
    EXPECT_NE(ui().message().text.find(std::string("from the ") + l.fileText + " file."),
              std::string::npos)
        << ui().message().text;
    ui().answer(rt::BUTTON_OK);
    ASSERT_NE(preview(), nullptr);
    std::vector<std::string> printed;
    for (const print::Page& p : previewedPages()) {
      std::vector<std::string> t = texts(p);
      printed.insert(printed.end(), t.begin(), t.end());
    }
    // The letter that fill() puts before the number for this kind of record.
    std::string prefix = l.primary == &data::CUSTOMER   ? "C"
                         : l.primary == &data::QVVENDOR ? "S"
                                                        : "L";
    // Finding number 20 and missing number 21 fixes the exact cut: the records read before the
    // error are kept, and none after it is printed.
    EXPECT_NE(std::find(printed.begin(), printed.end(), prefix + "00020"), printed.end());
    EXPECT_EQ(std::find(printed.begin(), printed.end(), prefix + "00021"), printed.end())
        << "the 20th record was the last one printed";
    ui().chooseMenu("?PREVIEWCANCEL");
    EXPECT_TRUE(ended);
    // A report cut short by a read error still counts as completed once its preview is closed,
    // unlike one that found no records.
    EXPECT_EQ(response, ResponseCompleted);
    // The next list reads through the station's own storage again.
    l.primary->attach(data::dataStorage());
  }
}

// ---- the frame's menu ----

TEST_F(Lists, TheFramesMenuStartsEachList) {
  struct Item {
    const char* control;
    const List& list;
  } items[] = {
      {"?CUSTOMERSPRINTCUSTOMERLIST", kLists[0]}, {"?CUSTOMERSPRINTCUSTOMERPHONELIST", kLists[1]},
      {"?FILELISTSPRINTSUPPLIERS", kLists[2]},    {"?FILELISTSPRINTSUPPLIERPHONELIST", kLists[3]},
      {"?FILELISTSPRINTLOCATIONS", kLists[4]},
  };
  // The files are filled once, before the frame starts, and serve all the menu items; nothing is
  // emptied between them.
  fill(kLists[1], 1);  // a customer with a telephone number, for both customer lists
  fill(kLists[3], 1);  // the same for the suppliers
  fill(kLists[4], 1);
  s.runtime().start(MAIN, "MAIN");
  ui().run();
  rt::Window* frame = ui().find("MAIN$APPFRAME");
  ASSERT_NE(frame, nullptr);
  for (const Item& i : items) {
    SCOPED_TRACE(i.control);
    // The previous round left the preview as the window last activated, so the frame is brought
    // forward again before its menu is used.
    ui().activate(*frame);
    EXPECT_TRUE(ui().enabled(i.control));
    ui().chooseMenu(i.control);
    rt::Window* w = progress(i.list.name);
    ASSERT_NE(w, nullptr) << "the list started on a thread of its own";
    EXPECT_EQ(w->title(), "Generating Report");
    // One tick is enough because a single record fits in the first batch, after which the preview
    // opens.
    ui().fireTimer(*w);
    ASSERT_NE(preview(), nullptr);
    // The menu choice has to reach the preview and not the frame, which was activated at the start
    // of the round.
    ui().activate(*preview());
    ui().chooseMenu("?PREVIEWCANCEL");
    EXPECT_EQ(preview(), nullptr);
  }
}

}  // namespace
}  // namespace qv::reports
