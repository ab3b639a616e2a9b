// Items: the browse in its three orders, the item form with its lookups on entering the location
// and supplier fields, the last unit cost taken from the total cost, and what the files' rules
// allow a changed item number and a delete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/dictionary.h"
#include "masters/masters.h"
#include "platform/runtime/events.h"
#include "shell/globals.h"
#include "tests/support/masters_support.h"

using namespace qv;
using namespace qv::masters_test;
using data::DTS;
using data::DTSALES;
using data::INV;
using data::QVINV;
using data::QVLOCS;
using data::QVVENDOR;
using masters::UPDATEINVENTORY;
using masters::VIEWINVENTORY;

namespace {

constexpr const char* kBrowse = "Browse Inventory";
constexpr const char* kForm = "Update Inventory";

class Inventory : public MastersTest {
 protected:
  void SetUp() override { use({&QVINV, &QVLOCS, &QVVENDOR, &DTSALES}); }
  void item(const char* number, const char* location, const char* vendor,
            const char* description = "") {
    put(QVINV, {{"INV:NUM", number},
                {"INV:LOC", location},
                {"INV:VNDNO", vendor},
                {"INV:DESC", description}});
  }
  void location(const char* code) { put(QVLOCS, {{"LOC:LOCNO", code}}); }
  void supplier(const char* number) { put(QVVENDOR, {{"VEN:VNUM", number}}); }
  void insert() {
    QVINV.clear();
    call(UPDATEINVENTORY, RequestInsert);
    ASSERT_EQ(ui().top().title(), kForm);
  }
  void change(const char* number) {
    readWatched(QVINV, "INV:INVNDX", {{"INV:NUM", number}});
    call(UPDATEINVENTORY, RequestChange);
    ASSERT_EQ(ui().top().title(), kForm);
  }
  Rows items() { return onFile(QVINV, "INV:INVNDX", {"INV:NUM", "INV:LOC", "INV:VNDNO"}); }
};

// ---- the browse ----

TEST_F(Inventory, TheBrowseShowsSevenColumnsThroughTheirPicturesUnderThreeTabs) {
  put(QVINV, {{"INV:NUM", "W-100"},
              {"INV:DESC", "Widget, brass"},
              {"INV:UNIT", "EA"},
              {"INV:PRICE", "12.5"},
              {"INV:ONHAND", "-3.256"},
              {"INV:LOC", "A1"},
              {"INV:VNDNO", "S1"},
              {"INV:TOTCOS", "99"}});
  start(VIEWINVENTORY);
  rt::Window& w = ui().top();
  EXPECT_EQ(w.title(), kBrowse);
  EXPECT_EQ(w.control("?LIST").desc.text,
            "60L|~NUMBER~@s15@100L|~DESC~@s25@16L|~UNIT~@s4@48L|~PRICE~@n-12.3@"
            "44L|~On Hand~@n-11.2@48L|~LOC~@s12@28L|~Vendor#~@s7@");
  std::vector<std::string> headers;
  for (const auto& c : w.control("?LIST").format.columns) headers.push_back(c.header);
  EXPECT_EQ(headers, (std::vector<std::string>{"NUMBER", "DESC", "UNIT", "PRICE", "On Hand", "LOC",
                                               "Vendor#"}));
  EXPECT_EQ(ui().rows("?LIST"),
            (std::vector<std::vector<std::string>>{
                {"W-100", "Widget, brass", "EA", "      12.500", "      -3.26", "A1", "S1"}}));
  std::vector<std::string> tabs;
  for (const char* t : {"?TAB1", "?TAB2", "?TAB3"}) {
    EXPECT_EQ(w.control(t).parentFeq, w.feq("?SHEET1"));
    tabs.push_back(ui().text(t));
  }
  EXPECT_EQ(tabs, (std::vector<std::string>{"By Number", "By Location", "By Vendor No"}));
  for (auto [button, text] : {std::pair{"?INSERT", "&Insert"}, std::pair{"?CHANGE", "&Change"},
                              std::pair{"?DELETE", "&Delete"}, std::pair{"?SELECT", "&SELECT"},
                              std::pair{"?CLOSE", "Close"}}) {
    EXPECT_EQ(ui().text(button), text);
  }
  EXPECT_FALSE(ui().visible("?SELECT"));
}

TEST_F(Inventory, EachTabListsInItsOrderAndATypedLetterFindsTheFirstAtOrAfterIt) {
  item("I1", "C3", "S2");
  item("I2", "B1", "A9");
  item("I3", "A5", "C1");
  item("I4", "B1", "B7");
  item("I0", "D0", "B7");
  start(VIEWINVENTORY);
  struct Case {
    int tab;
    Rows order;         // item numbers in the tab's order
    const char* typed;  // then this letter
    const char* found;  // highlights this item
  };
  const Case cases[] = {
      {1, {"I0", "I1", "I2", "I3", "I4"}, "i", "I0"},
      {2, {"I3", "I2", "I4", "I1", "I0"}, "B", "I2"},  // the first item at location B1
      {3, {"I2", "I0", "I4", "I3", "I1"}, "b", "I0"},  // the first item of supplier B7
      {3, {"I2", "I0", "I4", "I3", "I1"}, "Z", "I1"},  // beyond the last: the last row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tab) + c.typed);
    if (ui().top().sheetChoice(ui().top().feq("?SHEET1")) != c.tab)
      ui().chooseTab("?SHEET1", c.tab);
    EXPECT_EQ(page(1), c.order);
    ui().typeChar("?LIST", c.typed);
    EXPECT_EQ(highlighted(1), c.found);
  }
  // The highlighted item keeps the highlight when the order changes.
  ui().chooseTab("?SHEET1", 1);
  EXPECT_EQ(highlighted(1), "I1");
}

// The locator of the second and third orders starts from the first item of what was typed,
// not from the highlighted item's number.
TEST_F(Inventory, ALetterUnderLocationOrVendorFindsTheFirstItemWhateverWasHighlighted) {
  item("I1", "B", "B");
  item("I5", "B", "B");
  item("I3", "C", "C");
  start(VIEWINVENTORY);
  for (int tab : {2, 3}) {
    SCOPED_TRACE(tab);
    if (ui().top().sheetChoice(ui().top().feq("?SHEET1")) != 1) ui().chooseTab("?SHEET1", 1);
    ui().key("?LIST", rt::KEY_CTRLEND);
    ASSERT_EQ(highlighted(1), "I5");
    ui().chooseTab("?SHEET1", tab);
    EXPECT_EQ(highlighted(1), "I5");
    ui().typeChar("?LIST", "B");
    EXPECT_EQ(highlighted(1), "I1");
  }
}

TEST_F(Inventory, PickingAnItemReturnsItsWholeRecord) {
  item("I1", "A1", "S1", "First");
  item("I2", "A1", "S1", "Second");
  QVINV.clear();
  INV->NUM = "I2";
  call(VIEWINVENTORY, RequestSelect);
  EXPECT_EQ(highlighted(1), "I2");
  ui().press("?SELECT");
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(INV->DESC, "Second");
}

TEST_F(Inventory, AReadErrorInTheBrowseNamesTheFileQvinv) {
  for (int i = 10; i < 30; ++i) item(("I" + std::to_string(i)).c_str(), "", "");
  start(VIEWINVENTORY);
  ASSERT_TRUE(s.failReadsOf("QVINV", "INV:INVNDX"));
  ui().key("?LIST", rt::KEY_CTRLEND);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_NE(ui().message().text.find("access a record from the QVINV file."), std::string::npos);
  ui().answer(rt::BUTTON_OK);
  EXPECT_TRUE(ended);
}

// ---- the form ----

TEST_F(Inventory, TheFormShowsItsFieldsInOrderWithTheirPicturesAndLabels) {
  insert();
  rt::Window& w = ui().top();
  EXPECT_EQ(w.desc().name, "UPDATEINVENTORY$FORMWINDOW");
  struct Expected {
    const char* name;
    const char* picture;
    const char* label;
  };
  const Expected expected[] = {
      {"?INV:NUM", "s15", "NUMBER:"},
      {"?INV:DESC", "s25", "DESC:"},
      {"?INV:UNIT", "s4", "UNIT:"},
      {"?INV:PRICE", "n-12.3", "PRICE:"},
      {"?INV:LOC", "s12", "LOC:"},
      {"?INV:ONHAND", "n-11.2", "Qty On Hand"},
      {"?INV:TOTCOS", "n-12.2", "Total Cost:"},
      {"?INV:MIN", "n10.2", "Minimum:"},
      {"?INV:VNDNO", "s7", "Vendor No."},
      {"?INV:ONORD", "n10.2", "On Order:"},
      {"?INV:PDQPUR", "n-11.2", "PD Qty Purch"},
      {"?INV:PDPUR", "n-11.2", "PD Purch Amt"},
      {"?INV:PDQSAL", "n-11.2", "PD Qty Sales"},
      {"?INV:PDSAL", "n-11.2", "PD Sales Amt"},
      {"?INV:PDCOST", "n-11.2", "PD Costs"},
      {"?INV:YRQPUR", "n-12.2", "YR Qty Purch"},
      {"?INV:YRPUR", "n-12.2", "YR Purch Amt"},
      {"?INV:YRQSAL", "n-12.2", "YR Qty Sales"},
      {"?INV:YRSAL", "n-12.2", "YR Sales Amt"},
      {"?INV:YRCOST", "n-11.2", "YR Costs"},
      {"?INV:LASCOS", "n-10.2", "Last Unit Cost:"},
  };
  std::vector<std::string> order, wanted;
  for (const rt::Control& c : w.controls()) {
    if (c.desc.kind != rt::ControlKind::Prompt) order.push_back(c.desc.name);
  }
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    wanted.push_back(e.name);
    const rt::Control& c = w.control(e.name);
    EXPECT_EQ(c.desc.kind, rt::ControlKind::Entry);
    EXPECT_EQ(c.desc.picture, e.picture);
    EXPECT_EQ(w.control(c.feq - 1).text, e.label);
  }
  for (const char* b : {"?OK", "?CANCEL", "?ACTIONMESSAGE"}) wanted.push_back(b);
  EXPECT_EQ(order, wanted);
  // The heading over posting's fields sits between the supplier's and posting's fields.
  const int heading = w.feq("?STRING2");
  EXPECT_EQ(ui().text("?STRING2"), "FOLLOWING MAINTAINED BY PROGRAM");
  EXPECT_GT(heading, w.feq("?INV:ONORD"));
  EXPECT_LT(heading, w.feq("?INV:PDQPUR"));
  EXPECT_EQ(ui().text("?ACTIONMESSAGE"), "Record will be Added");
}

