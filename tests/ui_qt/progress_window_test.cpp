// The reports' progress window on the desktop: its two lines centred over the thermometer.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QLabel>
#include <QProgressBar>

#include "engines/report_run.h"
#include "tests/ui_qt/desk.h"

using namespace qv;
using namespace qv::testing;

TEST(ProgressWindow, TextsAreCentredAndNothingIsClipped) {
  Desk d;
  // A report runs from the frame: the window area is on screen before its progress window opens.
  d.start([] {
    rt::WindowDesc desc;
    desc.title = "Behind";
    desc.at = {0, 0, 100, 40};
    rt::Window w(desc);
    while (w.accept()) {
    }
  });
  d.flush();
  d.start([] {
    rt::Window w(engines::progressWindow("CUSTOMERLIST"));
    w.setTitle("Generating Report");
    w.setText(w.feq("?PROGRESS:USERSTRING"), "Printing Customer Phones..");
    w.setText(w.feq("?PROGRESS:PCTTEXT"), " 42% Completed");
    w.setProgress(w.feq("?PROGRESS:THERMOMETER"), 42);
    while (w.accept()) {
    }
  });
  rt::Window& w = d.window("Generating Report");
  for (const char* name : {"?PROGRESS:USERSTRING", "?PROGRESS:PCTTEXT"}) {
    auto* label = d.widget<QLabel>("Generating Report", name);
    ASSERT_NE(label, nullptr) << name;
    EXPECT_TRUE(label->alignment() & Qt::AlignHCenter) << name;
  }
  EXPECT_EQ(d.widget<QProgressBar>("Generating Report", "?PROGRESS:THERMOMETER")->value(), 42);
  EXPECT_TRUE(layoutFaults(w, d.view("Generating Report")).empty());
  // It opens in the middle of the frame's window area, not in a corner of it.
  QWidget* window = d.view("Generating Report").outer();
  QWidget* area = window->parentWidget();
  ASSERT_NE(area, nullptr);
  QPoint off = window->frameGeometry().center() - area->rect().center();
  EXPECT_LE(std::abs(off.x()), 1);
  EXPECT_LE(std::abs(off.y()), 1);
  shot(d.view("Generating Report").outer(), "progress_window");
}
