// Windows as users handle them on the desktop: browses and the preview resized and maximised
// inside the frame, Tile and Cascade whatever the frame's size, and what the program remembers
// of its windows and of Print Setup from one run to the next.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "engines/report_run.h"
#include "entry/entry.h"
#include "masters/masters.h"
#include "platform/files/transaction.h"
#include "platform/print/printer.h"
#include "platform/ui_qt/hooks.h"
#include "platform/ui_qt/list_view.h"
#include "platform/ui_qt/print_render.h"
#include "platform/ui_qt/print_setup.h"
#include "reports/lists.h"
#include "shell/frame.h"
#include "tests/support/scoped_env.h"
#include "tests/ui_qt/desk.h"

using namespace qv;
using namespace qv::testing;
using data::CUS;
using data::CUSTOMER;
using namespace qv::masters;

namespace {

// "0000042": customer numbers that sort as their numbers do.
std::string number(int64_t i) {
  std::string s = std::to_string(i);
  return std::string(7 - std::min<size_t>(7, s.size()), '0') + s;
}

// Customers 1..n, in transactions of 50 000.
void addCustomers(int64_t n) {
  ASSERT_EQ(data::openOrCreate(CUSTOMER), files::kOk);
  for (int64_t i = 1; i <= n;) {
    ASSERT_EQ(files::beginTransaction({&CUSTOMER}, 2), files::kOk);
    for (const int64_t end = std::min(n, i + 49999); i <= end; ++i) {
      CUSTOMER.clear();
      CUS->CUSTNUMBER = number(i);
      CUS->COMPANY = "Customer " + std::to_string(i);
      ASSERT_EQ(CUSTOMER.add(), files::kOk);
    }
    ASSERT_EQ(files::commitTransaction(), files::kOk);
  }
  CUSTOMER.clear();
}

// The numbers a list shows, row by row.
std::vector<std::string> numbers(const ui::ListView* list) {
  std::vector<std::string> out;
  for (const auto& row : list->rows()) out.push_back(row.front().trimmed().toStdString());
  return out;
}
std::vector<std::string> numbers(int64_t from, int64_t to) {
  std::vector<std::string> out;
  for (int64_t i = from; i <= to; ++i) out.push_back(number(i));
  return out;
}

// How far a control stands from the right and the bottom edge of its window's canvas.
QPoint toFarEdges(ui::WindowView& v, QWidget* w) {
  QRect g = w->geometry();
  return {v.canvas()->width() - (g.x() + g.width()), v.canvas()->height() - (g.y() + g.height())};
}

// The frame as large as a 1600 by 1200 screen leaves it.
void screenSizedFrame(Desk& d) {
  d.fe().mainWindow()->resize(1600, 1200);
  d.flush();
}

}  // namespace

// Maximised in a frame of 1600 by 1200 the customers' list shows every row that fits, reads them
// from a key position at a million customers as at a few, pages a full page at a time, and
// keeps its buttons where they belong; made small again it trims the page to its rows.
TEST(ResizableWindows, AMaximisedBrowseShowsEveryRowThatFitsAndPagesThemAtAMillionRecords) {
#ifdef QV_ASAN
  // The sanitizers' run checks the same paths over a file a tenth the size, to stay short.
  constexpr int64_t kCustomers = 100'000;
#else
  constexpr int64_t kCustomers = 1'000'000;
#endif
  Desk d;
  addCustomers(kCustomers);
  d.start(MAIN, "MAIN");
  screenSizedFrame(d);
  d.start(VIEWCUSTOMERS, "VIEWCUSTOMERS");
  ui::WindowView& v = d.view("Browse Customers");
  rt::Window& w = d.window("Browse Customers");
  auto* list = d.widget<ui::ListView>("Browse Customers", "?LIST");
  QWidget* close = d.widget("Browse Customers", "?CLOSE");
  ASSERT_NE(list, nullptr);
  const int designRows = w.visibleRows(w.feq("?LIST"));
  const QPoint closeAt = toFarEdges(v, close);
  ASSERT_EQ(list->rowCount(), designRows);

  v.subWindow()->showMaximized();
  d.flush();
  const int rows = list->geometry().rows;
  EXPECT_GE(rows, 3 * designRows) << "maximised, the list shows as many rows as fit";
  EXPECT_EQ(w.visibleRows(w.feq("?LIST")), rows);
  EXPECT_EQ(numbers(list), numbers(1, rows));
  EXPECT_EQ(toFarEdges(v, close), closeAt) << "Close keeps its corner";
  EXPECT_GT(list->width(), 2 * v.designSize().width() / 3 + v.canvas()->width() / 3);
  expectReadable(d, "Browse Customers");
  shot(d.fe().mainWindow(), "browse_maximised_top");

  list->setFocus();
  QTest::keyClick(list, Qt::Key_PageDown);
  d.flush();
  EXPECT_EQ(numbers(list), numbers(rows + 1, 2 * rows));
  QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
  d.flush();
  EXPECT_EQ(numbers(list), numbers(kCustomers - rows + 1, kCustomers));
  QTest::keyClick(list, Qt::Key_PageUp);
  d.flush();
  EXPECT_EQ(numbers(list), numbers(kCustomers - 2 * rows + 1, kCustomers - rows));
  shot(d.fe().mainWindow(), "browse_maximised_paged_up_from_the_end");

  // Back to its own size: the highlighted record stays in view on a page of the design's rows.
  const std::string highlighted = CUS->CUSTNUMBER.str();
  v.subWindow()->showNormal();
  d.flush();
  EXPECT_EQ(list->rowCount(), designRows);
  EXPECT_EQ(w.visibleRows(w.feq("?LIST")), designRows);
  std::vector<std::string> shown = numbers(list);
  EXPECT_NE(std::find(shown.begin(), shown.end(), highlighted), shown.end()) << highlighted;
  EXPECT_EQ(toFarEdges(v, close), closeAt);
}

