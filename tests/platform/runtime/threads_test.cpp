// Threads, modal windows, message boxes, popups, close down and halting.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "platform/ui_headless/headless.h"

#if defined(QV_ASAN)
#include <sanitizer/asan_interface.h>
#endif

using namespace qv;
using namespace qv::rt;

namespace {

WindowDesc plain(std::string title, bool modal = false) {
  WindowDesc d;
  d.name = title;
  d.title = std::move(title);
  d.modal = modal;
  ControlDesc ok;
  ok.kind = ControlKind::Button;
  ok.name = "?OK";
  ok.text = "OK";
  d.controls.push_back(ok);
  return d;
}

// A browse-like window whose OK opens a modal child on the same thread; the child's OK closes
// it. Logs what happens to the parent.
void parentWithChild(const std::string& name, std::vector<std::string>& log) {
  Window w(plain(name));
  while (w.accept()) {
    if (w.event() == EVENT_GAINFOCUS) log.push_back(name + " gains focus");
    if (w.event() == EVENT_ACCEPTED) {
      {
        Window child(plain(name + " child", true));
        while (child.accept()) {
          if (child.event() == EVENT_ACCEPTED) child.post(EVENT_CLOSEWINDOW);
        }
      }
      log.push_back(name + " child closed");
    }
  }
  log.push_back(name + " ended");
}

}  // namespace

TEST(Threads, StartReturnsAtOnceAndTheThreadRunsWhenTheStarterWaits) {
  Runtime rt;
  std::vector<std::string> log;
  rt.start([&] {
    log.push_back("first starts");
    rt.start([&] { log.push_back("second runs"); });
    log.push_back("first goes on");
  });
  rt.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"first starts", "first goes on", "second runs"}));
  EXPECT_TRUE(rt.allEnded());
}

TEST(Threads, TwoThreadsWithModalChildrenFinishInEitherOrder) {
  for (bool firstFinishesFirst : {true, false}) {
    SCOPED_TRACE(firstFinishesFirst ? "first finishes first" : "second finishes first");
    Runtime rt;
    std::vector<std::string> log;
    rt.start([&] { parentWithChild("A", log); });
    rt.start([&] { parentWithChild("B", log); });
    ui::Headless ui(rt);
    Window& a = *ui.find("A");
    Window& b = *ui.find("B");

    ui.activate(a);
    ui.press("?OK");
    ASSERT_EQ(ui.top().title(), "A child");
    ui.activate(b);
    ui.press("?OK");
    ASSERT_EQ(ui.top().title(), "B child");
    // The parents are covered by their children: only the children take input.
    EXPECT_FALSE(a.blockedReason().empty());
    EXPECT_FALSE(b.blockedReason().empty());

    Window& firstChild = *ui.find(firstFinishesFirst ? "A child" : "B child");
    Window& secondChild = *ui.find(firstFinishesFirst ? "B child" : "A child");
    ui.activate(firstChild);
    ui.press("?OK");
    ui.activate(secondChild);
    ui.press("?OK");
    std::string first = firstFinishesFirst ? "A" : "B";
    std::string second = firstFinishesFirst ? "B" : "A";
    std::vector<std::string> closed;
    for (const auto& l : log) {
      if (l.find("child closed") != std::string::npos) closed.push_back(l);
    }
    EXPECT_EQ(closed,
              (std::vector<std::string>{first + " child closed", second + " child closed"}));
    // Each parent regained the focus when its child closed and still runs.
    EXPECT_NE(std::find(log.begin(), log.end(), "A gains focus"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "B gains focus"), log.end());
    EXPECT_EQ(ui.windows().size(), 2u);
  }
}

TEST(Threads, AMessageBoxBlocksOnlyItsOwnThread) {
  Runtime rt;
  int answer = 0;
  std::vector<std::string> log;
  rt.start([&] {
    Window w(plain("Asker"));
    while (w.accept()) {
      if (w.event() == EVENT_ACCEPTED) {
        answer = rt.message("Save?", "Question", Icon::Question,
                            BUTTON_YES | BUTTON_NO | BUTTON_CANCEL, BUTTON_YES);
        w.post(EVENT_CLOSEWINDOW);
      }
    }
  });
  rt.start([&] {
    Window w(plain("Other"));
    while (w.accept()) {
      if (w.event() == EVENT_ACCEPTED) log.push_back("other works");
    }
  });
  ui::Headless ui(rt);
  ui.activate(*ui.find("Asker"));
  ui.press("?OK");
  ASSERT_TRUE(ui.hasMessage());
  EXPECT_EQ(ui.message().caption, "Question");
  EXPECT_EQ(ui.message().defaultButton, BUTTON_YES);
  EXPECT_EQ(ui.message().icon, Icon::Question);
  EXPECT_FALSE(ui.find("Asker")->blockedReason().empty());

  ui.activate(*ui.find("Other"));
  ui.press("?OK");
  EXPECT_EQ(log, (std::vector<std::string>{"other works"}));

  EXPECT_FALSE(ui.message().press(BUTTON_OK));  // not one of its buttons
  ui.answer(BUTTON_NO);
  EXPECT_EQ(answer, BUTTON_NO);
  EXPECT_EQ(ui.find("Asker"), nullptr);
}

