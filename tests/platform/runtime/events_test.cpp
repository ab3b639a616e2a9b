// The event loop as procedures see it: order of events, focus, touched fields, the validate-all
// pass, close handling, tabs and lists.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "platform/ui_headless/headless.h"
#include "platform/values/cell.h"

using namespace qv;
using namespace qv::rt;

namespace {

// Each event becomes one string: its number, then a space and the control's name if the field is
// nonzero and named. Event 1 on ?A gives "1 ?A", and an event with field 0 gives just "515". The
// tests compare whole sequences of these strings, so both the order and the absence of an event
// are checked.
struct Log {
  std::vector<std::string> lines;
  void add(const Window& w, int ev, int f) {
    std::string name = f ? w.control(f).desc.name : "";
    lines.push_back(std::to_string(ev) + (name.empty() ? "" : " " + name));
  }
};

// The cell refers to the caller's variable, which is how a test sees typed text arrive in it. That
// variable has to outlive the window.
ControlDesc entry(std::string name, Cell use, std::string pic = "s10") {
  ControlDesc c;
  c.kind = ControlKind::Entry;
  c.name = std::move(name);
  c.use = use;
  c.picture = std::move(pic);
  c.at = {10, 10, 60, 10};
  return c;
}
ControlDesc button(std::string name, std::string text, bool isDefault = false) {
  ControlDesc c;
  c.kind = ControlKind::Button;
  c.name = std::move(name);
  c.text = std::move(text);
  c.isDefault = isDefault;
  return c;
}

// desc() hands out cells onto a, b and n, so a Form must stay alive and in place while its window
// runs. The tests declare it outside the procedure's lambda for that reason. The order of the
// controls is the order that tabbing and the validate-all pass follow.
struct Form {
  Text<10> a, b;
  Long n = 0;
  WindowDesc desc() {
    WindowDesc d;
    d.name = "TEST$FORM";
    d.title = "Test Form";
    // ?N has the numeric picture "n5", so text such as "12x" can be refused there. ?OK is the
    // default button, the one Enter presses.
    d.controls = {entry("?A", cellOf(a)), entry("?B", cellOf(b)), entry("?N", cellOf(n), "n5"),
                  button("?OK", "OK", true), button("?CANCEL", "Cancel")};
    return d;
  }
};

// Runs a window's loop, logging every event, with an optional handler per event.
void runLogged(Form& f, Log& log, const std::function<void(Window&)>& handler = {}) {
  Window w(f.desc());
  while (w.accept()) {
    // Logged before the handler runs, so an event is on record even when the handler cycles or
    // moves the focus.
    log.add(w, w.event(), w.field());
    if (handler) handler(w);
  }
}

}  // namespace

TEST(EventLoop, OpenSelectsFirstFieldAndLeavingAChangedEntryAcceptsIt) {
  Runtime rt;
  Form f;
  Log log;
  rt.start([&] { runLogged(f, log); });
  ui::Headless ui(rt);
  // 515 is the window opening and 257 a field being selected; 1, used below, is accepted. Both
  // lines are already there once the Headless is constructed.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"515", "257 ?A"}));

  ui.type("?A", "hello");
  ui.tab();
  EXPECT_EQ(f.a, "hello");  // the variable holds the new value when accepted arrives
  EXPECT_EQ(log.lines, (std::vector<std::string>{"515", "257 ?A", "1 ?A", "257 ?B"}));

  // Leaving an unchanged field reports nothing; the focus just moves.
  ui.tab();
  EXPECT_EQ(log.lines.back(), "257 ?N");
  EXPECT_EQ(ui.focusName(), "?N");

  // Pressing a button while in a changed entry: the entry first, then the button.
  ui.type("?N", "42");
  // The button is accepted without being selected first: no "257 ?CANCEL" appears in the log.
  ui.press("?CANCEL");
  EXPECT_EQ(f.n, 42);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"515", "257 ?A", "1 ?A", "257 ?B", "257 ?N",
                                                 "1 ?N", "1 ?CANCEL"}));
}

TEST(EventLoop, EnterInAnEntryAcceptsItAndPressesTheDefaultButton) {
  Runtime rt;
  Form f;
  Log log;
  rt.start([&] { runLogged(f, log); });
  ui::Headless ui(rt);
  ui.type("?A", "x");
  // The changed ?A is accepted before the default button, and the focus does not go on to ?B, so
  // no "257 ?B" is logged.
  ui.key("?A", KEY_ENTER);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"515", "257 ?A", "1 ?A", "1 ?OK"}));
}

TEST(EventLoop, ATouchedFieldReportsAcceptedThoughUnchanged) {
  Runtime rt;
  Form f;
  Log log;
  rt.start([&] {
    runLogged(f, log, [](Window& w) {
      // Touching ?A as it is selected makes leaving it count as a change, though nothing is typed.
      // The test on the field leaves ?B as the untouched case to compare with.
      if (w.event() == EVENT_SELECTED && w.field() == w.feq("?A")) w.touch(w.field());
    });
  });
  ui::Headless ui(rt);
  ui.tab();
  ui.tab();  // ?B was not touched: no accepted for it
  EXPECT_EQ(log.lines, (std::vector<std::string>{"515", "257 ?A", "1 ?A", "257 ?B", "257 ?N"}));
}

