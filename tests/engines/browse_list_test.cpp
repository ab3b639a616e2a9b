// The browse list engine on real data files: paging, scrolling, the thumb, locators, select
// mode, the update buttons, a refresh after another station's change, the read-error path and
// a ranged list embedded in another window.

#include <gtest/gtest.h>

#include "data/file_use.h"
#include "shell/globals.h"
#include "shell/procedure.h"
#include "tests/engines/browse_support.h"
#include "tests/support/other_station.h"

namespace qv::browse_test {
namespace {

using data::CUS;
using data::CUSTOMER;
using Page = std::vector<std::string>;
constexpr const char* kList = "?LIST";

// ---- pages and scrolling ------------------------------------------------------------------

TEST_F(BrowseTest, EmptyFileOffersOnlyInsertAndClearsTheRecordBuffer) {
  ASSERT_EQ(data::openOrCreate(CUSTOMER), files::kOk);
  CUS->COMPANY = "left over";
  start(customersConfig(), customersWindow());

  EXPECT_TRUE(page().empty());
  EXPECT_EQ(engine().CurrentRow, 0);
  EXPECT_TRUE(CUS->COMPANY.blank());
  EXPECT_TRUE(ui().enabled("?INSERT"));
  EXPECT_FALSE(ui().enabled("?CHANGE"));
  EXPECT_FALSE(ui().enabled("?DELETE"));

  // The keys that act on a record do nothing.
  ui().doubleClick(kList, 1);
  ui().key(kList, rt::KEY_DELETE);
  ui().key(kList, rt::KEY_CTRLENTER);
  EXPECT_EQ(&ui().top(), &browse());
  EXPECT_FALSE(ui().hasMessage());

  ui().rightClick(kList, 1);
  ASSERT_TRUE(ui().hasPopup());
  EXPECT_EQ(engine().PopupText, "&Insert|~&Change|~&Delete|-|~&SELECT");
  ui().choose(2);  // disabled: no choice
  EXPECT_EQ(&ui().top(), &browse());

  ui().key(kList, rt::KEY_INSERT);
  EXPECT_EQ(ui().top().title(), kCustomerFormTitle);
}

// Customers Cfrom..Cto as the list shows them (numbered as addCustomers numbers them).
Page customers(int from, int to) {
  Page out;
  for (int i = from; i <= to; ++i) out.push_back((i < 10 ? "C0" : "C") + std::to_string(i));
  return out;
}
std::string customer(int i) { return customers(i, i).front(); }

// Paging reads as many records as the list shows rows, whatever that number is: the same
// behaviour at the height of a small window, of the usual one and of a maximised one.
class PageHeights : public BrowseTest, public ::testing::WithParamInterface<int> {
 protected:
  const int R = GetParam();
  void open(int records) {
    addCustomers(records);
    start(customersConfig(), customersWindow(R));
    ASSERT_EQ(browse().visibleRows(browse().feq(kList)), R);
  }
};
INSTANTIATE_TEST_SUITE_P(Rows, PageHeights, ::testing::Values(3, 5, 12),
                         [](const ::testing::TestParamInfo<int>& p) {
                           return "Rows" + std::to_string(p.param);
                         });

TEST_P(PageHeights, FewerRecordsThanRowsShowsThemAllWithoutScrollBar) {
  open(R - 1);
  EXPECT_EQ(page(), customers(1, R - 1));
  EXPECT_EQ(highlighted(), "C01");
  EXPECT_FALSE(browse().control(kList).vscrollShown);
  EXPECT_EQ(browse().control(kList).thumb, 0);

  for (int key : {rt::KEY_DOWN, rt::KEY_DOWN, rt::KEY_DOWN, rt::KEY_PGDN, rt::KEY_CTRLEND}) {
    ui().key(kList, key);
    EXPECT_EQ(page(), customers(1, R - 1));
    EXPECT_EQ(browse().control(kList).thumb, 0) << "after key " << key;
  }
  EXPECT_EQ(highlighted(), customer(R - 1));
  EXPECT_FALSE(browse().control(kList).vscrollShown);
}

TEST_P(PageHeights, ALineScrollShiftsThePageByOneAndStopsAtTheEnd) {
  open(R + 2);
  EXPECT_TRUE(browse().control(kList).vscrollShown);
  for (int i = 1; i < R; ++i) ui().key(kList, rt::KEY_DOWN);
  EXPECT_EQ(highlighted(), customer(R));

  ui().key(kList, rt::KEY_DOWN);  // on the last row: the page shifts
  EXPECT_EQ(page(), customers(2, R + 1));
  EXPECT_EQ(ui().selectedRow(kList), R);
  EXPECT_EQ(browse().control(kList).thumb, 50);

  ui().key(kList, rt::KEY_DOWN);
  ui().key(kList, rt::KEY_DOWN);  // the last row of the last page: nothing more to read
  EXPECT_EQ(page(), customers(3, R + 2));
  EXPECT_EQ(highlighted(), customer(R + 2));
  EXPECT_EQ(browse().control(kList).thumb, 100);
  EXPECT_EQ(CUS->CUSTNUMBER, customer(R + 2));

  ui().key(kList, rt::KEY_CTRLHOME);
  EXPECT_EQ(page(), customers(1, R));
  EXPECT_EQ(highlighted(), "C01");
  ui().key(kList, rt::KEY_UP);  // the first row of the first page
  EXPECT_EQ(browse().control(kList).thumb, 0);
  EXPECT_EQ(highlighted(), "C01");
}

// A page that starts two records after the start (C03 onwards, of 2R records): page up shifts
// it by the two records there are and moves the highlight up by the rows left unscrolled, not
// above row 1; page down, with two records fewer than a page left, likewise moves the
// highlight down by the two rows, not past the last row.
TEST_P(PageHeights, PageUpAndDownNearTheEndsOfTheFile) {
  struct Case {
    int key;
    int rowBefore;
    Page pageAfter;
    int rowAfter;
  };
  const Case cases[] = {
      {rt::KEY_PGUP, R, customers(1, R), 2},
      {rt::KEY_PGUP, R - 1, customers(1, R), 1},
      {rt::KEY_PGUP, 2, customers(1, R), 1},
      {rt::KEY_PGDN, 1, customers(R + 1, 2 * R), std::min(R, 3)},
      {rt::KEY_PGDN, R, customers(R + 1, 2 * R), R},
  };
  open(2 * R);
  for (const Case& c : cases) {
    SCOPED_TRACE("key " + std::to_string(c.key) + " from row " + std::to_string(c.rowBefore));
    ui().key(kList, rt::KEY_CTRLHOME);
    for (int i = 0; i < R + 1; ++i) ui().key(kList, rt::KEY_DOWN);
    ASSERT_EQ(page(), customers(3, R + 2));
    ui().click(kList, c.rowBefore);
    ui().key(kList, c.key);
    EXPECT_EQ(page(), c.pageAfter);
    EXPECT_EQ(ui().selectedRow(kList), c.rowAfter);
  }
}

TEST_P(PageHeights, DraggingTheThumbToEitherEndShowsThatEnd) {
  open(2 * R + 2);
  ui().dragThumb(kList, 100);
  EXPECT_EQ(page(), customers(R + 3, 2 * R + 2));
  EXPECT_EQ(highlighted(), customer(2 * R + 2));
  ui().dragThumb(kList, 50);  // the middle: nothing
  EXPECT_EQ(page(), customers(R + 3, 2 * R + 2));
  ui().dragThumb(kList, 1);
  EXPECT_EQ(page(), customers(1, R));
  EXPECT_EQ(highlighted(), "C01");
}

// ---- a list that the user makes taller or shorter --------------------------------------------

struct ResizeCase {
  const char* name;
  int records;
  int first;      // the page of 5 rows before, scrolled to line by line: Cfirst..Cfirst+4
  int rowBefore;  // the row highlighted then
  int rows;       // what the list shows after
  Page after;
  std::string highlight;
  Page afterPageDown;
};

void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

class Resizing : public BrowseTest, public ::testing::WithParamInterface<ResizeCase> {};

// The page follows the list's new height at once: rows added are read from the page's own
// boundary records (after its last, then, at the end of the file, before its first), rows taken
// away go above the highlight first, so that the highlighted record stays on show; the page
// pages on correctly at its new height.
TEST_P(Resizing, TheListShowsAsManyRowsAsFitAndKeepsTheHighlightedRecord) {
  const ResizeCase& c = GetParam();
  addCustomers(c.records);
  start(customersConfig(), customersWindow(5));
  for (int i = 1; i < c.first + 4; ++i) ui().key(kList, rt::KEY_DOWN);
  ASSERT_EQ(page(), customers(c.first, c.first + 4));
  ui().click(kList, c.rowBefore);
  const std::string was = highlighted();

  ui().resizeList(kList, c.rows);
  EXPECT_EQ(page(), c.after);
  EXPECT_EQ(highlighted(), c.highlight);
  EXPECT_EQ(highlighted(), was);
  EXPECT_EQ(CUS->CUSTNUMBER, was) << "the record buffer holds the highlighted record";
  EXPECT_EQ(browse().control(kList).vscrollShown, static_cast<int>(c.after.size()) == c.rows);

  ui().key(kList, rt::KEY_PGDN);
  EXPECT_EQ(page(), c.afterPageDown);
}

INSTANTIATE_TEST_SUITE_P(
    Browse, Resizing,
    ::testing::Values(
        ResizeCase{"TallerInTheMiddle", 20, 5, 3, 8, customers(5, 12), "C07", customers(13, 20)},
        ResizeCase{"TallerAtTheEnd", 12, 8, 5, 8, customers(5, 12), "C12", customers(5, 12)},
        ResizeCase{"TallerThanTheFile", 7, 3, 2, 10, customers(1, 7), "C04", customers(1, 7)},
        ResizeCase{"ShorterBelowTheHighlight", 20, 5, 2, 3, customers(5, 7), "C06",
                   customers(8, 10)},
        ResizeCase{"ShorterAboveTheHighlight", 20, 5, 5, 3, customers(7, 9), "C09",
                   customers(10, 12)}),
    [](const ::testing::TestParamInfo<ResizeCase>& p) { return std::string(p.param.name); });

// ---- sort orders and locators ---------------------------------------------------------------

class Locators : public BrowseTest {
 protected:
  void SetUp() override {
    // By number: A10 B20 D70 E80 M50 S30 T40 X60.
    // By name: Adams Baker Jones Miller Sanders Smith Stone Young.
    for (auto [no, name] : std::vector<std::pair<const char*, const char*>>{{"A10", "Smith"},
                                                                            {"B20", "Adams"},
                                                                            {"S30", "Baker"},
                                                                            {"T40", "Stone"},
                                                                            {"M50", "Jones"},
                                                                            {"X60", "Young"},
                                                                            {"D70", "Sanders"},
                                                                            {"E80", "Miller"}}) {
      addCustomer(no, name);
    }
  }
};

TEST_F(Locators, OneTypedCharacterLocatesUnderEachTabAndNeverAccumulates) {
  struct Case {
    int tab;
    const char* ch;
    Page pageAfter;  // names
    std::string highlightAfter;
  };
  const Case cases[] = {
      // The located record heads the page; near the end the page is completed backward.
      {1, "b", {"Adams", "Sanders", "Miller", "Jones", "Baker"}, "Adams"},
      {1, "S", {"Miller", "Jones", "Baker", "Stone", "Young"}, "Baker"},
      {2, "S", {"Miller", "Sanders", "Smith", "Stone", "Young"}, "Sanders"},
      {2, "S", {"Miller", "Sanders", "Smith", "Stone", "Young"}, "Sanders"},  // not "SS"
      {2, "j", {"Jones", "Miller", "Sanders", "Smith", "Stone"}, "Jones"},
      // Beyond the last key: the last page, its last row highlighted.
      {2, "Z", {"Miller", "Sanders", "Smith", "Stone", "Young"}, "Young"},
      {1, "Z", {"Miller", "Jones", "Baker", "Stone", "Young"}, "Young"},
  };
  start(customersConfig(), customersWindow());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("tab ") + std::to_string(c.tab) + " typing " + c.ch);
    if (browse().sheetChoice(browse().feq("?SHEET1")) != c.tab) ui().chooseTab("?SHEET1", c.tab);
    ui().typeChar(kList, c.ch);
    EXPECT_EQ(page(2), c.pageAfter);
    EXPECT_EQ(highlighted(2), c.highlightAfter);
    EXPECT_EQ(CUS->COMPANY, c.highlightAfter);
  }
}