// Entering the location or supplier field with a value that names no record offers the browse in
// select mode: a pick fills the field, Close leaves it as it was; an existing value opens none.
TEST_F(Inventory, EnteringTheLocationOrSupplierFieldOffersItsBrowseWhenTheValueNamesNoRecord) {
  location("A1");
  location("B2");
  supplier("S1");
  supplier("S2");
  struct Case {
    const char* field;
    const char* value;       // in the field when it is entered
    const char* browse;      // opened, or nullptr
    bool pick;               // picks the second row (else Close)
    const char* afterwards;  // the field then
  };
  const Case cases[] = {
      {"?INV:LOC", "", "Browse Location", true, "B2"},
      {"?INV:LOC", "", "Browse Location", false, ""},
      {"?INV:LOC", "ZZ", "Browse Location", false, "ZZ"},
      {"?INV:LOC", "b2", nullptr, false, "b2"},
      {"?INV:VNDNO", "", "Browse Suppliers", true, "S2"},
      {"?INV:VNDNO", "S0", "Browse Suppliers", false, "S0"},
      {"?INV:VNDNO", "S1", nullptr, false, "S1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.value);
    QVINV.clear();
    QVINV.field(std::string(c.field).substr(1))->cell.setText(c.value);
    call(UPDATEINVENTORY, RequestInsert);
    ASSERT_EQ(ui().top().title(), kForm);
    ui().focus(c.field);
    if (c.browse) {
      ASSERT_EQ(ui().top().title(), c.browse);
      EXPECT_TRUE(ui().visible("?SELECT"));
      if (c.pick) {
        ui().doubleClick("?LIST", 2);
      } else {
        ui().press("?CLOSE");
      }
    }
    ASSERT_EQ(ui().top().title(), kForm);
    EXPECT_EQ(ui().text(c.field), c.afterwards);
    EXPECT_EQ(ui().focusName(), c.field);
    EXPECT_FALSE(ui().hasMessage());
    ui().press("?CANCEL");
    if (ui().hasMessage()) ui().answer(rt::BUTTON_NO);
    ASSERT_TRUE(ended);
  }
}

TEST_F(Inventory, APickedLocationIsStoredAndTheCloseBoxAsksBeforeDroppingIt) {
  location("A1");
  insert();
  ui().type("?INV:NUM", "I1");
  ui().focus("?INV:LOC");
  ASSERT_EQ(ui().top().title(), "Browse Location");
  ui().press("?SELECT");
  ASSERT_EQ(ui().top().title(), kForm);
  ui().close();
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Update Cancelled");
  ui().answer(rt::BUTTON_YES);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCompleted);
  EXPECT_EQ(items(), (Rows{"I1|A1|"}));
}

