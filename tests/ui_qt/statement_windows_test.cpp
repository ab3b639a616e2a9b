// The statements prompt and the print-preview library's window on the desktop: every text and
// button readable in full, none over another or outside its window, the page drawn in the
// library's window. A picture of each goes to the shots folder for people to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>

#include "platform/print/spool.h"
#include "platform/ui_qt/hooks.h"
#include "platform/ui_qt/print_render.h"
#include "preview_library/zantrp16.h"
#include "reports/statements.h"
#include "tests/support/library_preview.h"
#include "tests/support/scoped_env.h"
#include "tests/ui_qt/desk.h"

using namespace qv;
using namespace qv::testing;

TEST(StatementWindows, ThePromptIsReadableInFull) {
  Desk d;
  ASSERT_NE(openReadable(
                d, [] { reports::PRSTATEMENTPR(); }, "PRINT MONTHLY STATEMENTS",
                "reports_statements_prompt"),
            nullptr);
  closeAndSettle(d, "PRINT MONTHLY STATEMENTS");
  EXPECT_EQ(d.find("PRINT MONTHLY STATEMENTS"), nullptr);
}

TEST(StatementWindows, TheLibrarysPreviewIsReadableInFullWithItsPageDrawn) {
  Desk d;
  // Page images drawn as the program draws them, for this test.
  ui::setImagePainter([](QPainter& p, const QRect& target, const QString& image) {
    return ui::paintImageControl(p, QRectF(target), image.toStdString());
  });
  print::PageImageQueue queue;
  addNumberedPages(queue, 3);
  zantrp::Report report{"STATEMENTS", print::currentPrinter()};
  int16_t result = 0;
  const char* title = "Report Preview   [PDF file on FILE:]";
  QWidget* frame = openReadable(
      d, [&] { result = PRINTPREVIEW(&queue, &report, 0, 1, ""); }, title,
      "preview_library_window");
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(d.widget(title, "?PAGEDISPLAY"), nullptr);
  closeAndSettle(d, title);
  EXPECT_EQ(result, zantrp::kNotPrinted);
  print::discardPages(queue);
  ui::setImagePainter({});
}

namespace {

QDialog* printSetup() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* d = qobject_cast<QDialog*>(w);
    if (d && d->isVisible() && d->windowTitle() == "Print Setup") return d;
  }
  return nullptr;
}

}  // namespace

TEST(StatementWindows, TheLibrarysPrintingOptionsWaitForPrintSetupOnTheDesktop) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has printers";
  Desk d;
  qv::testing::TempDir prints("qv-preview-prints");
  print::PageImageQueue queue;
  addNumberedPages(queue, 2);
  zantrp::Report report{"STATEMENTS", print::currentPrinter()};
  int16_t result = 0;
  bool returned = false;
  d.start([&] {
    result = PRINTPREVIEW(&queue, &report, 0, 1, "");
    returned = true;
  });
  const char* title = "Report Preview   [PDF file on FILE:]";
  auto press = [&] {
    auto* b = d.widget<QPushButton>(title, "?PRINTOPTIONS");
    ASSERT_NE(b, nullptr);
    b->click();
    d.flush();
  };
  // Cancelled: the window goes on.
  press();
  QDialog* setup = printSetup();
  ASSERT_NE(setup, nullptr);
  setup->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  d.flush();
  EXPECT_FALSE(returned);
  EXPECT_NE(d.find(title), nullptr);
  // Taken, on the report's own printer: the window closes and leaves the printing to its caller.
  press();
  setup = printSetup();
  ASSERT_NE(setup, nullptr);
  setup->findChild<QLineEdit*>("printFolder")
      ->setText(QString::fromStdString(prints.path().string()));
  setup->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  d.flush();
  EXPECT_TRUE(returned);
  EXPECT_EQ(result, zantrp::kPrinted);
  EXPECT_EQ(d.find(title), nullptr);
  EXPECT_EQ(queue.records(), 2);
  print::discardPages(queue);
  print::setPrintFolder({});
  print::currentPrinter() = print::PrinterSettings{};
}