TEST_F(Locators, ChangingTheTabKeepsTheHighlightedRecord) {
  start(customersConfig(), customersWindow());
  ui().click(kList, 4);  // E80 Miller
  ASSERT_EQ(highlighted(2), "Miller");
  ui().chooseTab("?SHEET1", 2);
  EXPECT_EQ(engine().SortOrder, 2);
  EXPECT_EQ(highlighted(2), "Miller");
  EXPECT_EQ(page(2), (Page{"Miller", "Sanders", "Smith", "Stone", "Young"}));
  ui().chooseTab("?SHEET1", 1);
  EXPECT_EQ(highlighted(2), "Miller");
  EXPECT_EQ(page(), (Page{"E80", "M50", "S30", "T40", "X60"}));
}

// Items by location or vendor: a two-component key whose second component (the item number)
// the locator clears, so that the character finds the first item of that location or vendor
// whatever item number the buffer held.
TEST_F(BrowseTest, TheLocatorOfATwoComponentKeyClearsTheLaterComponent) {
  // location, vendor: A/P I200, A/R Z900, B/Q I100, B/P I300, B/R Z950, C/Q I050
  addItem("I100", "B", "Q");
  addItem("I200", "A", "P");
  addItem("I300", "B", "P");
  addItem("Z900", "A", "R");
  addItem("I050", "C", "Q");
  addItem("Z950", "B", "R");
  struct Case {
    int tab;
    bool clear;
    const char* ch;
    std::string highlightAfter;
  };
  const Case cases[] = {
      {2, true, "B", "I100"},
      {2, false, "B", "Z950"},  // without the clearing: at or after (B,
                                // Z900)
      {3, true, "Q", "I050"},
      {3, false, "Q", "Z900"},
      {1, true, "Z", "Z900"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("tab ") + std::to_string(c.tab) + " typing " + c.ch +
                 (c.clear ? "" : " without clearing"));
    engines::BrowseConfig cfg = itemsConfig();
    for (auto& o : cfg.orders) o.clearLaterComponents = c.clear;
    start(cfg, itemsWindow());
    if (c.tab != 1) ui().chooseTab("?SHEET1", c.tab);
    // Highlight item Z900: the item number in the buffer sorts after every other.
    Page numbers = page();
    auto it = std::find(numbers.begin(), numbers.end(), "Z900");
    ASSERT_NE(it, numbers.end());
    ui().click(kList, static_cast<int>(it - numbers.begin()) + 1);
    ASSERT_EQ(data::INV->NUM, "Z900");
    ui().typeChar(kList, c.ch);
    EXPECT_EQ(highlighted(), c.highlightAfter);
    ui().close();
  }
}

