// List controls: format strings, keys and mouse as the events a paged list reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/list_format.h"
#include "platform/runtime/queue.h"
#include "platform/runtime/window.h"
#include "platform/ui_headless/headless.h"

using namespace qv;
using namespace qv::rt;

TEST(ListFormat, ParsesEveryPartOfAColumn) {
  ListFormat f;
  std::string why;
  // The adjacent literals join into one string of six columns. In "28L|~Cust-No~@s7@" the parser
  // finds width 28, alignment L, a right border, the header between tildes and the picture between
  // @ signs.
  ASSERT_TRUE(ListFormat::parse(
      "28L|~Cust-No~@s7@44R|~Pd Sales~@n-11.2@35R|~Invoice No~L@n_8@20L~Area~@P(###)P@"
      "160C|M~Name~L@s40@44L|~Total Sales~@n-11.2@/",
      f, &why))
      << why;
  // Fatal on failure, because the checks below index up to columns[5].
  ASSERT_EQ(f.columns.size(), 6u);
  EXPECT_EQ(f.columns[0].width, 28);
  EXPECT_EQ(f.columns[0].align, 'L');
  EXPECT_TRUE(f.columns[0].rightBorder);
  EXPECT_EQ(f.columns[0].header, "Cust-No");
  EXPECT_EQ(f.columns[0].picture, "s7");
  EXPECT_EQ(f.columns[1].align, 'R');
  EXPECT_EQ(f.columns[1].picture, "n-11.2");
  // The letter after the closing tilde in "~Invoice No~L" aligns the header alone; the R after 35
  // is the column's own alignment.
  EXPECT_EQ(f.columns[2].headerAlign, 'L');
  // "20L~Area~" has no bar after the L, hence no border.
  EXPECT_FALSE(f.columns[3].rightBorder);
  EXPECT_EQ(f.columns[3].picture, "P(###)P");
  // The M after the bar in "160C|M" makes the column resizable, and the "/" that ends the string
  // sets lastLine on the sixth column.
  EXPECT_TRUE(f.columns[4].resizable);
  EXPECT_EQ(f.columns[4].align, 'C');
  EXPECT_TRUE(f.columns[5].lastLine);
}

