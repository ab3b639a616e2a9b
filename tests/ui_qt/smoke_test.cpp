// The program's frame on the desktop front-end, end to end: every menu opens with the model's
// items, every procedure that is part of the program starts from its item or button in a window
// of its own, and Exit closes everything and ends every thread. Screenshots go to build/.../shots.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cctype>
#include <set>

#include "platform/runtime/procedures.h"
#include "shell/frame.h"
#include "tests/ui_qt/desk.h"

using namespace qv;
using namespace qv::testing;

namespace {

// Procedures may ask something when they start; the smoke test answers with the default
// button and says what was asked.
void answerAnyMessage(Desk& d, const std::string& after) {
  for (int guard = 0; guard < 5 && !d.fe().messageBoxes().empty(); ++guard) {
    QMessageBox* b = d.fe().messageBoxes().front();
    ADD_FAILURE() << after << " asked: " << b->text().toStdString();
    QTest::mouseClick(b->defaultButton() ? b->defaultButton() : b->buttons().front(),
                      Qt::LeftButton);
  }
}

}  // namespace

TEST(Smoke, TheFrameOpensEveryMenuStartsWhatExistsAndClosesCleanly) {
  Desk d;
  d.start(MAIN, "MAIN");
  QMainWindow* mw = d.fe().mainWindow();
  ASSERT_TRUE(mw->isVisible());
  EXPECT_EQ(mw->windowTitle(), "Quorvane");
  rt::Window& frame = d.window("Quorvane");
  ui::WindowView& fv = *d.fe().view(frame);
  d.flush();
  shot(mw, "frame_empty");

  std::vector<QString> titles;
  for (QAction* a : mw->menuBar()->actions()) titles.push_back(a->text());
  EXPECT_EQ(titles, (std::vector<QString>{"&File", "&Win", "&View", "&Sales", "&Purchs", "&Custs",
                                          "&Lists", "Inv &Rpts", "&Reset", "&ARec", "&Help"}));

  // Every menu opens, showing the model's items with their state.
  for (const rt::Control& m : frame.controls()) {
    if (m.desc.kind != rt::ControlKind::Menu) continue;
    SCOPED_TRACE(m.desc.name);
    QMenu* menu = fv.menu(m.feq);
    ASSERT_NE(menu, nullptr);
    menu->popup(mw->mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(menu->isVisible());
    std::vector<std::pair<QString, bool>> drawn, model;
    for (QAction* a : menu->actions()) {
      if (!a->isSeparator()) drawn.emplace_back(a->text(), a->isEnabled());
    }
    for (const rt::Control& item : frame.controls()) {
      if (item.desc.kind == rt::ControlKind::MenuItem && item.desc.parent == m.desc.name &&
          item.text != "-") {
        model.emplace_back(ui::mnemonicText(item.text), item.enabled);
      }
    }
    EXPECT_EQ(drawn, model);
    if (m.desc.name == "?VIEW") shotWithDialogs(d.fe(), "frame_view_menu");
    menu->hide();
  }
  d.flush();

  // Every item and button whose procedure exists starts it; the others cannot be chosen.
  std::set<std::string> started;
  for (const FrameCommand& c : frameCommands()) {
    if (c.procedure.empty()) continue;
    SCOPED_TRACE(c.control);
    int f = frame.feq(c.control);
    bool exists = rt::findProcedure(c.procedure) != nullptr;
    int before = d.runtime().threadsStarted();
    if (frame.control(f).desc.kind == rt::ControlKind::Button) {
      auto* b = qobject_cast<QPushButton*>(fv.widget(f));
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->isEnabled(), exists);
      if (exists) QTest::mouseClick(b, Qt::LeftButton);
    } else {
      QAction* a = fv.action(f);
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->isEnabled(), exists);
      if (exists) a->trigger();
    }
    d.flush();
    answerAnyMessage(d, c.procedure);
    if (!exists) continue;
    started.insert(c.procedure);
    ASSERT_EQ(d.runtime().threadsStarted(), before + 1);
    // It runs in a window of its own inside the frame, or has already finished its work and gone.
    if (const rt::Thread* t = d.runtime().thread(before + 1)) {
      EXPECT_EQ(t->name, c.procedure);
      EXPECT_NE(t->top(), nullptr);
    }
  }
  std::cout << "[          ] procedures started from the frame: " << started.size() << "\n";

  // Every window is drawn readable: nothing cut off, nothing covering anything else.
  for (rt::Window* w : d.runtime().windows()) {
    if (w->desc().frame) continue;
    ui::WindowView* v = d.fe().view(*w);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->outer()->isVisible()) << w->title();
    EXPECT_EQ(layoutFaults(*w, *v), std::vector<std::string>{}) << w->title();
    std::string name = "window_" + w->desc().name;
    for (char& ch : name) {
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    shot(v->outer(), name);
  }
  EXPECT_EQ(layoutFaults(frame, fv), std::vector<std::string>{});
  fv.action(frame.feq("?TILE"))->trigger();
  d.flush();
  shot(mw, "frame_tiled");
  fv.action(frame.feq("?CASCADE"))->trigger();
  d.flush();
  shot(mw, "frame");

  fv.action(frame.feq("?EXIT"))->trigger();
  d.flush();
  answerAnyMessage(d, "Exit");
  EXPECT_TRUE(d.runtime().allEnded());
  EXPECT_TRUE(d.runtime().windows().empty());
  EXPECT_TRUE(d.fe().finished());
  EXPECT_TRUE(d.fe().mdiArea()->subWindowList().empty());
  EXPECT_FALSE(mw->isVisible());
}