TEST(EventLoop, AHandlerThatSelectsItsFieldKeepsTheFocusThere) {
  Runtime rt;
  Form f;
  Log log;
  rt.start([&] {
    runLogged(f, log, [&](Window& w) {
      // The handler can judge the new text through f.a because the variable is set before accepted
      // is delivered.
      if (w.event() == EVENT_ACCEPTED && w.field() == w.feq("?A") && f.a == "bad") {
        w.select(w.field());
      }
    });
  });
  ui::Headless ui(rt);
  ui.type("?A", "bad");
  ui.press("?OK");  // the button press is dropped: the handler kept the user in ?A
  // The second "257 ?A" comes from select(), and "1 ?OK" never follows.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"515", "257 ?A", "1 ?A", "257 ?A"}));
  EXPECT_EQ(ui.focusName(), "?A");
}

TEST(EventLoop, ValidateAllVisitsFieldsInOrderAndEndsWithCompleted) {
  Runtime rt;
  Form f;
  Log log;
  rt.start([&] {
    runLogged(f, log, [](Window& w) {
      // The pass starts from the button's own accepted event. It then reports accepted for ?A, ?B
      // and ?N though none was changed, leaves the buttons out, and closes with 549, which carries
      // no field.
      if (w.event() == EVENT_ACCEPTED && w.field() == w.feq("?OK")) w.startValidateAll();
    });
  });
  ui::Headless ui(rt);
  ui.press("?OK");
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"515", "257 ?A", "1 ?OK", "1 ?A", "1 ?B", "1 ?N", "549"}));
}

TEST(EventLoop, AHandlerStopsTheValidateAllPassAtItsField) {
  Runtime rt;
  Form f;
  Log log;
  rt.start([&] {
    runLogged(f, log, [&](Window& w) {
      if (w.event() == EVENT_ACCEPTED && w.field() == w.feq("?OK")) w.startValidateAll();
      // Only a blank ?B stops the pass. select() puts the user in that field and stopValidateAll()
      // drops the rest, so neither "1 ?N" nor 549 is logged after "1 ?B".
      if (w.event() == EVENT_ACCEPTED && w.field() == w.feq("?B") && f.b.blank()) {
        w.select(w.field());
        w.stopValidateAll();
        w.cycle();
      }
    });
  });
  ui::Headless ui(rt);
  ui.press("?OK");
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"515", "257 ?A", "1 ?OK", "1 ?A", "1 ?B", "257 ?B"}));
  EXPECT_EQ(ui.focusName(), "?B");

  // Filled in, the next pass runs to the end.
  ui.type("?B", "ok");
  // With "ok" in ?B the blank() test is false, so the same handler lets the pass go on through ?N
  // to 549.
  ui.press("?OK");
  EXPECT_EQ(log.lines.back(), "549");
}

TEST(EventLoop, AValueThePictureRefusesKeepsTheOldValueAndTheFocus) {
  Runtime rt;
  Form f;
  // A starting value of 7 tells a kept value apart from both a cleared field (0) and a partly read
  // "12x" (12).
  f.n = 7;
  Log log;
  rt.start([&] { runLogged(f, log); });
  ui::Headless ui(rt);
  ui.type("?N", "12x");
  ui.tab();
  // Fatal on failure, because the next lines read and answer the message.
  ASSERT_TRUE(ui.hasMessage());
  EXPECT_FALSE(ui.message().text.empty());
  EXPECT_EQ(f.n, 7);
  ui.answer(BUTTON_OK);
  EXPECT_EQ(ui.focusName(), "?N");
  EXPECT_EQ(log.lines.back(), "257 ?N");  // no accepted was reported for the refused text
}

// While a refused text holds the focus, what the user does to another control is answered by
// the notice alone: the other control neither changes nor reports.
TEST(EventLoop, ARefusedValueKeepsOtherControlsFromActing) {
  Runtime rt;
  // The starting values are the ones checked at the end, so a change made by either action would
  // show.
  Long n = 7, count = 3;
  Text<1> flag;
  Log log;
  rt.start([&] {
    WindowDesc d;
    d.title = "Form";
    ControlDesc check;
    check.kind = ControlKind::Check;
    check.name = "?FLAG";
    check.use = cellOf(flag);
    check.value = "Y";
    ControlDesc spin = entry("?COUNT", cellOf(count), "n3");
    spin.kind = ControlKind::Spin;
    // Stepping 3 up by 1 stays within 0 to 9, so the range is not what holds the count at 3; the
    // refused text in ?N is.
    spin.low = 0;
    spin.high = 9;
    spin.step = 1;
    d.controls = {entry("?N", cellOf(n), "n5"), check, spin};
    Window w(d);
    while (w.accept()) log.add(w, w.event(), w.field());
  });
  ui::Headless ui(rt);
  const std::pair<const char*, std::function<void()>> elsewhere[] = {
      {"a check box", [&] { ui.check("?FLAG", true); }},
      {"a spin box", [&] { ui.spin("?COUNT", 1); }},
  };
  for (const auto& [what, act] : elsewhere) {
    SCOPED_TRACE(what);
    ui.type("?N", "12x");
    // Cleared after typing, so that whatever is in the log afterwards was caused by the action
    // alone.
    log.lines.clear();
    act();
    ASSERT_TRUE(ui.hasMessage());
    ui.answer(BUTTON_OK);
    // front() is evaluated only when the expectation fails, that is, when the log has at least one
    // line.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_EQ(ui.focusName(), "?N");
  }
  EXPECT_EQ(n, 7);
  EXPECT_EQ(flag, "");
  EXPECT_EQ(count, 3);
}