TEST(ListFormat, RefusesMalformedFormatsWithWhere) {
  // In order: an empty string, no width, a header without its closing tilde, a picture without its
  // opening @, one without its closing @, and an empty picture. The result and the reason are
  // fresh for each, so an earlier message cannot pass for a new one.
  for (const char* bad : {"", "L~x~@s7@", "28L~x@s7@", "28L~x~s7", "28L~x~@s7", "28L~x~@@"}) {
    ListFormat f;
    std::string why;
    EXPECT_FALSE(ListFormat::parse(bad, f, &why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
}

TEST(Queue, OneBasedPositions) {
  Queue<int> q;
  int v = 0;
  EXPECT_FALSE(q.get(1, v));
  q.add(10);
  q.add(30);
  // An insert goes in front of the entry now at that position: 10, 30 becomes 10, 20, 30, and
  // adding 5 at 1 then gives 5, 10, 20, 30.
  q.add(20, 2);
  q.add(5, 1);
  q.add(99, 100);  // past the end: appended
  EXPECT_EQ(q.records(), 5);
  std::vector<int> seen;
  for (int i = 1; i <= q.records(); ++i) {
    ASSERT_TRUE(q.get(i, v));
    seen.push_back(v);
  }
  EXPECT_EQ(seen, (std::vector<int>{5, 10, 20, 30, 99}));
  EXPECT_TRUE(q.remove(1));
  // Removing the first of five entries leaves four, so position 5 no longer exists.
  EXPECT_FALSE(q.remove(5));
  v = -1;
  EXPECT_FALSE(q.get(0, v));
  EXPECT_EQ(v, -1);  // a failed read leaves the buffer alone
  q.free();
  EXPECT_EQ(q.records(), 0);
}

TEST(Queue, TakenEntriesKeepTheirContentsAndTheRestCloseUp) {
  Queue<std::string> q;
  // The first string is too long for a string's inline buffer, so taking it and putting it back
  // has to carry over heap storage correctly.
  for (const char* s : {"first entry, long enough to live on the heap", "second", "third"}) {
    q.add(std::string(s));
  }
  std::string out = "dropped";
  ASSERT_TRUE(q.take(1, out));
  EXPECT_EQ(out, "first entry, long enough to live on the heap");
  // Two entries remain after the first take, so position 3 is past the end.
  EXPECT_FALSE(q.take(3, out));
  EXPECT_EQ(out, "first entry, long enough to live on the heap");  // a failed take leaves it
  q.add(std::move(out), 1);
  std::vector<std::string> spare{"already spare"};
  // takeAll() appends behind what the vector already holds and leaves the queue empty.
  q.takeAll(spare);
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(spare, (std::vector<std::string>{"already spare",
                                             "first entry, long enough to live on the heap",
                                             "second", "third"}));
}

namespace {

// Rows count from 1 and the vector from 0, hence the subtraction. The column is ignored because
// the list has just one. Cells refer to the stored elements, and the window is given a pointer to
// the page, so the page is declared outside the procedure and filled before it starts.
struct Page : ListSource {
  std::vector<Text<7>> numbers;
  int rows() const override { return static_cast<int>(numbers.size()); }
  Cell cell(int row, int) const override { return cellOf(numbers[static_cast<size_t>(row - 1)]); }
};

// A copy of the window's state at the moment of each event, since the key and the selection have
// moved on by the time the test checks them.
struct Seen {
  int event, key;
  std::string ch;
  int selected;
};

}  // namespace

TEST(Lists, KeysAndMouseBecomeSelectionScrollAndAlertEvents) {
  Runtime rt;
  Page page;
  for (const char* n : {"C1", "C2", "C3"}) page.numbers.emplace_back(n);
  std::vector<Seen> seen;
  rt.start([&] {
    WindowDesc d;
    d.title = "Browse";
    ControlDesc list;
    list.kind = ControlKind::List;
    list.name = "?LIST";
    list.text = "28L|~Cust-No~@s7@";
    list.imm = true;
    list.at = {0, 0, 100, 40};
    d.controls.push_back(list);
    Window w(d);
    int f = w.feq("?LIST");
    w.setListSource(f, &page);
    // Starts the highlight on the first row, which makes the first KEY_UP a scroll instead of a
    // move.
    w.setListSelection(f, 1);
    w.alert(f, KEY_INSERT);
    w.alert(f, KEY_MOUSELEFT2);
    while (w.accept()) {
      if (w.field() == f) seen.push_back({w.event(), w.keyCode(), w.keyChar(), w.listSelection(f)});
    }
  });
  ui::Headless ui(rt);
  EXPECT_EQ(ui.rows("?LIST"), (std::vector<std::vector<std::string>>{{"C1"}, {"C2"}, {"C3"}}));
  // Drops what opening the window reported, so that the indexes used below count from the first
  // key.
  seen.clear();

  ui.key("?LIST", KEY_UP);    // on the first row: the page must scroll
  ui.key("?LIST", KEY_DOWN);  // inside the page: the highlight moves
  ui.key("?LIST", KEY_PGDN);
  ui.key("?LIST", KEY_CTRLEND);
  ui.click("?LIST", 3);
  ui.key("?LIST", KEY_DOWN);  // on the last row: scroll down
  ui.rightClick("?LIST", 1);
  // One double click reports twice, a new selection and then an alert key. The twelve actions
  // therefore give thirteen events, and from here on an index is one higher than the action's
  // place.
  ui.doubleClick("?LIST", 2);
  ui.key("?LIST", KEY_INSERT);
  ui.typeChar("?LIST", "S");
  ui.wheel("?LIST", -1);
  ui.dragThumb("?LIST", 100);

  std::vector<int> events;
  for (const Seen& s : seen) events.push_back(s.event);
  EXPECT_EQ(events,
            (std::vector<int>{EVENT_SCROLLUP, EVENT_NEWSELECTION, EVENT_PAGEDOWN,
                              EVENT_SCROLLBOTTOM, EVENT_NEWSELECTION, EVENT_SCROLLDOWN,
                              EVENT_NEWSELECTION, EVENT_NEWSELECTION, EVENT_ALERTKEY,
                              EVENT_ALERTKEY, EVENT_ALERTKEY, EVENT_SCROLLUP, EVENT_SCROLLDRAG}));
  EXPECT_EQ(seen[1].selected, 2);
  EXPECT_EQ(seen[4].selected, 3);
  EXPECT_EQ(seen[6].key, KEY_MOUSERIGHT);
  EXPECT_EQ(seen[6].selected, 1);
  EXPECT_EQ(seen[8].key, KEY_MOUSELEFT2);
  EXPECT_EQ(seen[9].key, KEY_INSERT);
  EXPECT_EQ(seen[10].ch, "S");
  EXPECT_TRUE(isCharKey(seen[10].key));
  // The drag event carries no position in Seen; it is read from the list control afterwards.
  EXPECT_EQ(ui.top().dragPosition(ui.top().feq("?LIST")), 100);
}

TEST(Lists, ChoosingATabAsksFirstThenSwitchesAndReportsNewSelection) {
  Runtime rt;
  std::vector<std::string> log;
  rt.start([&] {
    WindowDesc d;
    d.title = "Browse Customers";
    ControlDesc sheet;
    sheet.kind = ControlKind::Sheet;
    sheet.name = "?SHEET1";
    ControlDesc t1;
    t1.kind = ControlKind::Tab;
    t1.name = "?TAB1";
    t1.text = "By Cust No.";
    t1.parent = "?SHEET1";
    // Copying t1 keeps the kind and the parent sheet; only the name and the text differ.
    ControlDesc t2 = t1;
    t2.name = "?TAB2";
    t2.text = "By Name";
    d.controls = {sheet, t1, t2};
    Window w(d);
    int refuse = 1;
    while (w.accept()) {
      if (w.field() == w.feq("?SHEET1")) {
        log.push_back(std::to_string(w.event()) + " tab " +
                      std::to_string(w.sheetChoice(w.field())));
        // The && means only a tab-changing event uses up the refusal: the first finds 1 and
        // cycles, the second finds 0 and lets the switch happen.
        if (w.event() == EVENT_TABCHANGING && refuse-- > 0) w.cycle();
      }
    }
  });
  ui::Headless ui(rt);
  log.clear();
  ui.chooseTab("?SHEET1", 2);  // refused once by the handler
  ui.chooseTab("?SHEET1", 2);
  // While the sheet asks (21), sheetChoice() still gives the old tab, both times. Tab 2 shows only
  // in the event that follows the switch (2).
  EXPECT_EQ(log, (std::vector<std::string>{"21 tab 1", "21 tab 1", "2 tab 2"}));
}

#include "platform/runtime/binding.h"

TEST(Bindings, FiltersReadBoundFieldsAndGlobalsByNameWithoutRegardToCase) {
  Text<12> loc("b2"), location1("A"), location2("C");
  Bindings b;
  b.bind("INV:LOC", cellOf(loc));
  b.bind("Location1", cellOf(location1));
  b.bind("Location2", cellOf(location2));
  expr::Error err;
  auto e = expr::Expression::parse(
      "UPPER(INV:LOC) >= UPPER(Location1) AND UPPER(INV:LOC) <= UPPER(Location2)", &err);
  // Binding resolves the names to cells; test() then reads the variables through them. At first
  // "B2" lies between "A" and "C", so the filter holds, and after loc becomes "d", "D" is above
  // "C" and it fails.
  ASSERT_TRUE(e.bind(b, &err)) << err.message;
  EXPECT_TRUE(e.test());
  loc = Text<12>("d");
  EXPECT_FALSE(e.test());  // read afresh on every evaluation

  // Rebinding a name points earlier-bound filters at the new variable.
  Text<12> other("B");
  // loc still holds "d", so the filter can pass again only by reading other. The expression is not
  // bound a second time, and the lower-case name replaces the entry made in upper case.
  b.bind("inv:loc", cellOf(other));
  EXPECT_TRUE(e.test());
  b.unbind("INV:LOC");
  EXPECT_FALSE(b.has("inv:loc"));
  auto again = expr::Expression::parse("INV:LOC = 'x'", &err);
  // With the name unbound, an expression that uses it can no longer be bound.
  EXPECT_FALSE(again.bind(b, &err));
}