// The last unit cost follows the total cost only for an item that has none yet and stock on hand.
TEST_F(Inventory, TheTotalCostGivesTheLastUnitCostOfAnItemThatHasNone) {
  struct Case {
    const char* onHand;
    const char* lastCost;
    const char* total;
    const char* shown;  // the last unit cost afterwards
  };
  const Case cases[] = {
      {"20", "0", "50", "      2.50"},     {"0.01", "0", "50", "      0.00"},
      {"0", "0", "50", "      0.00"},      {"-5", "0", "50", "      0.00"},
      {"20", "0.01", "50", "      0.01"},  {"20", "3", "50", "      3.00"},
      {"20", "0.004", "50", "      2.50"}, {"0.02", "0", "50", "   2500.00"},
      {"3", "0", "10", "      3.33"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.onHand) + " " + c.lastCost + " " + c.total);
    QVINV.clear();
    INV->NUM = "I1";
    INV->ONHAND = std::stod(c.onHand);
    INV->LASCOS = std::stod(c.lastCost);
    call(UPDATEINVENTORY, RequestInsert);
    ui().type("?INV:TOTCOS", c.total);
    ui().tab();
    EXPECT_EQ(ui().text("?INV:LASCOS"), c.shown);
    ui().press("?CANCEL");
    if (ui().hasMessage()) ui().answer(rt::BUTTON_NO);
    ASSERT_TRUE(ended);
  }
  // Stored unrounded: the division is the item's own.
  QVINV.clear();
  INV->NUM = "I1";
  INV->ONHAND = 3;
  call(UPDATEINVENTORY, RequestInsert);
  ui().type("?INV:TOTCOS", "10");
  ui().press("?OK");
  ASSERT_TRUE(ended);
  INV->NUM = "I1";
  ASSERT_EQ(QVINV.get(QVINV.key("INV:INVNDX")), 0);
  EXPECT_DOUBLE_EQ(INV->LASCOS, 10.0 / 3.0);
}