// A browse made smaller than its description still shows every control whole, the list with
// fewer rows; it cannot be made smaller than that.
TEST(ResizableWindows, ABrowseShrinksToItsLeastSizeWithEveryControlWhole) {
  Desk d;
  addCustomers(40);
  d.start(MAIN, "MAIN");
  d.start(VIEWCUSTOMERS, "VIEWCUSTOMERS");
  ui::WindowView& v = d.view("Browse Customers");
  auto* list = d.widget<ui::ListView>("Browse Customers", "?LIST");
  const int designRows = list->rowCount();
  ASSERT_LT(v.minimumSize().width(), v.designSize().width());
  ASSERT_LT(v.minimumSize().height(), v.designSize().height());
  v.subWindow()->resize(10, 10);  // as far as the user can drag
  d.flush();
  EXPECT_EQ(v.canvas()->size(), v.minimumSize());
  EXPECT_GE(v.subWindow()->height(), v.minimumSize().height()) << "the window shows it whole";
  EXPECT_LT(list->rowCount(), designRows);
  EXPECT_GE(list->rowCount(), 2);
  EXPECT_EQ(d.window("Browse Customers").visibleRows(d.window("Browse Customers").feq("?LIST")),
            list->rowCount());
  expectReadable(d, "Browse Customers");
  shot(v.subWindow(), "browse_least_size");
}

// Every browse maximised: its lists hold as many rows as they show, its controls stay inside the
// window and clear of one another, and back at its own size it is as it was.
struct BrowseCase {
  const char* name;
  void (*procedure)();
  const char* title;
};
void PrintTo(const BrowseCase& c, std::ostream* os) { *os << c.name; }

class EveryBrowse : public ::testing::TestWithParam<BrowseCase> {};