// ---- select mode --------------------------------------------------------------------------

TEST_F(BrowseTest, SelectModeOpensAtTheCallersValue) {
  struct Case {
    const char* value;
    Page pageAfter;
    std::string highlightAfter;
  };
  const Case cases[] = {
      {"C04", {"C04", "C05", "C06", "C07", "C08"}, "C04"},
      {"C035", {"C04", "C05", "C06", "C07", "C08"}, "C04"},
      {"c09", {"C06", "C07", "C08", "C09", "C10"}, "C09"},  // completed backward at the end
      {"D", {"C06", "C07", "C08", "C09", "C10"}, "C10"},    // beyond the last
  };
  addCustomers(10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    CUS->CUSTNUMBER = c.value;
    start(customersConfig(), customersWindow(), RequestSelect);
    EXPECT_EQ(page(), c.pageAfter);
    EXPECT_EQ(highlighted(), c.highlightAfter);
    EXPECT_TRUE(ui().visible("?SELECT"));
    EXPECT_TRUE(ui().enabled("?SELECT"));
    EXPECT_EQ(browse().defaultButton(), browse().feq("?SELECT"));
    ui().key(kList, rt::KEY_ENTER);  // Select is the default button
    EXPECT_TRUE(ended);
    EXPECT_EQ(response, ResponseCompleted);
    EXPECT_EQ(CUS->CUSTNUMBER, c.highlightAfter);
  }
}