// Typing over a field with the text it showed is no change: leaving it reports nothing.
TEST(EventLoop, AFieldRetypedAsItWasReportsNothing) {
  Runtime rt;
  Form f;
  f.a = "hello";
  Log log;
  rt.start([&] { runLogged(f, log); });
  ui::Headless ui(rt);
  // The text differs for a moment and then matches again. What counts is the text at the time of
  // leaving, compared with what the field showed, not whether anything was typed.
  ui.type("?A", "help");
  ui.type("?A", "hello");
  ui.tab();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"515", "257 ?A", "257 ?B"}));
  // A real change in the next field shows that accepted is still reported after the silent one.
  ui.type("?B", "new");
  ui.tab();
  EXPECT_EQ(log.lines.back(), "257 ?N");
  EXPECT_EQ(log.lines[log.lines.size() - 2], "1 ?B");
}

TEST(EventLoop, CloseWindowClosesUnlessTheHandlerCycles) {
  Runtime rt;
  Form f;
  Log log;
  // Allows one refusal: the first close takes this to 0 and cycles, the second finds 0 and goes
  // through.
  int refusals = 1;
  bool ended = false;
  rt.start([&] {
    runLogged(f, log, [&](Window& w) {
      if (w.event() == EVENT_CLOSEWINDOW && refusals > 0) {
        --refusals;
        w.cycle();
      }
    });
    // Reached only after accept() has returned false and the window has been destroyed, so it
    // marks the end of the procedure's loop.
    ended = true;
  });
  ui::Headless ui(rt);
  ui.close();
  EXPECT_FALSE(ended);
  EXPECT_TRUE(ui.hasWindow());
  ui.close();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(ui.hasWindow());
  EXPECT_TRUE(rt.allEnded());
}

TEST(EventLoop, PostedEventsArriveInOrderAfterTheCurrentOne) {
  Runtime rt;
  Form f;
  Log log;
  rt.start([&] {
    runLogged(f, log, [](Window& w) {
      if (w.event() == EVENT_OPENWINDOW) {
        // Both events are queued while 515 is being handled. They come ahead of the first field's
        // selection, and since the close ends the loop, "257 ?A" is never logged.
        w.post(EVENT_ACCEPTED, w.feq("?CANCEL"));
        w.post(EVENT_CLOSEWINDOW);
      }
    });
  });
  ui::Headless ui(rt);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"515", "1 ?CANCEL", "513"}));
  EXPECT_TRUE(rt.allEnded());
}

TEST(EventLoop, ATimerDeliversItsEventWhenFired) {
  Runtime rt;
  Log log;
  rt.start([&] {
    WindowDesc d;
    d.title = "Progress";
    d.timer = 1;
    Window w(d);
    int ticks = 0;
    while (w.accept()) {
      log.add(w, w.event(), w.field());
      // The && keeps other events from advancing ticks. The second timer event posts the close,
      // which gives the 513 at the end.
      if (w.event() == EVENT_TIMER && ++ticks == 2) w.post(EVENT_CLOSEWINDOW);
    }
  });
  ui::Headless ui(rt);
  ui.fireTimer();
  ui.fireTimer();
  EXPECT_EQ(log.lines, (std::vector<std::string>{"515", "523", "523", "513"}));
  // The clock drives it the same way: one event per interval while the thread waits.
  Runtime rt2;
  int ticks = 0;
  rt2.start([&] {
    WindowDesc d;
    d.timer = 10;
    Window w(d);
    while (w.accept()) {
      if (w.event() == EVENT_TIMER) ++ticks;
    }
  });
  // No Headless is attached to this runtime, so the test has to run the procedure itself, both up
  // to its first wait and after the clock moves.
  rt2.runUntilIdle();
  rt2.tick(0);
  // With an interval of 10, times 0 and 5 bring no event, 10 brings the first and 25 one more, for
  // a total of 2.
  rt2.tick(5);
  rt2.runUntilIdle();
  EXPECT_EQ(ticks, 0);
  rt2.tick(10);
  rt2.runUntilIdle();
  rt2.tick(25);
  rt2.runUntilIdle();
  EXPECT_EQ(ticks, 2);
}