TEST(Threads, MessageBoxButtonValuesAndSums) {
  Runtime rt;
  std::vector<int> answers;
  rt.start([&] {
    for (int buttons : {int(BUTTON_OK), BUTTON_YES | BUTTON_NO, BUTTON_RETRY | BUTTON_CANCEL,
                        BUTTON_YES | BUTTON_NO | BUTTON_CANCEL}) {
      answers.push_back(rt.message("t", "c", Icon::Exclamation, buttons, 0));
    }
  });
  ui::Headless ui(rt);
  EXPECT_EQ(ui.message().buttons, 1);
  ui.answer(1);
  EXPECT_EQ(ui.message().buttons, 6);
  EXPECT_EQ(ui.message().defaultButton, 2);  // no default given: the first button
  ui.answer(4);
  EXPECT_EQ(ui.message().buttons, 80);
  ui.message().dismiss();  // Esc answers Cancel
  ui.run();
  EXPECT_EQ(ui.message().buttons, 70);
  ui.answer(64);
  EXPECT_EQ(answers, (std::vector<int>{1, 4, 64, 64}));
}

TEST(Threads, PopupMenuNumbersItemsWithoutSeparatorsAndRefusesDisabledOnes) {
  auto items = Popup::parse("&Insert|~&Change|&Delete|-|~&SELECT");
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[1].text, "&Change");
  EXPECT_FALSE(items[1].enabled);
  EXPECT_TRUE(items[3].separator);
  EXPECT_EQ(items[4].number, 4);

  Runtime rt;
  std::vector<int> choices;
  rt.start([&] {
    Window w(plain("Browse"));
    choices.push_back(rt.popup("&Insert|~&Change|&Delete|-|~&SELECT"));
    choices.push_back(rt.popup("&Insert|~&Change|&Delete|-|~&SELECT"));
    choices.push_back(rt.popup("&Insert|~&Change|&Delete|-|~&SELECT"));
  });
  ui::Headless ui(rt);
  ui.choose(3);
  ui.choose(2);  // disabled: as if nothing was chosen
  ui.choose(0);
  EXPECT_EQ(choices, (std::vector<int>{3, 0, 0}));
}

TEST(Threads, CloseDownReachesEveryWindowAndThenTheFrame) {
  Runtime rt;
  std::vector<std::string> log;
  auto child = [&](std::string name) {
    Window w(plain(name));
    while (w.accept()) {
      if (w.event() == EVENT_CLOSEDOWN) log.push_back(name + " close down");
    }
  };
  rt.start([&] {
    WindowDesc d = plain("Frame");
    d.frame = true;
    Window frame(d);
    rt.start([&] { child("One"); });
    rt.start([&] {
      Window w(plain("Two"));
      while (w.accept()) {
        if (w.event() == EVENT_ACCEPTED) {
          Window modal(plain("Two modal", true));
          while (modal.accept()) {
            if (modal.event() == EVENT_CLOSEDOWN) log.push_back("Two modal close down");
          }
        }
        if (w.event() == EVENT_CLOSEDOWN) log.push_back("Two close down");
      }
    });
    while (frame.accept()) {
      if (frame.event() == EVENT_CLOSEWINDOW) log.push_back("frame closes");
    }
  });
  ui::Headless ui(rt);
  ui.activate(*ui.find("Two"));
  ui.press("?OK");
  ui.activate(*ui.find("Frame"));
  ui.close();
  EXPECT_TRUE(rt.allEnded());
  EXPECT_EQ(log.size(), 4u);
  EXPECT_EQ(log.back(), "frame closes");
  for (const char* l : {"One close down", "Two modal close down", "Two close down"}) {
    EXPECT_NE(std::find(log.begin(), log.end(), l), log.end()) << l;
  }
}

