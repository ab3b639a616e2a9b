// Status-line zones, shortcut keys of menu items and buttons, messages and spin ranges set by
// the program while its window is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "platform/ui_headless/headless.h"

using namespace qv;
using namespace qv::rt;

namespace {

ControlDesc item(std::string name, std::string text, int key) {
  ControlDesc c;
  c.kind = ControlKind::MenuItem;
  c.name = std::move(name);
  c.text = std::move(text);
  c.key = key;
  return c;
}

WindowDesc viewer(Long& page) {
  WindowDesc d;
  d.name = "TEST$VIEWER";
  d.title = "Viewer";
  d.statusBar = true;
  // Three entries make zones 1 to 3, so the zone test can use 4 and 0 as numbers just outside the
  // range.
  d.statusZones = {-1, 40, 60};
  d.controls.push_back(item("?PREV", "&Previous!", KEY_PGUP));
  d.controls.push_back(item("?NEXT", "&Next!", KEY_PGDN));
  ControlDesc ok;
  ok.kind = ControlKind::Button;
  ok.name = "?OK";
  ok.text = "OK";
  ok.key = KEY_F1 + 1;  // F2
  d.controls.push_back(ok);
  ControlDesc spin;
  spin.kind = ControlKind::Spin;
  spin.name = "?PAGE";
  spin.picture = "n5";
  // The control is bound to the caller's variable, so a test sees the effect of the arrows by
  // reading its own page.
  spin.use = cellOf(page);
  spin.low = 1;
  spin.high = 100;
  d.controls.push_back(spin);
  return d;
}

}  // namespace

TEST(StatusZones, ProgramSetsZonesAfterTheMessageZoneAndUnknownZonesAreIgnored) {
  Runtime rt;
  Long page = 1;
  rt.start([&] {
    Window w(viewer(page));
    while (w.accept()) {
      if (w.event() == EVENT_OPENWINDOW) {
        w.setStatusZone(2, "Single Page");
        w.setStatusZone(3, "Page 1 of 3");
        w.setStatusZone(4, "no such zone");
        w.setStatusZone(0, "nor this");
      }
    }
  });
  // Once the front end is built, the window's thread has handled EVENT_OPENWINDOW and waits in
  // accept(), so the zones can be read straight away. Zone 1 stays empty because no message was
  // set.
  ui::Headless ui(rt);
  EXPECT_EQ(ui.statusZone(1), "");
  EXPECT_EQ(ui.statusZone(2), "Single Page");
  EXPECT_EQ(ui.statusZone(3), "Page 1 of 3");
  EXPECT_EQ(ui.statusZone(4), "");
  EXPECT_EQ(ui.statusZone(0), "");
}

TEST(Shortcuts, AKeyChoosesItsItemOrPressesItsButtonOnlyWhileEnabled) {
  Runtime rt;
  Long page = 1;
  std::vector<std::string> log;
  rt.start([&] {
    Window w(viewer(page));
    while (w.accept()) {
      if (w.event() == EVENT_ACCEPTED) {
        log.push_back(w.control(w.field()).desc.name);
        // The item is disabled while its own first event is handled. That press is already in the
        // log, and only the second KEY_PGDN below is refused.
        if (w.field() == w.feq("?NEXT")) w.disable(w.feq("?NEXT"));
      }
    }
  });
  ui::Headless ui(rt);
  ui.shortcut(KEY_PGDN);
  ui.shortcut(KEY_PGUP);
  ui.shortcut(KEY_F1 + 1);
  EXPECT_EQ(log, (std::vector<std::string>{"?NEXT", "?PREV", "?OK"}));
  // Disabled, the item no longer takes its key; a key nothing carries is refused too.
  EXPECT_THROW(ui.shortcut(KEY_PGDN), std::logic_error);
  EXPECT_THROW(ui.shortcut(KEY_HOME), std::logic_error);
  // The two refused keys must not reach the program either, so the log still holds the three
  // earlier names.
  EXPECT_EQ(log.size(), 3u);
}

TEST(ControlProperties, MessageAndSpinRangeChangeWhileTheWindowIsOpen) {
  Runtime rt;
  Long page = 2;
  rt.start([&] {
    Window w(viewer(page));
    while (w.accept()) {
      if (w.event() == EVENT_OPENWINDOW) {
        w.setMessage(w.feq("?PAGE"), "Select a page");
        w.setRange(w.feq("?PAGE"), 1, 3);
        // The focus goes to ?PAGE after its message is set, and the status line is then expected
        // to show that message.
        w.select(w.feq("?PAGE"));
      }
    }
  });
  ui::Headless ui(rt);
  EXPECT_EQ(ui.status(), "Select a page");
  // Five steps up from 2 would give 7, which the described range of 1 to 100 allows; stopping at 3
  // shows that setRange took effect. Nine steps down from 3 would give -6, and the lower bound
  // holds it at 1.
  ui.spin("?PAGE", 5);
  EXPECT_EQ(page, 3);  // the arrows stop at the new upper bound
  ui.spin("?PAGE", -9);
  EXPECT_EQ(page, 1);
}