TEST_F(BrowseTest, DoubleClickInSelectModeEndsWithTheWholeRecord) {
  addCustomer("C01", "First", "1 Elm Street");
  addCustomer("C02", "Second", "2 Oak Road");
  addCustomer("C03", "Third", "3 Ash Lane");
  CUS->CUSTNUMBER = "C01";
  start(customersConfig(), customersWindow(), RequestSelect);
  ui().doubleClick(kList, 2);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(CUS->CUSTNUMBER, "C02");
  EXPECT_EQ(CUS->ADDRESS, "2 Oak Road");  // not a column: the record was read again in full
  EXPECT_EQ(data::useCountOf(CUSTOMER), 0);
}

TEST_F(BrowseTest, MaintenanceModeHidesSelectAndCloseCancels) {
  addCustomers(3);
  start(customersConfig(), customersWindow());
  EXPECT_FALSE(ui().visible("?SELECT"));
  EXPECT_FALSE(ui().enabled("?SELECT"));
  EXPECT_EQ(data::useCountOf(CUSTOMER), 1);
  ui().rightClick(kList, 2);
  EXPECT_EQ(engine().PopupText, "&Insert|&Change|&Delete|-|~&SELECT");
  ui().choose(4);  // disabled
  EXPECT_FALSE(ended);
  ui().press("?CLOSE");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(data::useCountOf(CUSTOMER), 0);
  EXPECT_FALSE(CUSTOMER.isOpen());
}

TEST_F(BrowseTest, ThePopupOfASelectBrowseSelectsTheRowClicked) {
  addCustomers(3);
  CUS->CUSTNUMBER = "C01";
  start(customersConfig(), customersWindow(), RequestSelect);
  ui().rightClick(kList, 3);
  EXPECT_EQ(engine().PopupText, "&Insert|&Change|&Delete|-|&SELECT");
  ui().choose(4);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(CUS->CUSTNUMBER, "C03");
}

