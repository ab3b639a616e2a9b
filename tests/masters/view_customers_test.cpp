// VIEWCUSTOMERS as configured: its window, columns and formats, the two sort orders with their
// locators, select mode, the file it counts itself in, and its read-error message.

#include <gtest/gtest.h>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "engines/browse_list.h"
#include "platform/runtime/procedures.h"
#include "shell/globals.h"
#include "tests/support/station.h"

namespace qv::masters {
// Runs the VIEWCUSTOMERS browse through a headless user interface and checks what a user and a
// calling procedure would see. The fixture writes customer records straight to the file, starts
// the browse on the station's runtime as a caller would, and lets run() bring it to the point
// where a test can act. The tests then type, click or close through ui() and read back the list,
// the shared CUS record buffer or the response. Records go in before start(), so that the first
// page already shows them.
void VIEWCUSTOMERS();
}

namespace qv {
namespace {

using data::CUS;
using data::CUSTOMER;
using Page = std::vector<std::string>;
constexpr const char* kTitle = "Browse Customers";

std::string trimmed(const std::string& s) {
  // A cell of blanks alone has no first non-blank, so it gives an empty text; "  ab " starts at 2,
  // ends at 3 and gives "ab".
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

class ViewCustomers : public ::testing::Test {
 protected:
  qv::testing::Station s;
  ui::Headless& ui() { return s.ui(); }
  // start() resets ended but not this, so it holds an older value until the browse returns; check
  // ended first.
  int32_t response = -1;
  bool ended = false;

  void add(const std::string& number, const std::string& name, const std::string& address = "") {
    // This opening is not part of the use count: with two browses up the count is 2, and the file
    // is shut when the last of them closes.
    if (!CUSTOMER.isOpen()) {
      ASSERT_EQ(data::openOrCreate(CUSTOMER), files::kOk);
    }
    // Cleared before filling so that no field of the previous record is stored with this one, and
    // again after adding so that a test finds nothing left over in the buffer.
    CUSTOMER.clear();
    CUS->CUSTNUMBER = number;
    CUS->COMPANY = name;
    CUS->ADDRESS = address;
    ASSERT_EQ(CUSTOMER.add(), files::kOk);
    CUSTOMER.clear();
  }
  void addNumbered(int n) {
    for (int i = 1; i <= n; ++i) {
      // The leading zero makes text order equal number order up to 99: "C09" comes before "C10",
      // where "C9" would come after it.
      std::string nn = (i < 10 ? "0" : "") + std::to_string(i);
      add("C" + nn, "Name " + nn);
    }
  }
  // As a caller does: the request, the call on the caller's thread, the response.
  void start(int32_t request = RequestNone) {
    ended = false;
    // The browse is still running when start() returns, so request is captured by value; a
    // reference to the parameter would dangle. ended is set last, once response is in place.
    s.runtime().start([this, request] {
      ProcRequest = request;
      masters::VIEWCUSTOMERS();
      response = ProcResponse;
      ended = true;
    });
    ui().run();
  }
  // Dereferences the result of find(), so the browse must still be open.
  rt::Window& browse() { return *ui().find(kTitle); }
  Page column(int col) {
    rt::Window& w = browse();
    int f = w.feq("?LIST");
    Page out;
    // Counts the rows the list holds at the moment, at most one page, not the records in the file.
    // Rows are numbered from 1.
    int rows = w.control(f).source->rows();
    EXPECT_LE(rows, w.visibleRows(f));
    for (int r = 1; r <= rows; ++r) out.push_back(trimmed(w.cellText(f, r, col)));
    return out;
  }
  std::string highlighted(int col = 1) {
    rt::Window& w = browse();
    int r = w.listSelection(w.feq("?LIST"));
    // A selection below 1 means no row is highlighted and gives an empty text.
    return r >= 1 ? trimmed(w.cellText(w.feq("?LIST"), r, col)) : "";
  }
};

TEST_F(ViewCustomers, WindowColumnsAndFormats) {
  add("C01", "Acme Trading");
  // Filled by hand because add() sets three fields only; the call above has already opened the
  // file.
  CUSTOMER.clear();
  CUS->CUSTNUMBER = "C02";
  CUS->COMPANY = "Best Foods";
  CUS->PDSALES = 1234.5;
  // Raw values count ten-thousandths: 1000 is 0.1000, 500 is 0.0500 and 725 is 0.0725, as the row
  // below expects.
  CUS->DEDUCT = Decimal<5, 4>::fromRaw(1000);
  CUS->TAX1 = Decimal<5, 4>::fromRaw(500);
  CUS->TAX2 = Decimal<5, 4>::fromRaw(725);
  CUS->TAX3 = Decimal<5, 4>::fromRaw(9999);  // not a column
  CUS->TOTALSALES = 98765.4;
  ASSERT_EQ(CUSTOMER.add(), files::kOk);
  start();

  rt::Window& w = browse();
  EXPECT_EQ(w.title(), "Browse Customers");
  EXPECT_EQ(ui().text("?TAB1"), "By Cust No.");
  EXPECT_EQ(ui().text("?TAB2"), "By Name");
  EXPECT_EQ(w.control("?TAB1").parentFeq, w.feq("?SHEET1"));
  EXPECT_EQ(w.control("?LIST").desc.text,
            "28L|~Cust-No~@s7@120L|~Name~@s30@44R|~Pd Sales~@n-11.2@24L|~Disc~@n-6.4@"
            "24L|~Tax 1~@n-6.4@24L|~Tax 2~@n-6.4@44L|~Total Sales~@n-11.2@/");
  std::vector<std::string> headers;
  for (const auto& c : w.control("?LIST").format.columns) headers.push_back(c.header);
  EXPECT_EQ(headers,
            (Page{"Cust-No", "Name", "Pd Sales", "Disc", "Tax 1", "Tax 2", "Total Sales"}));
  for (auto [button, text] :
       std::vector<std::pair<const char*, const char*>>{{"?INSERT", "&Insert"},
                                                        {"?CHANGE", "&Change"},
                                                        {"?DELETE", "&Delete"},
                                                        {"?SELECT", "&SELECT"},
                                                        {"?CLOSE", "Close"}}) {
    EXPECT_EQ(ui().text(button), text) << button;
  }
  auto rows = ui().rows("?LIST");
  // Stops the test here if a row is missing, since rows[1] is read next.
  ASSERT_EQ(rows.size(), 2u);
  Page second;
  for (const std::string& cell : rows[1]) second.push_back(trimmed(cell));
  EXPECT_EQ(second,
            (Page{"C02", "Best Foods", "1234.50", "0.1000", "0.0500", "0.0725", "98765.40"}));
  EXPECT_FALSE(ui().visible("?SELECT"));
}

TEST_F(ViewCustomers, TypingALetterLocatesUnderEitherTab) {
  add("K1", "Sutton");
  add("A7", "Parker");
  add("S2", "Adler");
  add("M4", "Stein");
  add("B9", "Quinn");
  start();
  // In number order the rows are A7, B9, K1, M4, S2, so a small "s" finds S2 by its number,
  // although Sutton and Stein have names in S.
  ui().typeChar("?LIST", "s");
  EXPECT_EQ(highlighted(), "S2");
  ui().chooseTab("?SHEET1", 2);
  EXPECT_EQ(highlighted(2), "Adler");  // the highlighted customer keeps the highlight
  // Names: Adler Parker Quinn Stein Sutton.
  ui().typeChar("?LIST", "S");
  EXPECT_EQ(highlighted(2), "Stein");
  ui().typeChar("?LIST", "S");  // again: the first at or after S, not after SS
  EXPECT_EQ(highlighted(2), "Stein");
  EXPECT_EQ(column(2), (Page{"Adler", "Parker", "Quinn", "Stein", "Sutton"}));
  ui().typeChar("?LIST", "q");
  EXPECT_EQ(highlighted(2), "Quinn");
  // The record buffer follows the highlight: Quinn is customer B9.
  EXPECT_EQ(CUS->CUSTNUMBER, "B9");
}

TEST_F(ViewCustomers, SelectModeOpensAtTheCallersCustomerAndReturnsTheWholeRecord) {
  addNumbered(15);  // one page is twelve rows
  add("C055", "Chosen", "5 Market Square");
  // The caller passes its customer in the record buffer, and the browse opens there. From C05 on
  // there are exactly twelve records, C055 included, so C05 can stand at the top of a full page.
  CUS->CUSTNUMBER = "C05";
  start(RequestSelect);
  EXPECT_EQ(column(1).front(), "C05");
  EXPECT_EQ(highlighted(), "C05");
  EXPECT_TRUE(ui().visible("?SELECT"));
  EXPECT_TRUE(CUS->ADDRESS.blank());  // the list reads its columns only

  // Row 2 is C055, which sorts between C05 and C06.
  ui().doubleClick("?LIST", 2);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(CUS->CUSTNUMBER, "C055");
  EXPECT_EQ(CUS->ADDRESS, "5 Market Square");
}

TEST_F(ViewCustomers, SelectModeNearTheEndCompletesThePageBackward) {
  addNumbered(15);
  CUS->CUSTNUMBER = "C13";
  start(RequestSelect);
  // Only C13, C14 and C15 remain from the start position, so nine earlier records, C04 to C12,
  // fill the twelve rows while the highlight stays on C13.
  EXPECT_EQ(column(1), (Page{"C04", "C05", "C06", "C07", "C08", "C09", "C10", "C11", "C12", "C13",
                             "C14", "C15"}));
  EXPECT_EQ(highlighted(), "C13");
  ui().press("?CLOSE");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
}

TEST_F(ViewCustomers, MaintenanceNeedsTheCustomerForm) {
  addNumbered(3);
  start();
  // The buttons are compared with the lookup, so the test holds whether or not the form is
  // registered.
  const bool formExists = rt::findProcedure("UPDATECUSTOMER") != nullptr;
  EXPECT_EQ(ui().enabled("?INSERT"), formExists);
  EXPECT_EQ(ui().enabled("?CHANGE"), formExists);
  EXPECT_EQ(ui().enabled("?DELETE"), formExists);
  EXPECT_FALSE(ui().enabled("?SELECT"));
}

TEST_F(ViewCustomers, TwoBrowsesKeepTheFileOpenUntilTheLastCloses) {
  addNumbered(2);
  start();
  start();
  EXPECT_EQ(data::useCountOf(CUSTOMER), 2);
  ui().close();
  EXPECT_EQ(data::useCountOf(CUSTOMER), 1);
  EXPECT_TRUE(CUSTOMER.isOpen());
  ui().close();
  EXPECT_EQ(data::useCountOf(CUSTOMER), 0);
  EXPECT_FALSE(CUSTOMER.isOpen());
}

TEST_F(ViewCustomers, AReadErrorNamesTheCustomerFile) {
  addNumbered(4);
  start();
  // Set after start(), so that the first page loads and Ctrl+End is what meets the failing read.
  ASSERT_TRUE(s.failReadsOf("CUSTOMER", "CUS:KEYCUSTNUMBER"));
  ui().key("?LIST", rt::KEY_CTRLEND);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Record Retrieval Error");
  EXPECT_NE(ui().message().text.find(" attempting to access a record from the Customer file."),
            std::string::npos);
  ui().answer(rt::BUTTON_OK);
  // Answering the message also ends the browse.
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace qv