TEST(Threads, AWindowThatRefusesCloseDownKeepsTheFrameOpen) {
  Runtime rt;
  rt.start([&] {
    WindowDesc d = plain("Frame");
    d.frame = true;
    Window frame(d);
    rt.start([&] {
      Window w(plain("Stubborn"));
      while (w.accept()) {
        if (w.event() == EVENT_CLOSEDOWN) w.cycle();
      }
    });
    while (frame.accept()) {
    }
  });
  ui::Headless ui(rt);
  ui.activate(*ui.find("Frame"));
  ui.close();
  EXPECT_NE(ui.find("Frame"), nullptr);
  EXPECT_NE(ui.find("Stubborn"), nullptr);
  EXPECT_FALSE(rt.allEnded());
}

namespace {

// A form as the update forms are on close down: it asks whether to save, and Cancel keeps it
// open; its OK closes it.
void askingForm(Window& form) {
  while (form.accept()) {
    if (form.event() == EVENT_CLOSEDOWN &&
        Runtime::current().message("Save?", "Update", Icon::Question,
                                   BUTTON_YES | BUTTON_NO | BUTTON_CANCEL,
                                   BUTTON_YES) == BUTTON_CANCEL) {
      form.cycle();
    }
    if (form.event() == EVENT_ACCEPTED) form.post(EVENT_CLOSEWINDOW);
  }
}

// A browse whose OK opens such a form over it, on its thread.
void browseWithForm() {
  Window browse(plain("Browse"));
  while (browse.accept()) {
    if (browse.event() != EVENT_ACCEPTED) continue;
    Window form(plain("Form", true));
    askingForm(form);
  }
}

// The frame, with the procedures it starts; `closed` once it has closed.
void frameWith(Runtime& rt, bool& closed, const std::vector<std::function<void()>>& procedures) {
  rt.start([&rt, &closed, procedures] {
    WindowDesc d = plain("Frame");
    d.frame = true;
    Window frame(d);
    for (const auto& p : procedures) rt.start(p);
    while (frame.accept()) {
    }
    closed = true;
  });
}

}  // namespace

// A form that refuses close down (its user chose to stay) keeps the window under it out of the
// close down as well: when the form is finished later, that window and the program go on.
TEST(Threads, AFormThatRefusesCloseDownKeepsItsBrowseAndTheProgramGoingAfterwards) {
  Runtime rt;
  bool frameClosed = false;
  frameWith(rt, frameClosed, {browseWithForm});
  ui::Headless ui(rt);
  ui.activate(*ui.find("Browse"));
  ui.press("?OK");
  ASSERT_EQ(ui.top().title(), "Form");
  ui.activate(*ui.find("Frame"));
  ui.close();
  ASSERT_TRUE(ui.hasMessage());
  ui.answer(BUTTON_CANCEL);
  EXPECT_NE(ui.find("Form"), nullptr);
  ui.activate(*ui.find("Form"));
  ui.press("?OK");
  EXPECT_EQ(ui.find("Form"), nullptr);
  EXPECT_NE(ui.find("Browse"), nullptr);
  EXPECT_FALSE(frameClosed);

  // Asked again, with the form answered Yes this time, everything closes.
  ui.press("?OK");
  ui.activate(*ui.find("Frame"));
  ui.close();
  ASSERT_TRUE(ui.hasMessage());
  ui.answer(BUTTON_YES);
  EXPECT_TRUE(frameClosed);
  EXPECT_TRUE(rt.allEnded());
}

// The same while another thread still asks its user: the form that stayed keeps its browse
// when it is finished later, and the program stays.
TEST(Threads, AStayingFormKeepsItsBrowseWhileAnotherThreadIsStillAsking) {
  Runtime rt;
  bool frameClosed = false;
  frameWith(rt, frameClosed, {browseWithForm, [] {
                                Window other(plain("Other"));
                                askingForm(other);
                              }});
  ui::Headless ui(rt);
  ui.activate(*ui.find("Browse"));
  ui.press("?OK");
  ASSERT_NE(ui.find("Form"), nullptr);
  ui.activate(*ui.find("Frame"));
  ui.close();
  ASSERT_TRUE(ui.hasMessage());
  ui.answer(BUTTON_CANCEL);      // the first thread's form: the user stays
  ASSERT_TRUE(ui.hasMessage());  // the other thread still asks
  ui.activate(*ui.find("Form"));
  ui.press("?OK");  // the user finishes the form that stayed
  EXPECT_EQ(ui.find("Form"), nullptr);
  EXPECT_NE(ui.find("Browse"), nullptr) << "the browse under a form that refused was closed";
  ui.answer(BUTTON_YES);  // the other thread's window closes
  EXPECT_FALSE(frameClosed) << "the program ended although a user chose to stay";
}