// The caller of a select browse takes the buffer as the user's choice: nothing but a Select of
// a row answers completed, not the close box after an update form, nor Select on an empty page.
TEST_F(BrowseTest, ASelectBrowseAnswersCompletedOnlyForARowSelected) {
  addCustomers(3);
  CUS->CUSTNUMBER = "C01";
  start(customersConfig(), customersWindow(), RequestSelect);
  ui().press("?INSERT");
  ui().type("?CUS:CUSTNUMBER", "C04");
  ui().type("?CUS:COMPANY", "Added while picking");
  ui().press("?OK");
  EXPECT_EQ(engine().LocalResponse, ResponseCompleted);  // the form's answer
  ui().close();
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);

  // A page without rows has nothing to choose: Select (Enter) answers cancelled too.
  ASSERT_EQ(data::useFile(CUSTOMER), 0);
  CUSTOMER.set(CUSTOMER.key("CUS:KEYCUSTNUMBER"));
  while (CUSTOMER.next() == 0) ASSERT_EQ(CUSTOMER.remove(), 0);
  data::releaseFile(CUSTOMER);
  start(customersConfig(), customersWindow(), RequestSelect);
  ASSERT_EQ(page(), Page{});
  ui().key(kList, rt::KEY_ENTER);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
}

// ---- update buttons -----------------------------------------------------------------------

TEST_F(BrowseTest, AnInsertedRecordIsHighlighted) {
  addCustomers(10);
  start(customersConfig(), customersWindow());
  ui().press("?INSERT");
  ASSERT_EQ(ui().top().title(), kCustomerFormTitle);
  EXPECT_EQ(ProcRequest, RequestNone);  // taken by the form
  ui().type("?CUS:CUSTNUMBER", "C055");
  ui().type("?CUS:COMPANY", "Newcomer");
  ui().press("?OK");
  EXPECT_EQ(&ui().top(), &browse());
  EXPECT_EQ(page(), (Page{"C055", "C06", "C07", "C08", "C09"}));
  EXPECT_EQ(highlighted(2), "Newcomer");
  EXPECT_EQ(engine().LocalRequest, RequestNone);
  EXPECT_EQ(engine().LocalResponse, ResponseCompleted);
}

TEST_F(BrowseTest, ACancelledInsertKeepsThePageAndTheHighlightedRecord) {
  addCustomers(10);
  start(customersConfig(), customersWindow());
  for (int i = 0; i < 5; ++i) ui().key(kList, rt::KEY_DOWN);  // a page that is not the top
  const Page before = page();
  ASSERT_EQ(before, (Page{"C02", "C03", "C04", "C05", "C06"}));
  ui().click(kList, 1);
  ui().press("?INSERT");
  ui().type("?CUS:CUSTNUMBER", "C999");
  ui().press("?CANCEL");
  EXPECT_EQ(page(), before);
  EXPECT_EQ(highlighted(), "C02");
  EXPECT_EQ(engine().LocalResponse, ResponseCancelled);

  // A highlight further down the page stays on its record.
  ui().click(kList, 3);
  ui().key(kList, rt::KEY_INSERT);
  ui().press("?CANCEL");
  EXPECT_EQ(highlighted(), "C04");
  EXPECT_EQ(CUS->CUSTNUMBER, "C04");
}

TEST_F(BrowseTest, ChangeOpensTheFormOnTheHighlightedRecordAndShowsItsNewPlace) {
  addCustomers(8);
  start(customersConfig(), customersWindow());
  ui().click(kList, 2);
  ui().key(kList, rt::KEY_CTRLENTER);
  ASSERT_EQ(ui().top().title(), kCustomerFormTitle);
  EXPECT_EQ(ui().text("?CUS:CUSTNUMBER"), "C02");
  ui().type("?CUS:CUSTNUMBER", "C075");
  ui().press("?OK");
  EXPECT_EQ(page(), (Page{"C05", "C06", "C07", "C075", "C08"}));
  EXPECT_EQ(highlighted(), "C075");
}

TEST_F(BrowseTest, DeleteRemovesTheRowOnlyWhenConfirmed) {
  addCustomers(8);
  start(customersConfig(), customersWindow());
  ui().click(kList, 3);
  ui().key(kList, rt::KEY_DELETE);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Confirm Delete");
  ui().answer(rt::BUTTON_CANCEL);
  EXPECT_EQ(page(), (Page{"C01", "C02", "C03", "C04", "C05"}));
  EXPECT_EQ(highlighted(), "C03");

  ui().press("?DELETE");
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(page(), (Page{"C01", "C02", "C04", "C05", "C06"}));
  EXPECT_EQ(highlighted(), "C04");
  EXPECT_EQ(CUSTOMER.records(), 7);
}

