// The statements prompt and the print-preview library's window on the desktop: every text and
// button readable in full, none over another or outside its window, the page drawn in the
// library's window. A picture of each goes to the shots folder for people to look at.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPainter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "platform/print/spool.h"
#include "platform/ui_qt/hooks.h"
#include "platform/ui_qt/print_render.h"
#include "platform/ui_qt/print_service.h"
#include "platform/ui_qt/print_setup.h"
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

// The paper as drawn in an image control: the white area on its picture, in pixels.
QRect paperIn(QWidget* image) {
  QImage shown = image->grab().toImage();
  QRect paper;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      if (shown.pixel(x, y) == qRgb(255, 255, 255)) paper |= QRect(x, y, 1, 1);
    }
  }
  return paper;
}

QScrollBar* bar(QWidget* image, Qt::Orientation way) {
  for (QScrollBar* b : image->findChildren<QScrollBar*>()) {
    if (b->orientation() == way) return b;
  }
  return nullptr;
}

// How far the picture reaches one way, when its bar is shown: what is on view and what is not.
int scrolledLength(QScrollBar* b) { return b->maximum() - b->minimum() + b->pageStep(); }

}  // namespace

// The page of the library's window is drawn at the zoom the window chose: fitted to the display,
// at a share of the paper's size, and twice the fitted size after a zoom-in click, with scroll
// bars and the wheel and keys scrolling it when it is larger than the display.
TEST(StatementWindows, TheLibrarysPageIsDrawnAtItsZoomAndScrolls) {
  Desk d;
  ui::installPageDrawing();
  print::PageImageQueue queue;
  addNumberedPages(queue, 2);
  zantrp::Report report{"STATEMENTS", print::currentPrinter()};
  d.start([&] { PRINTPREVIEW(&queue, &report, 0, 1, ""); });
  const char* title = "Report Preview   [PDF file on FILE:]";
  QWidget* page = d.widget(title, "?PAGEDISPLAY");
  ASSERT_NE(page, nullptr);
  QWidget* window = d.view(title).outer();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QScrollBar* across = bar(page, Qt::Horizontal);
  QScrollBar* down = bar(page, Qt::Vertical);
  ASSERT_NE(across, nullptr);
  ASSERT_NE(down, nullptr);
  const ui::DialogUnits& du = d.view(title).units();
  // The letter page at 100 per cent: 8.5 by 11 inches of 64 dialog units.
  const int fullW = static_cast<int>(std::lround(544 * du.perX));
  const int fullH = static_cast<int>(std::lround(704 * du.perY));
  auto zoomTo = [&](const char* percent) {
    auto* box = d.widget<QAbstractSpinBox>(title, "?ZOOMPCT");
    ASSERT_NE(box, nullptr);
    QLineEdit* edit = box->findChild<QLineEdit*>();
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, percent);
    QTest::keyClick(edit, Qt::Key_Return);
    d.flush();
  };
  auto zoomShown = [&] {
    std::string t = d.window(title).control("?ZOOMPCT").screen;
    return t.substr(std::min(t.size(), t.find_first_not_of(' ')));
  };

  // Fitted: the whole page in the display, as tall as it, no bars.
  QRect fitted = paperIn(page);
  EXPECT_TRUE(across->isHidden());
  EXPECT_TRUE(down->isHidden());
  EXPECT_TRUE(page->rect().contains(fitted));
  EXPECT_GE(fitted.height(), page->height() - 8);
  EXPECT_NEAR(fitted.width() * 1.0 / fitted.height(), 8.5 / 11, 0.02);
  shot(window, "preview_library_zoom_fitted");

  // At 100 per cent the page takes its paper's size: taller than the display, not wider.
  zoomTo("100");
  ASSERT_EQ(zoomShown(), "100") << d.window(title).control("?PAGEDISPLAY").zoom;
  EXPECT_TRUE(across->isHidden());
  ASSERT_FALSE(down->isHidden());
  EXPECT_EQ(scrolledLength(down), fullH);
  EXPECT_NEAR(paperIn(page).width(), fullW, 2);

  // At 200 per cent twice that, each way, with both bars.
  zoomTo("200");
  ASSERT_FALSE(across->isHidden());
  ASSERT_FALSE(down->isHidden());
  EXPECT_NEAR(scrolledLength(across), 2 * fullW, 1);
  EXPECT_NEAR(scrolledLength(down), 2 * fullH, 1);
  EXPECT_EQ(paperIn(page).size(), page->size() - QSize(down->width(), across->height()))
      << "the paper fills all that is on view";
  // The wheel scrolls down, and across when turned that way.
  int was = down->value();
  QWheelEvent wheel(QPointF(50, 50), page->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(page, &wheel);
  EXPECT_GT(down->value(), was);
  was = across->value();
  QWheelEvent sideways(QPointF(50, 50), page->mapToGlobal(QPointF(50, 50)), {}, QPoint(-120, 0),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(page, &sideways);
  EXPECT_GT(across->value(), was);
  across->setValue(0);
  down->setValue(0);
  shot(window, "preview_library_zoom_200");

  // Smaller than fitted, the page stands in the middle of the display; full height fits it
  // again. A zoom-in click then doubles the fitted size, the part of the page clicked staying
  // under the mouse, and the keys scroll it from there.
  zoomTo("25");
  EXPECT_TRUE(down->isHidden());
  QRect quarter = paperIn(page);
  EXPECT_LT(quarter.height(), fitted.height());
  EXPECT_NEAR(quarter.center().x(), fitted.center().x(), 2);
  QTest::mouseClick(d.widget(title, "?FULLHEIGHT"), Qt::LeftButton);
  d.flush();
  EXPECT_EQ(paperIn(page), fitted);
  const QPoint clicked = fitted.topLeft() + QPoint(80, 60);
  QTest::mouseClick(page, Qt::LeftButton, {}, clicked);
  d.flush();
  EXPECT_EQ(zoomShown(), "102");
  ASSERT_FALSE(down->isHidden());
  EXPECT_NEAR(scrolledLength(down), 2 * fullH * 0.5114, 2);
  EXPECT_NEAR((clicked.y() + down->value()) * 1.0 / scrolledLength(down),
              (clicked.y() - fitted.top()) * 1.0 / fitted.height(), 0.01);
  shot(window, "preview_library_zoom_in");
  EXPECT_TRUE(page->hasFocus()) << "the zoomed page takes the keys";
  QTest::keyClick(page, Qt::Key_Home);
  EXPECT_EQ(down->value(), 0);
  QTest::keyClick(page, Qt::Key_PageDown);
  EXPECT_EQ(down->value(), down->pageStep());
  QTest::keyClick(page, Qt::Key_End);
  EXPECT_EQ(down->value(), down->maximum());
  shot(window, "preview_library_zoom_in_scrolled");

  // The zoom-out click fits it again, and the keys go back to the window's own field.
  QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(60, 60));
  d.flush();
  EXPECT_EQ(zoomShown(), "51");
  EXPECT_TRUE(down->isHidden());
  EXPECT_TRUE(across->isHidden());
  EXPECT_EQ(paperIn(page), fitted);
  EXPECT_FALSE(page->hasFocus());
  shot(window, "preview_library_zoom_out");

  closeAndSettle(d, title);
  print::discardPages(queue);
  ui::setImagePainter({});
  ui::setScrollingImagePainter({});
  ui::setImageSizer({});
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

// Print Setup already open from the frame's menu when the library's printing options ask for it:
// the same dialog serves both, and the user's answer reaches the waiting preview, cancelled or
// taken.
TEST(StatementWindows, PrintingOptionsWhilePrintSetupIsOpenFromTheFrameGetTheUsersAnswer) {
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has printers";
  Desk d;
  // The frame's menu item opens the dialog the threads ask for, as the program installs it.
  ui::setPrintSetupOpener([](QWidget* frame) { ui::showPrintSetup(frame); });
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
  auto fromTheFrameThenThePreview = [&] {
    ui::openPrintSetup(d.fe().mainWindow());
    d.flush();
    ASSERT_NE(printSetup(), nullptr);
    auto* options = d.widget<QPushButton>(title, "?PRINTOPTIONS");
    ASSERT_NE(options, nullptr);
    options->click();
    d.flush();
    int open = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      open += w->isVisible() && w->windowTitle() == "Print Setup";
    }
    EXPECT_EQ(open, 1) << "one dialog for both";
  };

  fromTheFrameThenThePreview();
  printSetup()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  d.flush();
  EXPECT_FALSE(returned);
  ASSERT_NE(d.find(title), nullptr);
  // The preview goes on: it takes the next button.
  d.widget<QPushButton>(title, "?NEXTPAGE")->click();
  d.flush();
  EXPECT_EQ(d.window(title).control("?PAGENO").screen.find('2') != std::string::npos, true)
      << d.window(title).control("?PAGENO").screen;

  fromTheFrameThenThePreview();
  QDialog* setup = printSetup();
  setup->findChild<QLineEdit*>("printFolder")
      ->setText(QString::fromStdString(prints.path().string()));
  setup->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  d.flush();
  EXPECT_TRUE(returned);
  EXPECT_EQ(result, zantrp::kPrinted);
  EXPECT_EQ(d.find(title), nullptr);
  print::discardPages(queue);
  print::setPrintFolder({});
  print::currentPrinter() = print::PrinterSettings{};
  ui::setPrintSetupOpener({});
}
