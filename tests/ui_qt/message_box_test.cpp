// Message boxes on the desktop: whatever the length of their text, they stay inside the screen
// and show all of it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "tests/ui_qt/desk.h"

using namespace qv;
using namespace qv::testing;

namespace {

// One text to show. The name ends up in the test's name and the picture's, so it may hold only
// letters, digits and underscores, as GoogleTest demands.
struct LongText {
  const char* name;
  std::string text;
};

class MessageBoxText : public ::testing::TestWithParam<LongText> {};

TEST_P(MessageBoxText, StaysInsideTheScreenAndShowsAllOfIt) {
  Desk d;
  const std::string text = GetParam().text;
  // start() comes back while the box is still open, which lets the test look at it. The text is
  // held by reference and must outlive the box.
  d.start([&] {
    rt::Runtime::current().message(text, "File Access Error", rt::Icon::Exclamation, rt::BUTTON_OK,
                                   rt::BUTTON_OK);
  });
  auto boxes = d.fe().messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  QMessageBox* b = boxes.front();
  QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The frame counts as well as the contents, and the available area leaves out what the system
  // keeps for itself, such as a task bar.
  EXPECT_TRUE(screen.contains(b->frameGeometry()))
      << b->frameGeometry().width() << "x" << b->frameGeometry().height();
  // Zero-width spaces let a long run break across lines and cannot be seen, so they are taken out
  // before comparing. text() returns a copy; the box is not changed.
  EXPECT_EQ(b->text().remove(QChar(0x200B)).toStdString(), text);
  shot(b, std::string("message_box_") + GetParam().name);
  // Answers the box, so that the procedure waiting on it can end before the desk goes.
  b->button(QMessageBox::Ok)->click();
  d.flush();
}

// The 300 letters in a row offer no blank to wrap at, which tests the width.
const std::string kSchema =
    "Error: (SQLite 11 (malformed database schema (CUSTOMER) - near \"(\": syntax error)) "
    "accessing /srv/shared/quorvane/data/branch-office-north/2026/" +
    std::string(300, 'x') + "/quorvane.db.  Press OK to end this application.";

INSTANTIATE_TEST_SUITE_P(Texts, MessageBoxText,
                         ::testing::Values(LongText{"APathWithoutBlanks", kSchema},
                                           LongText{"ManyWords",
                                                    [] {
                                                      // word0 to word119 make 850 characters with their
                                                      // blanks, which wrap easily and test the height. The
                                                      // closing "end." would be missing if the tail were
                                                      // cut.
                                                      std::string t;
                                                      for (int i = 0; i < 120; ++i)
                                                        t += "word" + std::to_string(i) + " ";
                                                      return t + "end.";
                                                    }()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