TEST(Smoke, AMessageBoxShowsItsIconButtonsAndDefaultAndAnswersWithThePressedButton) {
  Desk d;
  d.start(MAIN, "MAIN");
  int answer = 0;
  d.start([&] {
    rt::WindowDesc wd;
    wd.name = "UPDATELOCATIONS$FORMWINDOW";
    wd.title = "Update Location";
    wd.at = {0, 0, 160, 60};
    wd.controls = {rt::control(rt::ControlKind::Prompt, "?LOCPROMPT", {6, 8, 40, 10}, "&Location:"),
                   rt::control(rt::ControlKind::Entry, "?LOC:LOCNO", {50, 8, 60, 10}, ""),
                   rt::control(rt::ControlKind::Button, "?OK", {60, 40, 45, 14}, "OK"),
                   rt::control(rt::ControlKind::Button, "?CANCEL", {110, 40, 45, 14}, "Cancel")};
    rt::Window w(wd);
    while (w.accept()) {
      if (w.event() == rt::EVENT_OPENWINDOW) {
        answer = rt::Runtime::current().message(
            "Do you want to save the changes to this record?", "Update Cancelled",
            rt::Icon::Question, rt::BUTTON_YES | rt::BUTTON_NO | rt::BUTTON_CANCEL, rt::BUTTON_YES);
        w.post(rt::EVENT_CLOSEWINDOW);
      }
    }
  });
  auto boxes = d.fe().messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  QMessageBox* b = boxes.front();
  EXPECT_TRUE(b->isVisible());
  EXPECT_EQ(b->windowTitle(), "Update Cancelled");
  EXPECT_EQ(b->text(), "Do you want to save the changes to this record?");
  EXPECT_EQ(b->icon(), QMessageBox::Question);
  EXPECT_EQ(b->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(b->defaultButton(), b->button(QMessageBox::Yes));
  shot(b, "message_box");
  shotWithDialogs(d.fe(), "message_box_over_frame");

  QTest::mouseClick(b->button(QMessageBox::No), Qt::LeftButton);
  d.flush();
  EXPECT_EQ(answer, rt::BUTTON_NO);
  EXPECT_TRUE(d.fe().messageBoxes().empty());
  EXPECT_EQ(d.find("Update Location"), nullptr);

  d.fe().closeFrame();
  d.flush();
  EXPECT_TRUE(d.runtime().allEnded());
}