TEST_F(BrowseTest, WithoutItsUpdateFormNoMaintenanceIsOffered) {
  addCustomers(3);
  start(customersConfig("NO_SUCH_FORM"), customersWindow());
  EXPECT_FALSE(engine().canUpdate());
  for (const char* b : {"?INSERT", "?CHANGE", "?DELETE"}) EXPECT_FALSE(ui().enabled(b)) << b;
  ui().rightClick(kList, 1);
  EXPECT_EQ(engine().PopupText, "~&Insert|~&Change|~&Delete|-|~&SELECT");
  ui().choose(1);
  for (int key : {rt::KEY_INSERT, rt::KEY_DELETE, rt::KEY_CTRLENTER}) ui().key(kList, key);
  ui().doubleClick(kList, 2);
  EXPECT_EQ(&ui().top(), &browse());
  EXPECT_FALSE(ui().hasMessage());
  ui().key(kList, rt::KEY_DOWN);  // paging still works, and the buttons stay disabled
  EXPECT_FALSE(ui().enabled("?CHANGE"));
}

// ---- other stations and read errors -------------------------------------------------------

int renumberC03(const std::filesystem::path& dir) {
  if (!data::connectDataDirectory(dir).ok() || CUSTOMER.open() != files::kOk) return 1;
  CUS->CUSTNUMBER = "C03";
  if (CUSTOMER.get(CUSTOMER.key("CUS:KEYCUSTNUMBER")) != files::kOk) return 2;
  CUS->CUSTNUMBER = "C08X";
  if (CUSTOMER.change() != files::kOk) return 3;
  CUSTOMER.close();
  data::disconnectDataDirectory();
  return 0;
}
QV_STATION_SCENARIO("browse-renumber-c03", renumberC03);

TEST_F(BrowseTest, RegainingFocusShowsARecordRenumberedByAnotherStationAtItsNewPlace) {
  addCustomers(10);
  start(customersConfig(), customersWindow());
  ui().click(kList, 3);
  ASSERT_EQ(highlighted(), "C03");

  qv::testing::OtherStation other("browse-renumber-c03", s.dir());
  ASSERT_EQ(other.finish(), 0);
  EXPECT_EQ(page(), (Page{"C01", "C02", "C03", "C04", "C05"}));  // as last filled

  // The user works in another window for a moment and comes back.
  s.runtime().start([] {
    rt::WindowDesc d;
    d.title = "Elsewhere";
    rt::Window w(d);
    while (w.accept()) {
    }
  });
  ui().run();
  ASSERT_EQ(ui().top().title(), "Elsewhere");
  ui().activate(browse());
  EXPECT_EQ(page(), (Page{"C07", "C08", "C08X", "C09", "C10"}));
  EXPECT_EQ(highlighted(), "C08X");
  EXPECT_EQ(highlighted(2), "Name 03");
}

// What another station does to the customers C01..C10 meanwhile.
int deleteCustomer(const std::filesystem::path& dir, const char* number) {
  if (!data::connectDataDirectory(dir).ok() || CUSTOMER.open() != files::kOk) return 1;
  CUS->CUSTNUMBER = number;
  if (CUSTOMER.get(CUSTOMER.key("CUS:KEYCUSTNUMBER")) != files::kOk) return 2;
  if (CUSTOMER.remove() != files::kOk) return 3;
  CUSTOMER.close();
  data::disconnectDataDirectory();
  return 0;
}
int deleteC03(const std::filesystem::path& dir) { return deleteCustomer(dir, "C03"); }
int deleteC05(const std::filesystem::path& dir) { return deleteCustomer(dir, "C05"); }
int renameC02(const std::filesystem::path& dir) {
  if (!data::connectDataDirectory(dir).ok() || CUSTOMER.open() != files::kOk) return 1;
  CUS->CUSTNUMBER = "C02";
  if (CUSTOMER.get(CUSTOMER.key("CUS:KEYCUSTNUMBER")) != files::kOk) return 2;
  CUS->COMPANY = "Renamed elsewhere";
  if (CUSTOMER.change() != files::kOk) return 3;
  CUSTOMER.close();
  data::disconnectDataDirectory();
  return 0;
}
QV_STATION_SCENARIO("browse-delete-c03", deleteC03);
QV_STATION_SCENARIO("browse-delete-c05", deleteC05);
QV_STATION_SCENARIO("browse-rename-c02", renameC02);

TEST_F(BrowseTest, ALineScrollPastARecordDeletedElsewhereContinuesFromItsNeighbour) {
  addCustomers(10);
  start(customersConfig(), customersWindow());
  for (int i = 0; i < 4; ++i) ui().key(kList, rt::KEY_DOWN);
  ASSERT_EQ(highlighted(), "C05");
  {
    qv::testing::OtherStation other("browse-delete-c05", s.dir());
    ASSERT_EQ(other.finish(), 0);
  }
  ui().key(kList, rt::KEY_DOWN);  // the page's last record is gone: C06 comes next, not C07
  EXPECT_EQ(page(), (Page{"C02", "C03", "C04", "C05", "C06"}));
  ui().key(kList, rt::KEY_DOWN);
  EXPECT_EQ(page(), (Page{"C03", "C04", "C05", "C06", "C07"}));
}