// Yes to the close box's question saves what OK would, also a value typed into the field not
// yet left, which a handler earlier in the form redisplaying the window must not overwrite.
TEST_F(Inventory, ALastCostTypedBeforeTheCloseBoxIsTheOneSaved) {
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box, Yes" : "OK");
    QVINV.clear();
    call(UPDATEINVENTORY, RequestInsert);
    ui().type("?INV:NUM", closeBox ? "I2" : "I1");
    ui().type("?INV:TOTCOS", "50");  // nothing on hand yet: no last cost from it
    ui().type("?INV:ONHAND", "20");
    ui().type("?INV:LASCOS", "4");
    save(closeBox);
    ASSERT_TRUE(ended);
    EXPECT_EQ(response, ResponseCompleted);
    QVINV.clear();
    INV->NUM = closeBox ? "I2" : "I1";
    ASSERT_EQ(QVINV.get(QVINV.key("INV:INVNDX")), 0);
    EXPECT_DOUBLE_EQ(INV->LASCOS, 4.0);
  }
}

TEST_F(Inventory, AnExistingNumberIsRefusedAndTheFormStaysOpen) {
  item("I1", "A1", "S1");
  insert();
  ui().type("?INV:NUM", "i1");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().text,
            "Adding this record creates a duplicate entry for the key:INV:INVNDX");
  ui().answer(rt::BUTTON_OK);
  EXPECT_FALSE(ended);
  EXPECT_EQ(ui().top().title(), kForm);
  EXPECT_EQ(ui().focusName(), "?INV:NUM");
  EXPECT_EQ(items(), (Rows{"I1|A1|S1"}));
}

// An invoice line names the item: its number may not change, nor may it be deleted.
TEST_F(Inventory, AnItemThatAnInvoiceLineNamesKeepsItsNumberAndStays) {
  location("A1");
  supplier("S1");
  item("I1", "A1", "S1");
  put(DTSALES, {{"DTS:NUM", "I1"}, {"DTS:INVOICENUMBER", "5"}});
  change("I1");
  ui().type("?INV:NUM", "I9");
  ui().press("?OK");
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_EQ(ui().message().caption, "Referential Integrity Update Error");
  EXPECT_NE(ui().message().text.find("referenced from the file DTSales."), std::string::npos);
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ui().hasMessage());  // try again?
  ui().answer(rt::BUTTON_CANCEL);
  EXPECT_EQ(ui().text("?INV:NUM"), "I1");
  ui().press("?CANCEL");
  ASSERT_TRUE(ended);

  readWatched(QVINV, "INV:INVNDX", {{"INV:NUM", "I1"}});
  call(UPDATEINVENTORY, RequestDelete);
  ui().answer(rt::BUTTON_OK);
  ASSERT_TRUE(ui().hasMessage());
  EXPECT_NE(ui().message().text.find("referenced from the file DTSales."), std::string::npos);
  ui().answer(rt::BUTTON_OK);
  ui().answer(rt::BUTTON_NO);
  ASSERT_TRUE(ended);
  EXPECT_EQ(response, ResponseCancelled);
  EXPECT_EQ(items(), (Rows{"I1|A1|S1"}));
}

}  // namespace
