// List controls on the desktop: they draw exactly the engine's page with its own thumb, and
// report keys, clicks, the wheel and the scroll bar as the run-time's list input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "platform/ui_qt/list_view.h"
#include "tests/ui_qt/desk.h"

using namespace qv;
using namespace qv::testing;
using rt::ControlKind;

namespace {

// An in-memory list source. The list asks for cells by row and column, both counted from 1, and
// the answer is read from the data at that moment, so a page has to live as long as a window shows
// it.
struct Page : rt::ListSource {
  std::vector<std::pair<Text<7>, Decimal<9, 2>>> data;
  int rows() const override { return static_cast<int>(data.size()); }
  Cell cell(int row, int col) const override {
    // Rows count from 1 and the vector from 0, so row 1 is data[0]. Nothing checks the range here:
    // a caller must stay within 1 to rows(). The cast makes r a changeable reference to the stored
    // pair although cell() is const.
    auto& r = const_cast<Page*>(this)->data[static_cast<size_t>(row - 1)];
    // Column 1 is the text and any other column is the amount, so a format with a third column
    // shows the amount there again.
    return col == 1 ? cellOf(r.first) : cellOf(r.second);
  }
};

// A small browse procedure together with the state a test shares with it. The test sets format and
// title before run(), may change thumb and scrollBar while the window is open, and reads from the
// log what the list reported.
struct Browse {
  Page page;
  std::vector<Seen> log;
  int thumb = 0;  // where the procedure puts the thumb at its next event
  bool scrollBar = true;
  const char* format = "40L|~Cust-No~@s7@60R|~Pd Sales~@n-11.2@";
  const char* title = "Browse Customers";

  void run() {
    // The amounts are raw values with two decimals: 150 is 1.50 and -200000 is -2000.00, the text
    // the drawing test expects in row 2.
    page.data = {{Text<7>("C1"), Decimal<9, 2>::fromRaw(150)},
                 {Text<7>("C22"), Decimal<9, 2>::fromRaw(-200000)},
                 {Text<7>("C333"), Decimal<9, 2>::fromRaw(0)}};
    rt::WindowDesc d;
    d.title = title;
    d.at = {0, 0, 200, 130};
    auto list = rt::control(ControlKind::List, "?LIST", {4, 4, 150, 100}, format);
    list.imm = true;
    list.vscroll = true;
    d.controls = {list, rt::control(ControlKind::Button, "?CLOSE", {160, 110, 36, 14}, "Close")};
    // The handler holds this, not copies of the fields, so a value the test changes between two
    // events is used at the next one.
    runLogged(d, log, [this](rt::Window& w) {
      int f = w.feq("?LIST");
      // The source, the selection and the alerted keys are set once, as the window opens. Doing it
      // at later events would put the selection back to row 1 after each key.
      if (w.event() == rt::EVENT_OPENWINDOW) {
        w.setListSource(f, &page);
        w.setListSelection(f, 1);
        // These four are what the input test expects as EVENT_ALERTKEY. Keys such as Page Down are
        // not alerted and come with an event of their own.
        for (int k : {rt::KEY_INSERT, rt::KEY_DELETE, rt::KEY_CTRLENTER, rt::KEY_MOUSELEFT2})
          w.alert(f, k);
      }
      // Runs at every event, the opening one included. That is why a thumb the user has dragged
      // returns to where the procedure wants it.
      w.setThumb(f, thumb);
      w.showVScroll(f, scrollBar);
    });
  }
};

// Sends one left-button event straight to the widget, handled before the call returns. The buttons
// held are given apart because a drag needs them down during the move and up at the release;
// QTest::mouseMove has no argument for them.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Turns the wheel over the middle of the widget. Qt counts in eighths of a degree and a usual
// notch is 15 degrees, so one notch is 120: positive is up, negative is down. The pixel distance
// stays empty, leaving the angle as the only measure.
void wheel(QWidget* w, int eighthsOfDegrees) {
  QPointF at(w->width() / 2.0, w->height() / 2.0);
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, eighthsOfDegrees), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

}  // namespace