TEST_F(BrowseTest, WhenTheHighlightedRecordHasGoneTheRebuiltPageHighlightsItsLastRow) {
  addCustomers(10);
  start(customersConfig(), customersWindow());
  ui().click(kList, 3);
  {
    qv::testing::OtherStation other("browse-delete-c03", s.dir());
    ASSERT_EQ(other.finish(), 0);
  }
  // The re-read finds nothing: confirming deletes no other record in its place.
  ui().press("?DELETE");
  ASSERT_TRUE(ui().hasMessage());
  ui().answer(rt::BUTTON_OK);
  EXPECT_EQ(CUSTOMER.records(), 9);
  EXPECT_EQ(page(), (Page{"C01", "C02", "C04", "C05", "C06"}));
  EXPECT_EQ(highlighted(), "C06");
}

// Choosing a row whose record another station deleted hands nothing back: the page is rebuilt
// without it and the user chooses again, this time a record on file.
TEST_F(BrowseTest, ARowWhoseRecordWasDeletedElsewhereCannotBeChosen) {
  addCustomers(5);
  CUSTOMER.clear();
  CUS->CUSTNUMBER = "C01";
  start(customersConfig(), customersWindow(), RequestSelect);
  ui().click(kList, 3);
  ASSERT_EQ(highlighted(), "C03");
  {
    qv::testing::OtherStation other("browse-delete-c03", s.dir());
    ASSERT_EQ(other.finish(), 0);
  }
  ui().press("?SELECT");
  EXPECT_FALSE(ended);
  EXPECT_EQ(page(), (Page{"C01", "C02", "C04", "C05"}));
  const std::string next = highlighted();
  ui().press("?SELECT");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(CUS->CUSTNUMBER.str(), next);
}

TEST_F(BrowseTest, TheRecordHandedToTheFormIsWatchedForOtherStationsChanges) {
  addCustomers(4);
  start(customersConfig(), customersWindow());
  ui().click(kList, 2);
  ui().press("?CHANGE");
  ASSERT_EQ(ui().top().title(), kCustomerFormTitle);
  {
    qv::testing::OtherStation other("browse-rename-c02", s.dir());
    ASSERT_EQ(other.finish(), 0);
  }
  ui().type("?CUS:COMPANY", "Mine");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().text, "This record was changed by another station.");
}

TEST_F(BrowseTest, AReadErrorShowsMessage35OnceAndClosesTheBrowse) {
  addCustomers(6);
  engines::BrowseConfig config = customersConfig();
  config.quickScan = true;  // the closing bracket must not hide the read's error
  start(config, customersWindow());
  ui().key(kList, rt::KEY_PGDN);
  EXPECT_FALSE(CUSTOMER.quickScan());
  ASSERT_TRUE(s.failReadsOf("CUSTOMER", "CUS:KEYCUSTNUMBER"));
  ui().key(kList, rt::KEY_CTRLEND);  // a page of reads, bracketed by QUICKSCAN
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Record Retrieval Error");
  EXPECT_NE(ui().message().text.find("attempting to access a record from the Customer file.  "
                                     "Returning to previous window."),
            std::string::npos)
      << ui().message().text;
  EXPECT_EQ(ui().message().text.find("(0)"), std::string::npos) << ui().message().text;
  ui().answer(rt::BUTTON_OK);
  EXPECT_FALSE(ui().hasMessage());
  EXPECT_TRUE(ended);
  EXPECT_EQ(ui().find("Test Customers"), nullptr);
  EXPECT_EQ(response, ResponseCancelled);
}

// ---- a ranged list in another procedure's window --------------------------------------------

engines::BrowseConfig phonesConfig() {
  engines::BrowseConfig c;
  c.file = &data::PHONES;
  c.fileDescription = "Phones";
  c.columns = {"PHO:CUSTNUMBER", "PHO:PHONE"};
  c.orders = {{"PHO:KEYCUSTNUMBER", "", "PHO:CUSTNUMBER"}};
  c.range = engines::BrowseRange{qv::cellOf(CUS->CUSTNUMBER), "PHO:CUSTNUMBER",
                                 "BRW4::Sort1:Reset:CUS:CustNumber",
                                 "UPPER(PHO:CustNumber) = UPPER(BRW4::Sort1:Reset:CUS:CustNumber)"};
  c.updateProcedure = kPhoneForm;
  c.selectAndClose = c.thumb = c.thumbDrag = false;
  return c;
}

