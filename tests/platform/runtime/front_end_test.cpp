// What a drawing front-end reads from the model and tells it: which controls are on screen, and
// how many rows a list really shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "platform/ui_headless/headless.h"

using namespace qv;
using namespace qv::rt;

namespace {

ControlDesc control(ControlKind kind, std::string name, std::string parent = {}) {
  ControlDesc c;
  c.kind = kind;
  c.name = std::move(name);
  c.parent = std::move(parent);
  c.text = kind == ControlKind::List ? "28L~No~@s7@" : "x";
  c.at = {0, 0, 60, 60};
  return c;
}

}  // namespace

TEST(FrontEndSide, ShownFollowsTheControlItsTabAndTheSheet) {
  Runtime rt;
  rt.start([&] {
    WindowDesc d;
    d.title = "Tabs";
    d.controls = {
        control(ControlKind::Sheet, "?SHEET"),        control(ControlKind::Tab, "?TAB1", "?SHEET"),
        control(ControlKind::Entry, "?ONE", "?TAB1"), control(ControlKind::Tab, "?TAB2", "?SHEET"),
        control(ControlKind::Entry, "?TWO", "?TAB2"), control(ControlKind::Button, "?PLAIN")};
    Window w(d);
    while (w.accept()) {
      if (w.event() == EVENT_ACCEPTED && w.field() == w.feq("?PLAIN")) {
        w.hide(w.feq("?SHEET"));
      }
    }
  });
  ui::Headless ui(rt);
  Window& w = ui.top();
  auto shown = [&](const char* name) { return w.shown(w.feq(name)); };
  EXPECT_TRUE(shown("?ONE"));
  EXPECT_FALSE(shown("?TWO"));  // its tab is behind
  EXPECT_TRUE(shown("?TAB2"));  // the tab itself is on screen
  ui.chooseTab("?SHEET", 2);
  EXPECT_FALSE(shown("?ONE"));
  EXPECT_TRUE(shown("?TWO"));
  ui.press("?PLAIN");  // hides the sheet: everything on it goes with it
  EXPECT_FALSE(shown("?TWO"));
  EXPECT_FALSE(shown("?TAB1"));
  EXPECT_TRUE(shown("?PLAIN"));
}

TEST(FrontEndSide, TheMeasuredRowCountIsThePageTheProcedureReads) {
  Runtime rt;
  std::vector<int> seen;
  int sized = 0;
  rt.start([&] {
    WindowDesc d;
    d.title = "List";
    d.controls = {control(ControlKind::List, "?LIST"), control(ControlKind::Button, "?OK")};
    Window w(d);
    while (w.accept()) {
      if (w.event() == EVENT_OPENWINDOW || w.event() == EVENT_ACCEPTED) {
        seen.push_back(w.visibleRows(w.feq("?LIST")));
      }
      if (w.event() == EVENT_SIZED && w.field() == w.feq("?LIST")) ++sized;
    }
  });
  // A front-end measures the list when the window opens, before the procedure fills its page.
  struct Measuring : FrontEnd {
    void windowOpened(Window& w) override { w.setVisibleRows(w.feq("?LIST"), 7); }
  } measuring;
  rt.setFrontEnd(&measuring);
  rt.runUntilIdle();
  Window& w = *rt.windows().front();
  int list = w.feq("?LIST");
  w.setVisibleRows(list, 0);  // a list too small for one row still shows one
  w.userPress(w.feq("?OK"));
  rt.runUntilIdle();
  w.setVisibleRows(w.feq("?OK"), 3);  // not a list: nothing to measure
  EXPECT_EQ(seen, (std::vector<int>{7, 1}));
  // Measured as the window opened, the list was not resized; a change once the procedure runs
  // its loop is told to it once, and the same count again is no change.
  EXPECT_EQ(sized, 1);
  w.setVisibleRows(list, 12);
  w.setVisibleRows(list, 12);
  rt.runUntilIdle();
  EXPECT_EQ(sized, 2);
  rt.setFrontEnd(nullptr);
}