TEST(Lists, TheListDrawsExactlyTheEnginesPageWithItsThumb) {
  Desk d;
  Browse b;
  d.start([&] { b.run(); });
  rt::Window& w = d.window("Browse Customers");
  auto* list = d.widget<ui::ListView>("Browse Customers", "?LIST");
  ASSERT_NE(list, nullptr);
  int f = w.feq("?LIST");
  // The rows the model was told fit are the rows drawn, and the last of them is whole.
  EXPECT_EQ(w.visibleRows(f), list->geometry().rows);
  // QRect::bottom() is the last pixel inside the rectangle, so a whole row may end at height() - 1
  // at the latest.
  EXPECT_LE(list->rowRect(list->geometry().rows).bottom(), list->height() - 1);
  // One row more would not fit. Without this check a list that reported too few rows would pass.
  EXPECT_GT(list->rowRect(list->geometry().rows + 1).bottom(), list->height() - 1);

  // Stops the test here if the count is wrong, since the loop below indexes rows() without a
  // check.
  ASSERT_EQ(list->rowCount(), 3);
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 2; ++c) {
      // The widget's rows and columns count from 0 and the model's from 1, hence the - 1 on one
      // side only.
      EXPECT_EQ(list->rows()[r - 1][c - 1].toStdString(), w.cellText(f, r, c));
    }
  }
  EXPECT_EQ(list->rows()[1][1].trimmed(), "-2000.00");
  EXPECT_EQ(list->selected(), 1);
  EXPECT_TRUE(list->thumbShown());
  EXPECT_EQ(list->scrollBar()->sliderPosition(), 0);

  // Setting the field moves nothing by itself; the handler passes it on at its next event.
  b.thumb = 50;
  QTest::keyClick(list, Qt::Key_Down);  // any event lets the procedure move the thumb
  EXPECT_EQ(list->selected(), 2);
  // The bar shows the procedure's 50, not a place worked out from row 2 of 3.
  EXPECT_EQ(list->scrollBar()->sliderPosition(), 50);
  b.scrollBar = false;
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_FALSE(list->thumbShown());
  shot(d.view("Browse Customers").subWindow(), "list");
}

