// Threads on the desktop: message boxes, popups, modal windows and halts block only their own
// thread and are answered through their widgets, never through a nested event loop; timers,
// the wait cursor and the close box reach the model.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "tests/ui_qt/desk.h"

using namespace qv;
using namespace qv::testing;
using rt::ControlKind;

namespace {

// Builds a small window with a single ?OK button, which the tests press to make its procedure act.
// The title serves as the name too, and it is copied into the name before it is moved into the
// title; the other way round the name would be taken from a moved-from string.
rt::WindowDesc plain(std::string title, bool modal = false) {
  rt::WindowDesc d;
  d.name = title;
  d.title = std::move(title);
  d.modal = modal;
  d.at = {0, 0, 120, 50};
  d.controls = {rt::control(ControlKind::Button, "?OK", {40, 20, 40, 14}, "&OK")};
  return d;
}

// Finds the button by its window's title, so windows open together in one test need different
// titles, as in "Browse A" and "Browse A form".
QPushButton* ok(Desk& d, std::string_view title) { return d.widget<QPushButton>(title, "?OK"); }

}  // namespace

// Runs each case twice, on a fresh desktop: once answered with Escape and once with the box's
// close box. Both ways out must give the procedure a real answer from the box's own set of
// buttons.
TEST(MessageBoxes, IconButtonsDefaultAndEscapeFollowTheModel) {
  // The first three values go into message(), the Qt values are what the box must then show, and
  // the last two are the answers expected back. A default of 0 names no button: the Yes/No case
  // passes 0 and expects Yes, the first of the two.
  struct Case {
    rt::Icon icon;
    int buttons, defaultButton;
    QMessageBox::Icon qtIcon;
    QMessageBox::StandardButtons qtButtons;
    QMessageBox::StandardButton qtDefault;
    int onEscape, onCloseBox;
  };
  // The answer to Escape depends on the set: Cancel where there is one, No for Yes/No, and OK
  // where that is the only button. The last case has both No and Cancel, with No as the default,
  // and still expects Cancel, so Escape is told apart from Enter.
  const Case cases[] = {
      {rt::Icon::Exclamation, rt::BUTTON_OK, rt::BUTTON_OK, QMessageBox::Warning, QMessageBox::Ok,
       QMessageBox::Ok, rt::BUTTON_OK, rt::BUTTON_OK},
      {rt::Icon::Question, rt::BUTTON_YES | rt::BUTTON_NO, 0, QMessageBox::Question,
       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, rt::BUTTON_NO, rt::BUTTON_NO},
      {rt::Icon::Hand, rt::BUTTON_RETRY | rt::BUTTON_CANCEL, rt::BUTTON_RETRY,
       QMessageBox::Critical, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry,
       rt::BUTTON_CANCEL, rt::BUTTON_CANCEL},
      {rt::Icon::Asterisk, rt::BUTTON_YES | rt::BUTTON_NO | rt::BUTTON_CANCEL, rt::BUTTON_NO,
       QMessageBox::Information, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
       QMessageBox::No, rt::BUTTON_CANCEL, rt::BUTTON_CANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons);
    for (bool closeBox : {false, true}) {
      Desk d;
      int answer = 0;
      // The procedure stops inside message() and start() comes back with the box up, so the test
      // can look at it at once. The answer is written through the captured reference only when
      // message() returns.
      d.start([&] {
        rt::Window w(plain("Asker"));
        answer =
            rt::Runtime::current().message("Text", "Caption", c.icon, c.buttons, c.defaultButton);
      });
      ASSERT_EQ(d.fe().messageBoxes().size(), 1u);
      QMessageBox* b = d.fe().messageBoxes().front();
      EXPECT_EQ(b->icon(), c.qtIcon);
      EXPECT_EQ(b->standardButtons(), c.qtButtons);
      EXPECT_EQ(b->defaultButton(), b->button(c.qtDefault));
      if (closeBox) {
        b->close();
      } else {
        QTest::keyClick(b, Qt::Key_Escape);
      }
      d.flush();
      EXPECT_EQ(answer, closeBox ? c.onCloseBox : c.onEscape);
      EXPECT_TRUE(d.fe().messageBoxes().empty());
    }
  }
}