TEST(Threads, HaltEndsEveryThreadAtOnceWithItsText) {
  Runtime rt;
  bool afterHalt = false;
  int unwound = 0;
  struct Guard {
    int& n;
    ~Guard() { ++n; }
  };
  rt.start([&] {
    Guard g{unwound};
    Window w(plain("Waiting"));
    while (w.accept()) {
    }
  });
  rt.start([&] {
    Guard g{unwound};
    Window w(plain("Halter"));
    while (w.accept()) {
      if (w.event() == EVENT_ACCEPTED) {
        rt.halt("Invalid File!");
        afterHalt = true;
      }
    }
  });
  ui::Headless ui(rt);
  ui.activate(*ui.find("Halter"));
  ui.press("?OK");
  EXPECT_TRUE(ui.halted());
  EXPECT_EQ(ui.haltText(), "Invalid File!");
  EXPECT_FALSE(afterHalt);
  EXPECT_EQ(unwound, 2);
  EXPECT_TRUE(rt.allEnded());
  EXPECT_TRUE(rt.windows().empty());
}

TEST(Threads, AnUnexpectedErrorHaltsWithItsReasonInsteadOfCrashing) {
  Runtime rt;
  rt.start([] { throw std::runtime_error("12345678.90 does not fit in 9.2"); });
  rt.runUntilIdle();
  EXPECT_TRUE(rt.halted());
  EXPECT_NE(rt.haltText().find("does not fit"), std::string::npos);
}

// A day's work starts and ends threads by the thousand: the ended ones are dropped (some left
// a window open, some started another on their way out), and the one still waiting answers.
TEST(Threads, EndedThreadsAreDroppedAndAWaitingThreadStillWorksAfterMany) {
  Runtime rt;
  ui::Headless ui(rt);
  std::vector<std::string> log;
  int waiting = rt.start([&] {
    Window w(plain("Waiting"));
    while (w.accept()) {
      if (w.event() == EVENT_ACCEPTED) log.push_back("OK pressed");
    }
  });
  ui.run();
  ASSERT_NE(rt.thread(waiting), nullptr);

  constexpr int kEnded = 3000;
  std::vector<std::unique_ptr<Window>> leftOpen;  // outlive their threads, closed by them
  for (int i = 0; i < kEnded; ++i) {
    rt.start([&, i] {
      if (i % 3 == 0) leftOpen.push_back(std::make_unique<Window>(plain("Left open")));
      if (i % 3 == 1) rt.start([] {});
    });
    if (i % 100 == 99) ui.run();
  }
  ui.run();
  EXPECT_EQ(rt.threadsStarted(), 1 + kEnded + kEnded / 3);
  ASSERT_EQ(rt.threads().size(), 1u);
  EXPECT_EQ(rt.thread(waiting), rt.threads().front().get());
  EXPECT_EQ(rt.thread(waiting + 1), nullptr);
  EXPECT_EQ(rt.windows().size(), 1u);
  leftOpen.clear();

  ui.press("?OK");
  EXPECT_EQ(log, (std::vector<std::string>{"OK pressed"}));
  ui.close();
  EXPECT_EQ(rt.thread(waiting), nullptr);
  EXPECT_TRUE(rt.threads().empty());
  EXPECT_TRUE(rt.allEnded());
}

// What a thread keeps of its own (its record buffers) goes with it when it is dropped.
TEST(Threads, AnEndedThreadsOwnStateGoesWithIt) {
  struct Counted : ThreadStates {
    int live = 0;
    std::shared_ptr<void> make() override {
      ++live;
      return std::shared_ptr<void>(new int(0), [this](void* p) {
        --live;
        delete static_cast<int*>(p);
      });
    }
    void enter(void*) override {}
  } states;
  Runtime::setThreadStates(&states);
  {
    Runtime rt;
    rt.start([&] {
      for (int i = 0; i < 100; ++i) rt.start([] {});
      rt.waitUntil([] { return false; });  // the starter stays, its children end
    });
    rt.runUntilIdle();
    EXPECT_EQ(rt.threads().size(), 1u);
    EXPECT_EQ(states.live, 0);
  }
  Runtime::setThreadStates(nullptr);
}