TEST(Lists, KeysClicksWheelAndScrollBarReachTheModelAsListInput) {
  Desk d;
  Browse b;
  d.start([&] { b.run(); });
  rt::Window& w = d.window("Browse Customers");
  auto* list = d.widget<ui::ListView>("Browse Customers", "?LIST");
  QScrollBar* bar = list->scrollBar();
  int f = w.feq("?LIST");

  // One user action and the last event it should log. A key of -1 means the key is not compared,
  // and ch stays empty where a row leaves it out. The selected row is expected in the model and in
  // the widget alike.
  struct Case {
    const char* what;
    std::function<void()> act;
    int event, key, selected;
    std::string ch;
  };
  // Every case starts on row 1. Up has no row above it there, so it asks for a scroll and the
  // selection stays; Down has row 2 to go to, so it is a new selection with no key.
  const std::vector<Case> cases = {
      {"Up on the first row", [&] { QTest::keyClick(list, Qt::Key_Up); }, rt::EVENT_SCROLLUP,
       rt::KEY_UP, 1},
      {"Down inside the page", [&] { QTest::keyClick(list, Qt::Key_Down); }, rt::EVENT_NEWSELECTION,
       rt::KEY_NONE, 2},
      {"Page Down", [&] { QTest::keyClick(list, Qt::Key_PageDown); }, rt::EVENT_PAGEDOWN,
       rt::KEY_PGDN, 1},
      {"Page Up", [&] { QTest::keyClick(list, Qt::Key_PageUp); }, rt::EVENT_PAGEUP, rt::KEY_PGUP,
       1},
      {"Ctrl+Home", [&] { QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier); },
       rt::EVENT_SCROLLTOP, rt::KEY_CTRLHOME, 1},
      {"Ctrl+End", [&] { QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier); },
       rt::EVENT_SCROLLBOTTOM, rt::KEY_CTRLEND, 1},
      {"Home", [&] { QTest::keyClick(list, Qt::Key_Home); }, rt::EVENT_SCROLLTOP, rt::KEY_HOME, 1},
      {"End", [&] { QTest::keyClick(list, Qt::Key_End); }, rt::EVENT_SCROLLBOTTOM, rt::KEY_END, 1},
      {"Insert", [&] { QTest::keyClick(list, Qt::Key_Insert); }, rt::EVENT_ALERTKEY, rt::KEY_INSERT,
       1},
      {"Delete", [&] { QTest::keyClick(list, Qt::Key_Delete); }, rt::EVENT_ALERTKEY, rt::KEY_DELETE,
       1},
      {"Ctrl+Enter", [&] { QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier); },
       rt::EVENT_ALERTKEY, rt::KEY_CTRLENTER, 1},
      {"a typed letter", [&] { QTest::keyClick(list, 'S'); }, rt::EVENT_ALERTKEY,
       rt::kCharKeyBase + 'S', 1, "S"},
      {"a click on row 3",
       [&] { QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(3).center()); },
       rt::EVENT_NEWSELECTION, rt::KEY_MOUSELEFT, 3},
      {"a right click on row 2",
       [&] { QTest::mouseClick(list, Qt::RightButton, {}, list->rowRect(2).center()); },
       rt::EVENT_NEWSELECTION, rt::KEY_MOUSERIGHT, 2},
      {"a double click on row 2",
       [&] { QTest::mouseDClick(list, Qt::LeftButton, {}, list->rowRect(2).center()); },
       rt::EVENT_ALERTKEY, rt::KEY_MOUSELEFT2, 2},
      {"the wheel a notch down", [&] { wheel(list, -120); }, rt::EVENT_SCROLLDOWN, -1, 1},
      {"the wheel a notch up", [&] { wheel(list, 120); }, rt::EVENT_SCROLLUP, -1, 1},
      {"the scroll bar's down arrow",
       [&] { bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, rt::EVENT_SCROLLDOWN, -1,
       1},
      {"the scroll bar below the thumb",
       [&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }, rt::EVENT_PAGEDOWN,
       rt::KEY_PGDN, 1},
      {"the thumb dragged to the bottom",
       [&] {
         // The slider must be down while it moves: only then does Qt report the change as a drag
         // by the user. Letting it go ends the drag.
         bar->setSliderDown(true);
         bar->setSliderPosition(100);
         bar->setSliderDown(false);
       },
       rt::EVENT_SCROLLDRAG, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts back what the case before may have changed. The desk settles before the log is cleared,
    // so that nothing from this reset is taken for the action's result.
    w.setListSelection(f, 1);
    d.fe().settle();
    b.log.clear();
    c.act();
    // back() on an empty log is undefined, so an action that reported nothing has to stop the test
    // here.
    ASSERT_FALSE(b.log.empty());
    // Only the last entry is compared; an action may log others before it.
    const Seen& last = b.log.back();
    EXPECT_EQ(last.event, c.event);
    EXPECT_EQ(last.control, "?LIST");
    if (c.key >= 0) {
      EXPECT_EQ(last.key, c.key);
    }
    EXPECT_EQ(last.ch, c.ch);
    EXPECT_EQ(last.selected, c.selected);
    EXPECT_EQ(list->selected(), c.selected);
    // Whatever the user did to it, the thumb stands where the model has it.
    EXPECT_EQ(bar->sliderPosition(), 0);
  }
  // The drag is the last case in the table, so its position can still be read: the model knows the
  // user went to 100 although the thumb is back at 0.
  EXPECT_EQ(w.dragPosition(f), 100);
}