TEST_P(EveryBrowse, MaximisedItsListsShowMoreRowsAndItsControlsStayClear) {
  const BrowseCase& c = GetParam();
  Desk d;
  d.start(MAIN, "MAIN");
  screenSizedFrame(d);
  d.start(c.procedure);
  rt::Window& w = d.window(c.title);
  ui::WindowView& v = d.view(c.title);
  std::vector<int> lists, before;
  for (const rt::Control& ctl : w.controls()) {
    if (ctl.desc.kind != rt::ControlKind::List) continue;
    lists.push_back(ctl.feq);
    before.push_back(w.visibleRows(ctl.feq));
  }
  ASSERT_FALSE(lists.empty());
  v.subWindow()->showMaximized();
  d.flush();
  EXPECT_EQ(layoutFaults(w, v), std::vector<std::string>{});
  // The first list grows; each shows the rows its widget has room for.
  EXPECT_GT(w.visibleRows(lists.front()), 2 * before.front());
  for (int f : lists) {
    auto* list = dynamic_cast<ui::ListView*>(v.widget(f));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(w.visibleRows(f), list->geometry().rows) << w.control(f).desc.name;
  }
  shot(d.fe().mainWindow(), std::string("maximised_") + c.name);
  v.subWindow()->showNormal();
  d.flush();
  for (size_t i = 0; i < lists.size(); ++i) EXPECT_EQ(w.visibleRows(lists[i]), before[i]);
  EXPECT_EQ(layoutFaults(w, v), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Browses, EveryBrowse,
    ::testing::Values(BrowseCase{"Customers", VIEWCUSTOMERS, "Browse Customers"},
                      BrowseCase{"Inventory", VIEWINVENTORY, "Browse Inventory"},
                      BrowseCase{"Suppliers", VIEWSUPPLIERS, "Browse Suppliers"},
                      BrowseCase{"Locations", VIEWLOCATIONS, "Browse Location"},
                      BrowseCase{"Company", VIEWCOMPANY, "Company Invoice Formats"},
                      BrowseCase{"Sales", entry::VIEWSALES, "Invoices (Sales)"},
                      BrowseCase{"Purchases", entry::VIEWPURCHASES, "Invoices  (Purchases)"},
                      BrowseCase{"Receivables", entry::VIEWPAYMENTS, "Current Receivable Detail"}),
    [](const ::testing::TestParamInfo<BrowseCase>& p) { return std::string(p.param.name); });

namespace {

// Runs the customer list to its preview, a batch per timer event.
void previewCustomerList(Desk& d) {
  d.start(reports::CUSTOMERLIST, "CUSTOMERLIST");
  for (int i = 0; i < 1000 && !d.find("Print Preview"); ++i) {
    for (rt::Window* w : d.runtime().windows()) {
      if (w->timer() > 0) w->fireTimer();
    }
    d.fe().settle();
  }
}

// Image controls draw the spooled pages, as the program's print side has them drawn.
struct PagesDrawn {
  PagesDrawn() {
    ui::setImagePainter([](QPainter& p, const QRect& target, const QString& image) {
      return ui::paintImageControl(p, QRectF(target), image.toStdString());
    });
    ui::setScrollingImagePainter(
        {[](QPainter& p, const QRect& target, const QString& image, int scrollY) {
           return ui::paintImageControl(p, QRectF(target), image.toStdString(), true, scrollY);
         },
         [](const QString& image, int width) {
           return static_cast<int>(ui::pageHeightAtWidth(image.toStdString(), width));
         }});
  }
  ~PagesDrawn() {
    ui::setImagePainter({});
    ui::setScrollingImagePainter({});
  }
};

}  // namespace

// Maximised on a 1600 by 1200 screen the preview's page fills the window's height, at more than
// 86 pixels to the inch (a 10-point text at least 12 pixels high, as on paper); facing pages
// stand side by side at the same height; the enlarged page takes the window's width; a click on
// the scaled page still zooms into it.
TEST(ResizableWindows, TheMaximisedPreviewFitsItsPagesToTheWindow) {
  PagesDrawn drawn;
  Desk d;
  addCustomers(150);
  d.start(MAIN, "MAIN");
  screenSizedFrame(d);
  previewCustomerList(d);
  ASSERT_NE(d.find("Print Preview"), nullptr);
  ui::WindowView& v = d.view("Print Preview");
  rt::Window& w = d.window("Print Preview");
  ASSERT_GT(w.statusZone(4).find("of"), 0u);
  v.subWindow()->showMaximized();
  d.flush();
  QWidget* canvas = v.canvas();
  QWidget* single = d.widget("Print Preview", "?SINGLEIMAGE");
  ASSERT_TRUE(single->isVisible());
  EXPECT_GE(single->height(), canvas->height() * 95 / 100);
  const double pixelsPerInch = single->height() / 11.0;  // a letter page
  EXPECT_GE(pixelsPerInch * 10 / 72, 12.0) << pixelsPerInch << " pixels to the inch";
  EXPECT_NEAR(single->geometry().center().x(), canvas->width() / 2, 2);
  shot(d.fe().mainWindow(), "preview_maximised_single");

  QWidget* click = d.widget("Print Preview", "?SINGLEZOOM");  // the region over the page
  EXPECT_EQ(click->geometry(), single->geometry());
  QTest::mouseClick(click, Qt::LeftButton, {}, QPoint(click->width() / 2, click->height() / 2));
  d.flush();
  QWidget* enlarged = d.widget("Print Preview", "?SINGLEZOOMIMAGE");
  ASSERT_TRUE(enlarged->isVisible()) << "a click on the scaled page zooms into it";
  EXPECT_EQ(enlarged->width(), canvas->width());
  EXPECT_EQ(w.statusZone(2), "ZOOM");
  shot(d.fe().mainWindow(), "preview_maximised_enlarged");

  d.window("Print Preview").userChooseMenu(w.feq("?PREVIEWZOOM"));
  d.fe().settle();
  d.window("Print Preview").userChooseMenu(w.feq("?PREVIEWNEXTPAGE"));
  d.fe().settle();
  d.window("Print Preview").userChooseMenu(w.feq("?PREVIEWFACING"));
  d.fe().settle();
  d.flush();
  QWidget* left = d.widget("Print Preview", "?PAGE1IMAGE");
  QWidget* right = d.widget("Print Preview", "?PAGE2IMAGE");
  ASSERT_TRUE(left->isVisible() && right->isVisible()) << w.statusZone(4);
  // As large as the window lets two pages be: they fill its height, or together its width.
  EXPECT_EQ(left->size(), right->size());
  const double tall = left->height() / static_cast<double>(canvas->height());
  const double wide =
      (right->geometry().right() - left->geometry().left()) / static_cast<double>(canvas->width());
  EXPECT_GE(std::max(tall, wide), 0.95) << tall << " of the height, " << wide << " of the width";
  EXPECT_LE(left->geometry().right(), right->geometry().left());
  EXPECT_TRUE(canvas->rect().contains(left->geometry()));
  EXPECT_TRUE(canvas->rect().contains(right->geometry()));
  shot(d.fe().mainWindow(), "preview_maximised_facing");

  // Back to its own size, the pages are where the description puts them.
  v.subWindow()->showNormal();
  d.flush();
  EXPECT_EQ(left->size(), QSize(v.units().x(136), v.units().y(176)));
  d.window("Print Preview").userChooseMenu(w.feq("?PREVIEWCANCEL"));
  d.fe().settle();
}

// Tile leaves every window whole inside the frame; in the frame's own size four browses share
// it without covering one another; Cascade leaves every title bar in view.
struct FrameCase {
  const char* name;
  QSize frame;  // empty: the size the frame opens at
  bool apart;   // the windows fit without covering one another
};
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class TileAndCascade : public ::testing::TestWithParam<FrameCase> {};

TEST_P(TileAndCascade, EveryWindowEndsInViewWhateverTheFramesSize) {
  const FrameCase& c = GetParam();
  Desk d;
  addCustomers(30);
  for (const char* item : {"BOLT-M10", "NUT-10", "WASHER-10"}) {
    put(data::QVINV, {{"INV:NUM", item}, {"INV:DESC", "Zinc plated"}, {"INV:LOC", "A1"}});
  }
  d.start(MAIN, "MAIN");
  if (!c.frame.isEmpty()) d.fe().mainWindow()->resize(c.frame);
  for (auto proc : {VIEWCUSTOMERS, VIEWINVENTORY, VIEWSUPPLIERS, VIEWLOCATIONS}) d.start(proc);
  d.flush();
  QList<QMdiSubWindow*> subs = d.fe().mdiArea()->subWindowList();
  ASSERT_EQ(subs.size(), 4);
  rt::Window& frame = d.window("Quorvane");
  ui::WindowView& fv = *d.fe().view(frame);
  const QRect area = d.fe().mdiArea()->viewport()->rect();

  fv.action(frame.feq("?TILE"))->trigger();
  d.flush();
  for (qsizetype i = 0; i < subs.size(); ++i) {
    EXPECT_TRUE(area.contains(subs[i]->geometry())) << subs[i]->windowTitle().toStdString();
    for (qsizetype j = i + 1; j < subs.size() && c.apart; ++j) {
      EXPECT_FALSE(subs[i]->geometry().intersects(subs[j]->geometry()))
          << subs[i]->windowTitle().toStdString() << " and "
          << subs[j]->windowTitle().toStdString();
    }
  }
  for (const char* title : {"Browse Customers", "Browse Inventory"}) expectReadable(d, title);
  shot(d.fe().mainWindow(), std::string("tile_") + c.name);

  fv.action(frame.feq("?CASCADE"))->trigger();
  d.flush();
  QList<QMdiSubWindow*> stack = d.fe().mdiArea()->subWindowList(QMdiArea::StackingOrder);
  for (qsizetype i = 0; i < stack.size(); ++i) {
    QRect g = stack[i]->geometry();
    EXPECT_TRUE(area.contains(g)) << stack[i]->windowTitle().toStdString();
    // Its title bar: no window above it in the stack covers its top left corner.
    for (qsizetype j = i + 1; j < stack.size(); ++j) {
      EXPECT_FALSE(stack[j]->geometry().contains(g.topLeft() + QPoint(4, 4)))
          << stack[j]->windowTitle().toStdString() << " covers the title of "
          << stack[i]->windowTitle().toStdString();
    }
  }
  shot(d.fe().mainWindow(), std::string("cascade_") + c.name);
}

INSTANTIATE_TEST_SUITE_P(Frames, TileAndCascade,
                         ::testing::Values(FrameCase{"DefaultFrame", QSize(), true},
                                           FrameCase{"SmallFrame", QSize(720, 520), false}),
                         [](const ::testing::TestParamInfo<FrameCase>& p) {
                           return std::string(p.param.name);
                         });

// What the user chose and where the windows stood are there again when the program starts again:
// the print folder chosen in Print Setup, the size and place of a browse and whether it was
// maximised, the frame's size.
TEST(SettingsThatStay, PrintFolderWindowPlacesAndTheFrameSurviveARestart) {
  TempDir settings, folder;
  const std::string chosen = (folder.path() / "pdf").string();
  const QRect place(30, 40, 700, 380), besides(740, 20, 300, 260);
  {
    Desk first(settings.path());
    first.start(MAIN, "MAIN");
    first.fe().mainWindow()->resize(1100, 800);
    first.flush();
    ui::showPrintSetup(first.fe().mainWindow());
    first.flush();
    auto* dialog = first.fe().mainWindow()->findChild<QDialog*>();
    ASSERT_NE(dialog, nullptr);
    auto* edit = dialog->findChild<QLineEdit*>("printFolder");
    ASSERT_NE(edit, nullptr) << "the setup dialog without printers";
    edit->setText(QString::fromStdString(chosen));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    first.flush();

    first.start(VIEWCUSTOMERS);
    first.view("Browse Customers").subWindow()->setGeometry(place);
    first.start(VIEWLOCATIONS);
    first.view("Browse Location").subWindow()->setGeometry(besides);
    first.view("Browse Location").subWindow()->showMaximized();
    first.flush();
    closeAndSettle(first, "Browse Customers");
    closeAndSettle(first, "Browse Location");
    closeAndSettle(first, "Quorvane");
  }
  print::setPrintFolder("/elsewhere");  // what a new process starts with instead

  Desk again(settings.path());
  EXPECT_EQ(print::printFolder().string(), chosen);
  again.start(MAIN, "MAIN");
  again.flush();
  EXPECT_EQ(again.fe().mainWindow()->size(), QSize(1100, 800));
  again.start(VIEWCUSTOMERS);
  again.start(VIEWLOCATIONS);
  again.flush();
  EXPECT_EQ(again.view("Browse Customers").subWindow()->geometry(), place);
  EXPECT_TRUE(again.view("Browse Location").subWindow()->isMaximized());
  again.view("Browse Location").subWindow()->showNormal();
  again.flush();
  EXPECT_EQ(again.view("Browse Location").subWindow()->geometry(), besides)
      << "back from maximised to where it stood before";
  shot(again.fe().mainWindow(), "settings_after_restart");
  closeAndSettle(again, "Browse Customers");
  closeAndSettle(again, "Browse Location");
  closeAndSettle(again, "Quorvane");
}

// A report whose selection holds nothing says so on the frame's status line, with no box to
// answer; the next thing the user does takes the note away.
TEST(StatusLine, AReportThatFindsNothingToPrintSaysSoThere) {
  Desk d;
  d.start(MAIN, "MAIN");
  ASSERT_EQ(data::openOrCreate(CUSTOMER), files::kOk);
  previewCustomerList(d);
  EXPECT_EQ(d.find("Print Preview"), nullptr);
  EXPECT_TRUE(d.fe().messageBoxes().empty());
  EXPECT_EQ(d.fe().statusText().toStdString(), engines::kNothingToPrint);
  shot(d.fe().mainWindow(), "nothing_to_print");
  rt::Window& frame = d.window("Quorvane");
  d.fe().view(frame)->action(frame.feq("?TILE"))->trigger();
  d.flush();
  EXPECT_NE(d.fe().statusText().toStdString(), engines::kNothingToPrint);
}