// The owner as a form would be: its own request state, its RefreshWindow around the list's
// SelectSort, the list's events handed to TakeEvent.
void PhoneOwner() {
  ProcedureFrame self;
  int32_t ForceRefresh = 0;
  data::useFiles({&data::CUSTOMER, &data::PHONES});
  self.atExit([] { data::releaseFiles({&data::CUSTOMER, &data::PHONES}); });
  engines::BrowseList phones(
      phonesConfig(), {self.LocalRequest, self.EntryRequest, self.LocalResponse, ForceRefresh});
  rt::WindowDesc d;
  d.title = "Test Owner";
  rt::ControlDesc number;
  number.kind = rt::ControlKind::Entry;
  number.name = "?CUS:CUSTNUMBER";
  number.use = qv::cellOf(CUS->CUSTNUMBER);
  number.picture = "s7";
  number.at = {4, 4, 40, 12};
  rt::ControlDesc list;
  list.kind = rt::ControlKind::List;
  list.name = "?LIST";
  list.text = "32L|M~Cust-No~@s7@40L|M~Phone~@P###-####P@";
  list.imm = true;
  list.at = {4, 20, 100, 10 + 10 * kRows};
  d.controls = {number, list};
  for (const char* b : {"?INSERT", "?CHANGE", "?DELETE"}) {
    rt::ControlDesc button;
    button.kind = rt::ControlKind::Button;
    button.name = b;
    button.text = b;
    d.controls.push_back(button);
  }
  rt::Window w(d);
  phones.attach(w);
  auto refresh = [&] {
    if (w.validating()) return;
    phones.SelectSort();
    w.display();
    ForceRefresh = 0;
  };
  phones.host = refresh;
  while (w.accept()) {
    if (phones.TakeEvent()) continue;
    if (w.event() == rt::EVENT_OPENWINDOW) refresh();
    if (w.event() == rt::EVENT_GAINFOCUS) {
      ForceRefresh = 1;
      refresh();
    }
    if (w.event() == rt::EVENT_ACCEPTED && w.field() == w.feq("?CUS:CUSTNUMBER")) refresh();
  }
}

TEST_F(BrowseTest, ARangedListShowsTheParentsRecordsAndInsertsUnderTheRange) {
  addPhone("C01", 5550101);
  addPhone("C02", 5550201);
  addPhone("C02", 5550202);
  addPhone("C03", 5550301);
  CUS->CUSTNUMBER = "C02";
  title_ = "Test Owner";
  s.runtime().start(PhoneOwner);
  ui().run();
  EXPECT_EQ(page(2), (Page{"555-0201", "555-0202"}));
  EXPECT_EQ(engine().RangeValue.text(), "C02");

  ui().type("?CUS:CUSTNUMBER", "c01");  // another letter case is another range value
  ui().focus(kList);
  EXPECT_EQ(engine().RangeValue.text(), "c01");
  EXPECT_EQ(page(2), (Page{"555-0101"}));

  ui().press("?INSERT");
  ASSERT_EQ(ui().top().title(), kPhoneFormTitle);
  EXPECT_EQ(g_phoneOwnerAtEntry, "c01");  // the new record carries the range value
  ui().type("?PHO:PHONE", "5550102");
  ui().press("?OK");
  EXPECT_EQ(page(2), (Page{"555-0101", "555-0102"}));
  // The key holds only the customer number: locating the new record finds the customer's first.
  EXPECT_EQ(highlighted(2), "555-0101");
  EXPECT_EQ(browse().control(kList).thumb, 0);           // a list in a form has no thumb handling
  EXPECT_EQ(engine().LocalResponse, ResponseCompleted);  // the owner's, shared
}

// When the parent moves to another customer, the page is rebuilt around its old first row under
// the new range: a higher number shows the new customer's first numbers, a lower one finds
// nothing ahead and shows its last numbers; from an empty page the first ones. The old highlight
// is not among the new rows, so the last row is highlighted, except on a page built afresh.
TEST_F(BrowseTest, MovingTheParentRebuildsTheRangedPageAroundItsOldFirstRow) {
  struct Case {
    const char* from;
    Page pageAfter;
    std::string highlightAfter;
  };
  const Case cases[] = {
      {"C01", {"555-0201", "555-0202", "555-0203", "555-0204", "555-0205"}, "555-0205"},
      {"C03", {"555-0203", "555-0204", "555-0205", "555-0206", "555-0207"}, "555-0207"},
      {"C00", {"555-0201", "555-0202", "555-0203", "555-0204", "555-0205"}, "555-0201"},
  };
  addPhone("C01", 5550101);
  for (int i = 1; i <= 7; ++i) addPhone("C02", 5550200 + i);
  addPhone("C03", 5550301);
  title_ = "Test Owner";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    CUS->CUSTNUMBER = c.from;
    s.runtime().start(PhoneOwner);
    ui().run();
    ui().type("?CUS:CUSTNUMBER", "C02");
    ui().focus(kList);
    EXPECT_EQ(page(2), c.pageAfter);
    EXPECT_EQ(highlighted(2), c.highlightAfter);
    ui().close();
  }
}

}  // namespace
}  // namespace qv::browse_test