// An ended thread is kept until the pass that ran it is over, so the threads running beside it
// in that pass can still see it.
TEST(Threads, AThreadEndedInAPassIsStillThereForTheRestOfThePass) {
  Runtime rt;
  int first = rt.start([] {});
  bool seenEnded = false;
  rt.start([&] {
    const Thread* t = rt.thread(first);
    seenEnded = t && t->done;
  });
  rt.runUntilIdle();
  EXPECT_TRUE(seenEnded);
  EXPECT_TRUE(rt.threads().empty());
}

// Whatever marks the sanitizer keeps for a thread's stack (red zones of frames that never
// return) are gone once the stack is freed; otherwise the next mapping at those addresses (a
// font cache read at QApplication's end) reads as a stack overflow wherever it touches them.
TEST(Threads, AFreedStackLeavesNoSanitizerMarksBehind) {
#if !defined(QV_ASAN)
  GTEST_SKIP() << "only the sanitizer build keeps such marks";
#else
  constexpr std::uintptr_t kMarked = 4096;
  Runtime rt;
  std::uintptr_t marked = 0;
  rt.start([&] {
    char here = 0;
    // Well inside the stack, below every live frame, as an abandoned frame's red zone would be.
    marked = reinterpret_cast<std::uintptr_t>(&here) - kThreadStackBytes / 2;
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<void*>(marked), kMarked);
  });
  rt.runUntilIdle();
  ASSERT_TRUE(rt.allEnded());
  EXPECT_EQ(__asan_region_is_poisoned(reinterpret_cast<void*>(marked), kMarked), nullptr);
#endif
}

TEST(Threads, DeepCallChainsFitTheThreadStack) {
  Runtime rt;
  int depth = 0;
  std::function<void(int)> recurse = [&](int n) {
    char frame[512];
    frame[0] = static_cast<char>(n);
    depth = std::max(depth, n + (frame[0] & 0));
    if (n < 200) recurse(n + 1);
  };
  rt.start([&] { recurse(0); });
  rt.runUntilIdle();
  EXPECT_EQ(depth, 200);
}

TEST(Menus, ItemsReportAcceptedAndStandardItemsGoToTheFrontEnd) {
  Runtime rt;
  std::vector<int> accepted;
  rt.start([&] {
    WindowDesc d;
    d.title = "Quorvane";
    d.frame = true;
    auto add = [&](ControlKind k, std::string name, std::string text, std::string parent,
                   StdAction a = StdAction::None) {
      ControlDesc c;
      c.kind = k;
      c.name = std::move(name);
      c.text = std::move(text);
      c.parent = std::move(parent);
      c.action = a;
      d.controls.push_back(c);
    };
    add(ControlKind::Menu, "?FILEMENU", "&File", "");
    add(ControlKind::MenuItem, "?PRINTSETUP", "P&rint Setup...", "?FILEMENU",
        StdAction::PrintSetup);
    add(ControlKind::MenuItem, "", "-", "?FILEMENU");
    add(ControlKind::MenuItem, "?EXIT", "E&xit", "?FILEMENU", StdAction::Close);
    add(ControlKind::Menu, "?VIEW", "&View", "");
    add(ControlKind::MenuItem, "?VIEWLOCATIONS", "&ViewLocations", "?VIEW");
    Window w(d);
    while (w.accept()) {
      if (w.event() == EVENT_ACCEPTED) accepted.push_back(w.field());
    }
  });
  ui::Headless ui(rt);
  ui.chooseMenu("?VIEWLOCATIONS");
  ui.chooseMenu("?PRINTSETUP");
  EXPECT_EQ(accepted, (std::vector<int>{6}));
  EXPECT_EQ(ui.standardActions(), (std::vector<StdAction>{StdAction::PrintSetup}));
  ui.chooseMenu("?EXIT");
  EXPECT_TRUE(rt.allEnded());
}

TEST(Threads, CloseDownWaitsForAWindowThatAsksItsUserFirst) {
  Runtime rt;
  rt.start([&] {
    WindowDesc d = plain("Frame");
    d.frame = true;
    Window frame(d);
    rt.start([&] {
      Window w(plain("Form"));
      while (w.accept()) {
        if (w.event() == EVENT_CLOSEDOWN &&
            rt.message("Save?", "Update Cancelled", Icon::Question, BUTTON_YES | BUTTON_NO,
                       BUTTON_NO) != BUTTON_NO) {
          w.cycle();
        }
      }
    });
    while (frame.accept()) {
    }
  });
  ui::Headless ui(rt);
  ui.activate(*ui.find("Frame"));
  ui.close();
  ASSERT_TRUE(ui.hasMessage());
  ui.answer(BUTTON_NO);  // the form closes, and with it the program
  EXPECT_TRUE(rt.allEnded());
}