// Every button of every set the program asks with carries an access key: Alt and its letter
// press it. Enter still presses the default button, and the texts stay the buttons' names.
TEST(MessageBoxes, EveryButtonHasAnAccessKeyAndEnterPressesTheDefault) {
  struct Key {
    int button;
    const char* text;
    Qt::Key letter;
  };
  const Key keys[] = {
      {rt::BUTTON_OK, "&OK", Qt::Key_O},        {rt::BUTTON_YES, "&Yes", Qt::Key_Y},
      {rt::BUTTON_NO, "&No", Qt::Key_N},        {rt::BUTTON_ABORT, "&Abort", Qt::Key_A},
      {rt::BUTTON_RETRY, "&Retry", Qt::Key_R},  {rt::BUTTON_IGNORE, "&Ignore", Qt::Key_I},
      {rt::BUTTON_CANCEL, "&Cancel", Qt::Key_C}};
  struct Set {
    int buttons, defaultButton;
  };
  // Several defaults are not the first button of their set, such as Cancel of OK/Cancel and Retry
  // of Abort/Retry/Ignore. An Enter that merely pressed the first button would fail there.
  const Set sets[] = {{rt::BUTTON_OK, rt::BUTTON_OK},
                      {rt::BUTTON_OK | rt::BUTTON_CANCEL, rt::BUTTON_CANCEL},
                      {rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_YES},
                      {rt::BUTTON_YES | rt::BUTTON_NO | rt::BUTTON_CANCEL, rt::BUTTON_NO},
                      {rt::BUTTON_RETRY | rt::BUTTON_CANCEL, rt::BUTTON_CANCEL},
                      {rt::BUTTON_ABORT | rt::BUTTON_RETRY | rt::BUTTON_IGNORE, rt::BUTTON_RETRY}};
  Desk d;
  // Opens a box and hands it back with the keyboard on it. The caller's answer is captured by
  // reference and written later, so it must outlive the box. A lambda that returns a value cannot
  // use ASSERT, hence the EXPECT followed by a null return for the caller to check; the cast gives
  // both returns one type.
  auto ask = [&](const Set& set, int& answer) {
    d.start([&] {
      rt::Window w(plain("Asker"));
      answer = rt::Runtime::current().message("Text", "Caption", rt::Icon::Question, set.buttons,
                                              set.defaultButton);
    });
    EXPECT_EQ(d.fe().messageBoxes().size(), 1u);
    if (d.fe().messageBoxes().empty()) return static_cast<QMessageBox*>(nullptr);
    // The keys go where the user's would: to the box in front, with the keyboard.
    QMessageBox* box = d.fe().messageBoxes().front();
    box->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(box));
    return box;
  };
  // Keys go to the focused widget when it belongs to the box, otherwise to the box itself, so a
  // focus left in another window does not draw them away.
  auto keyTo = [](QMessageBox* box) {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == box ? focus : static_cast<QWidget*>(box);
  };
  // All sets share one desktop, so each box has to be answered before the next is asked.
  // Yes/No/Cancel, for example, opens four boxes: one for each of its three access keys and a last
  // one for Enter.
  for (const Set& set : sets) {
    for (const Key& k : keys) {
      if (!(set.buttons & k.button)) continue;
      SCOPED_TRACE(std::string(k.text) + " of " + std::to_string(set.buttons));
      int answer = 0;
      QMessageBox* box = ask(set, answer);
      ASSERT_NE(box, nullptr);
      bool shown = false;
      for (QAbstractButton* b : box->buttons()) shown = shown || b->text() == k.text;
      EXPECT_TRUE(shown);
      QTest::keyClick(keyTo(box), k.letter, Qt::AltModifier);
      // An access key clicks its button as the eye can follow: pressed, then released a moment
      // later.
      EXPECT_TRUE(QTest::qWaitFor([&] { return answer != 0; }));
      d.flush();
      EXPECT_EQ(answer, k.button);
      EXPECT_TRUE(d.fe().messageBoxes().empty());
    }
    int answer = 0;
    QMessageBox* box = ask(set, answer);
    ASSERT_NE(box, nullptr);
    QTest::keyClick(keyTo(box), Qt::Key_Return);
    d.flush();
    EXPECT_EQ(answer, set.defaultButton) << "Enter, in " << set.buttons;
  }
}

