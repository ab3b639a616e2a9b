// VIEWLOCATIONS as configured: one column, one order without a sheet, the locator, select mode
// and its read-error message.

#include <gtest/gtest.h>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "platform/runtime/procedures.h"
#include "shell/globals.h"
#include "tests/support/station.h"

namespace qv::masters {
// Runs the VIEWLOCATIONS browse through a headless user interface, from its window and single
// column to what its caller gets back. The fixture stores locations, starts the browse as a caller
// would and reads the visible rows and the highlight through ui(). In select mode the LOC buffer
// carries data both ways: the caller's code goes in as the starting position, and the chosen
// record comes out with the response.
void VIEWLOCATIONS();
}

namespace qv {
namespace {

using data::LOC;
using data::QVLOCS;
using Page = std::vector<std::string>;
constexpr const char* kTitle = "Browse Location";

class ViewLocations : public ::testing::Test {
 protected:
  qv::testing::Station s;
  ui::Headless& ui() { return s.ui(); }
  // Written when the browse returns; start() does not reset it, so ended has to be checked first.
  int32_t response = -1;
  bool ended = false;

  void add(const std::string& code, const std::string& description = "") {
    if (!QVLOCS.isOpen()) {
      ASSERT_EQ(data::openOrCreate(QVLOCS), files::kOk);
    }
    // Keeps the previous record's fields out of this one; the second clear leaves the buffer blank
    // for the test.
    QVLOCS.clear();
    LOC->LOCNO = code;
    LOC->LOCDESC = description;
    ASSERT_EQ(QVLOCS.add(), files::kOk);
    QVLOCS.clear();
  }
  void start(int32_t request = RequestNone) {
    ended = false;
    // The browse outlives this call, so request is copied into the lambda.
    s.runtime().start([this, request] {
      ProcRequest = request;
      masters::VIEWLOCATIONS();
      response = ProcResponse;
      ended = true;
    });
    ui().run();
  }
  Page page() {
    Page out;
    for (const auto& row : ui().rows("?LIST")) {
      std::string t = row.at(0);
      // Cuts trailing blanks only. For a blank cell the search gives npos, and npos + 1 wraps to
      // 0, which leaves an empty text.
      out.push_back(t.substr(0, t.find_last_not_of(' ') + 1));
    }
    return out;
  }
  std::string highlighted() {
    int r = ui().selectedRow("?LIST");
    Page p = page();
    // A selection outside the page gives an empty text instead of an index out of range.
    return r >= 1 && r <= int(p.size()) ? p[size_t(r - 1)] : "";
  }
};

TEST_F(ViewLocations, OneColumnOneOrderNoSheet) {
  // Added out of order, so the sorted page below shows the order of the key and not of entry.
  for (const char* code : {"BIN-2", "AISLE-1", "YARD", "BACK ROOM"}) add(code);
  start();
  rt::Window& w = ui().top();
  EXPECT_EQ(w.title(), "Browse Location");
  // A control number of 0 means the window has no such control.
  EXPECT_EQ(w.feq("?SHEET1"), 0);
  EXPECT_EQ(w.control("?LIST").desc.text, "48L~Location~@s12@");
  ASSERT_EQ(w.control("?LIST").format.columns.size(), 1u);
  EXPECT_EQ(w.control("?LIST").format.columns[0].header, "Location");
  EXPECT_EQ(page(), (Page{"AISLE-1", "BACK ROOM", "BIN-2", "YARD"}));
  for (auto [button, text] :
       std::vector<std::pair<const char*, const char*>>{{"?INSERT", "&Insert"},
                                                        {"?CHANGE", "&Change"},
                                                        {"?DELETE", "&Delete"},
                                                        {"?SELECT", "&SELECT"},
                                                        {"?CLOSE", "Close"}}) {
    EXPECT_EQ(ui().text(button), text) << button;
  }
  const bool formExists = rt::findProcedure("UPDATELOCATIONS") != nullptr;
  EXPECT_EQ(ui().enabled("?INSERT"), formExists);
  EXPECT_EQ(ui().enabled("?CHANGE"), formExists);

  ui().typeChar("?LIST", "b");
  EXPECT_EQ(highlighted(), "BACK ROOM");
  // No code starts with X, so the locator goes on to the next one in order, YARD.
  ui().typeChar("?LIST", "X");
  EXPECT_EQ(highlighted(), "YARD");  // beyond the last code: the last row
}

TEST_F(ViewLocations, SelectModeReturnsTheChosenLocation) {
  add("A1", "Front shelves");
  add("B1", "Back shelves");
  add("C1", "Cellar");
  // The caller's value need not be a full code or match in case: "b" opens at B1, the first code
  // from there on.
  LOC->LOCNO = "b";
  start(RequestSelect);
  EXPECT_EQ(highlighted(), "B1");
  EXPECT_EQ(ui().top().defaultButton(), ui().top().feq("?SELECT"));
  ui().press("?SELECT");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(LOC->LOCNO, "B1");
  // The description is not a column of the list, so it shows that the whole record was read on
  // selection.
  EXPECT_EQ(LOC->LOCDESC, "Back shelves");
  EXPECT_EQ(data::useCountOf(QVLOCS), 0);
}

TEST_F(ViewLocations, ClosingTheBoxAnswersCancelled) {
  add("A1");
  // Even with the caller's own location highlighted, closing the window is not a choice.
  LOC->LOCNO = "A1";
  start(RequestSelect);
  ui().close();
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
}

TEST_F(ViewLocations, AReadErrorNamesQVLOCS) {
  add("A1");
  add("B1");
  start();
  // The first page is already loaded, so the locator's read is the one that fails.
  ASSERT_TRUE(s.failReadsOf("QVLOCS", "LOC:LOCNDX"));
  ui().typeChar("?LIST", "B");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_NE(ui().message().text.find("from the QVLOCS file.  Returning to previous window."),
            std::string::npos)
      << ui().message().text;
  ui().answer(rt::BUTTON_OK);
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace qv