// "M" in a list format lets the user drag the column's right border; a press on the border is
// taken as the start of the drag, not as a click on a row.
TEST(Lists, AResizableColumnsBorderDragsAndOthersStay) {
  Desk d;
  Browse b;
  b.format = "40L|M~Cust-No~@s7@60R|~Pd Sales~@n-11.2@40L~Note~@s7@";
  d.start([&] { b.run(); });
  auto* list = d.widget<ui::ListView>("Browse Customers", "?LIST");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->columns().size(), 3u);
  EXPECT_TRUE(list->columns()[0].resizable);
  EXPECT_FALSE(list->columns()[1].resizable);
  const int border = list->geometry().border;
  const int first = list->columns()[0].width;
  const int second = list->columns()[1].width;
  // Half way down the header, so that the press meets the border between two columns and no row.
  const int headerY = border + list->geometry().header / 2;

  // Drops the events of the opening, so that the log can prove the drag sent none.
  b.log.clear();
  QPoint edge(border + first, headerY);
  mouse(list, QEvent::MouseButtonPress, edge, Qt::LeftButton);
  mouse(list, QEvent::MouseMove, edge + QPoint(30, 0), Qt::LeftButton);
  mouse(list, QEvent::MouseButtonRelease, edge + QPoint(30, 0), Qt::NoButton);
  // The width follows the mouse pixel for pixel. The next column keeps its own width and is only
  // moved along.
  EXPECT_EQ(list->columns()[0].width, first + 30);
  EXPECT_EQ(list->columns()[1].width, second);
  EXPECT_TRUE(b.log.empty()) << "the drag reached the model as list input";
  EXPECT_EQ(list->selected(), 1);

  // Dragged to the left past its start, the column keeps a border that can be taken again.
  edge = QPoint(border + list->columns()[0].width, headerY);
  mouse(list, QEvent::MouseButtonPress, edge, Qt::LeftButton);
  // Position 0 lies left of the column's start. Followed exactly, the width would be first + 30 -
  // (border + first + 30), which is -border, so the list has to stop it above 0.
  mouse(list, QEvent::MouseMove, QPoint(0, headerY), Qt::LeftButton);
  mouse(list, QEvent::MouseButtonRelease, QPoint(0, headerY), Qt::NoButton);
  EXPECT_GT(list->columns()[0].width, 0);

  // The border of a column without "M" does not move, and the rows still take clicks.
  const int width0 = list->columns()[0].width;
  // The second border stands after both widths, and the first one has changed by now, so it is
  // read again.
  edge = QPoint(border + width0 + second, headerY);
  mouse(list, QEvent::MouseButtonPress, edge, Qt::LeftButton);
  mouse(list, QEvent::MouseMove, edge + QPoint(25, 0), Qt::LeftButton);
  mouse(list, QEvent::MouseButtonRelease, edge + QPoint(25, 0), Qt::NoButton);
  EXPECT_EQ(list->columns()[1].width, second);
  QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(2).center());
  EXPECT_EQ(list->selected(), 2);
}

// A click on a row of a window that is not the active one makes it active: the keys that
// follow (Insert, Delete, Ctrl+Enter) act on that window's list, not on the other's.
TEST(Lists, AClickOnAnotherWindowsListMakesThatWindowActive) {
  Browse customers, suppliers;  // outlive the desk, whose windows show their pages
  suppliers.title = "Browse Suppliers";
  Desk d;
  d.start([&] { customers.run(); });
  d.start([&] { suppliers.run(); });
  rt::Window& c = d.window("Browse Customers");
  // The window started last is the active one. Were it the customers' already, the click would
  // prove nothing.
  ASSERT_EQ(d.runtime().activeWindow(), &d.window("Browse Suppliers"));
  auto* list = d.widget<ui::ListView>("Browse Customers", "?LIST");
  QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(2).center());
  d.flush();
  EXPECT_EQ(d.runtime().activeWindow(), &c);
  // Cleared after the click, whose own events would otherwise hide where Insert went.
  customers.log.clear();
  suppliers.log.clear();
  // The key goes to whatever widget has the focus. Sent to the list by name, it would arrive there
  // even if the click had not moved the focus.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
  ASSERT_FALSE(customers.log.empty());
  EXPECT_EQ(customers.log.back().key, rt::KEY_INSERT);
  EXPECT_TRUE(suppliers.log.empty());
}