// Two threads run side by side. While the first waits in message(), its window must ignore input
// and the second must go on; once answered, the first takes clicks again.
TEST(MessageBoxes, ABoxBlocksOnlyItsOwnThread) {
  Desk d;
  std::vector<std::string> log;
  int answer = 0;
  d.start([&] {
    rt::Window w(plain("Asker"));
    while (w.accept()) {
      if (w.event() == rt::EVENT_ACCEPTED) {
        log.push_back("asker asks");
        answer = rt::Runtime::current().message("Save?", "Question", rt::Icon::Question,
                                                rt::BUTTON_YES | rt::BUTTON_NO, rt::BUTTON_YES);
      }
    }
  });
  d.start([&] {
    rt::Window w(plain("Other"));
    while (w.accept()) {
      if (w.event() == rt::EVENT_ACCEPTED) log.push_back("other works");
    }
  });
  QTest::mouseClick(ok(d, "Asker"), Qt::LeftButton);
  ASSERT_EQ(d.fe().messageBoxes().size(), 1u);
  // The other thread's window goes on working while the box waits.
  QTest::mouseClick(ok(d, "Other"), Qt::LeftButton);
  // The asking window takes nothing until the box is answered.
  QTest::mouseClick(ok(d, "Asker"), Qt::LeftButton);
  QTest::keyClick(ok(d, "Asker"), Qt::Key_Return);
  // Exactly two entries: a click or key let through to the asking window would have added a second
  // "asker asks", or a second box.
  EXPECT_EQ(log, (std::vector<std::string>{"asker asks", "other works"}));
  EXPECT_EQ(d.fe().messageBoxes().size(), 1u);
  QTest::mouseClick(d.fe().messageBoxes().front()->button(QMessageBox::No), Qt::LeftButton);
  EXPECT_EQ(answer, rt::BUTTON_NO);
  QTest::mouseClick(ok(d, "Asker"), Qt::LeftButton);
  // The last entry before this click was "other works", so finding "asker asks" here shows that
  // the window takes input again.
  EXPECT_EQ(log.back(), "asker asks");
  QTest::mouseClick(d.fe().messageBoxes().front()->button(QMessageBox::Yes), Qt::LeftButton);
  EXPECT_EQ(answer, rt::BUTTON_YES);
}

TEST(ModalWindows, AModalWindowStandsOverItsOwnThreadsWindowAndBlocksOnlyThat) {
  Desk d;
  std::vector<std::string> log;
  // The form's loop runs inside the parent's, so the parent's accept() is not reached again until
  // the form is closed. The name is taken by value, so each thread keeps its own copy for its log
  // entries.
  auto parent = [&](std::string name) {
    rt::Window w(plain(name));
    while (w.accept()) {
      if (w.event() != rt::EVENT_ACCEPTED) continue;
      log.push_back(name + " opens its form");
      rt::Window child(plain(name + " form", true));
      while (child.accept()) {
        if (child.event() == rt::EVENT_ACCEPTED) child.post(rt::EVENT_CLOSEWINDOW);
      }
      log.push_back(name + " form closed");
    }
  };
  d.start([&] { parent("Browse A"); });
  d.start([&] { parent("Browse B"); });
  ui::WindowView& a = d.view("Browse A");
  // Moved from where it opened, so that the form has to follow its parent to share its centre.
  a.subWindow()->move(200, 150);
  QTest::mouseClick(ok(d, "Browse A"), Qt::LeftButton);
  ui::WindowView& form = d.view("Browse A form");
  ASSERT_NE(form.subWindow(), nullptr);  // a child of the frame like any other window
  EXPECT_EQ(form.subWindow()->geometry().center(), a.subWindow()->geometry().center());
  EXPECT_EQ(d.fe().mdiArea()->activeSubWindow(), form.subWindow());

  // Browse A is covered by its form; clicking it brings the form back to the front.
  d.fe().mdiArea()->setActiveSubWindow(d.view("Browse B").subWindow());
  QTest::mouseClick(ok(d, "Browse A"), Qt::LeftButton);
  EXPECT_EQ(d.fe().mdiArea()->activeSubWindow(), form.subWindow());
  // The other thread is not held up.
  QTest::mouseClick(ok(d, "Browse B"), Qt::LeftButton);
  QTest::mouseClick(ok(d, "Browse B form"), Qt::LeftButton);
  QTest::mouseClick(ok(d, "Browse A form"), Qt::LeftButton);
  d.flush();
  // The form of Browse B closes first although it opened second: neither thread waits for the
  // other's form.
  EXPECT_EQ(log, (std::vector<std::string>{"Browse A opens its form", "Browse B opens its form",
                                           "Browse B form closed", "Browse A form closed"}));
  EXPECT_EQ(d.fe().mdiArea()->subWindowList().size(), 2u);
}

// In the popup's text a bar parts the items, a tilde disables one and a lone hyphen is a
// separator. A disabled item still takes a number, so Insert is 1, Change 2 and Select 3. The
// procedure asks twice in a row: the first popup is answered by a choice, the second by closing
// it.
TEST(Popups, APopupShowsTheModelsItemsAndAnswersWithTheChosenNumber) {
  Desk d;
  std::vector<int> choices;
  d.start([&] {
    rt::Window w(plain("Browse"));
    while (w.accept()) {
      if (w.event() != rt::EVENT_ACCEPTED) continue;
      for (int i = 0; i < 2; ++i) {
        choices.push_back(rt::Runtime::current().popup("&Insert|~&Change|-|&Select"));
      }
    }
  });
  // Popups close when the application's activation changes: let the first activation happen.
  d.fe().mainWindow()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(d.fe().mainWindow()));
  d.flush();
  QTest::mouseClick(ok(d, "Browse"), Qt::LeftButton);
  QMenu* menu = d.fe().popupMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  QList<QAction*> items = menu->actions();
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0]->text(), "&Insert");
  EXPECT_FALSE(items[1]->isEnabled());
  EXPECT_TRUE(items[2]->isSeparator());
  shotWithDialogs(d.fe(), "popup");
  items[3]->trigger();  // the third item: separators take no number
  ASSERT_EQ(choices, std::vector<int>{3});
  // Clicked away: nothing chosen.
  QMenu* second = d.fe().popupMenu();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, menu);
  EXPECT_TRUE(second->isVisible());
  second->hide();
  d.flush();
  EXPECT_EQ(choices, (std::vector<int>{3, 0}));
  EXPECT_EQ(d.fe().popupMenu(), nullptr);
}

TEST(Timers, AWindowsTimerFiresWhileTheEventLoopRuns) {
  Desk d;
  int ticks = 0;
  d.start([&] {
    rt::WindowDesc desc = plain("Progress");
    desc.timer = 2;
    rt::Window w(desc);
    while (w.accept()) {
      // The count goes up on timer events only, as the second test is skipped for others. The
      // third tick closes the window.
      if (w.event() == rt::EVENT_TIMER && ++ticks == 3) w.post(rt::EVENT_CLOSEWINDOW);
    }
  });
  EXPECT_EQ(ticks, 0);  // only the event loop's clock makes timers fire
  QTRY_COMPARE_WITH_TIMEOUT(ticks, 3, 5000);
  EXPECT_EQ(d.find("Progress"), nullptr);
  EXPECT_TRUE(d.runtime().allEnded());
}

TEST(Cursor, TheWaitCursorFollowsTheModel) {
  Desk d;
  d.start([&] {
    rt::Window w(plain("Posting"));
    bool on = false;
    while (w.accept()) {
      // Each press flips the flag and passes on its new value: the first turns the wait cursor on,
      // the second off.
      if (w.event() == rt::EVENT_ACCEPTED) rt::Runtime::current().setWaitCursor(on = !on);
    }
  });
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  QTest::mouseClick(ok(d, "Posting"), Qt::LeftButton);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  QTest::mouseClick(ok(d, "Posting"), Qt::LeftButton);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(CloseBox, TheCloseBoxAsksTheProcedureWhichMayKeepItsWindow) {
  Desk d;
  int asked = 0;
  d.start([&] {
    rt::Window w(plain("Update Location"));
    while (w.accept()) {
      // On the first request cycle() keeps the window open; on the second the count is 2, nothing
      // steps in and the loop ends.
      if (w.event() == rt::EVENT_CLOSEWINDOW && ++asked == 1) w.cycle();
    }
  });
  QMdiSubWindow* sub = d.view("Update Location").subWindow();
  sub->close();
  d.flush();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(sub->isVisible());
  sub->close();
  d.flush();
  EXPECT_EQ(asked, 2);
  // Looked up by title, because the pointer to the subwindow may no longer be valid once the
  // window has closed.
  EXPECT_EQ(d.find("Update Location"), nullptr);
  EXPECT_TRUE(d.fe().mdiArea()->subWindowList().empty());
}

// One thread halts while another merely waits for events. The halt must end both and close their
// windows, yet leave its own box up until OK is pressed, and only then is the program finished.
TEST(Halt, AHaltIsShownWithItsTextAndTheProgramEndsWhenItIsRead) {
  Desk d;
  d.start([&] {
    rt::Window w(plain("Waiting"));
    while (w.accept()) {
    }
  });
  d.start([&] {
    rt::Window w(plain("Halter"));
    while (w.accept()) {
      if (w.event() == rt::EVENT_ACCEPTED)
        rt::Runtime::current().halt("Invalid File! QVINV: Keys damaged");
    }
  });
  QTest::mouseClick(ok(d, "Halter"), Qt::LeftButton);
  QMessageBox* box = d.fe().haltBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->text(), "Invalid File! QVINV: Keys damaged");
  EXPECT_TRUE(d.runtime().allEnded());
  EXPECT_TRUE(d.fe().mdiArea()->subWindowList().empty());
  EXPECT_FALSE(d.fe().finished());  // not before the user has read it
  shotWithDialogs(d.fe(), "halt");
  QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  EXPECT_TRUE(d.fe().finished());
}
