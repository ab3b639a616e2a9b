// The frame MAIN: its menus, items and toolbar as the program's main window has them, what the
// items start, and the standard items the front-end carries out (window arrangement, print
// setup, help).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>

#include "platform/runtime/procedures.h"
#include "platform/ui_headless/headless.h"
#include "platform/ui_qt/hooks.h"
#include "shell/frame.h"
#include "shell/globals.h"
#include "shell/procedure.h"
#include "tests/ui_qt/desk.h"

using namespace qv;
using namespace qv::testing;
using rt::ControlKind;
using rt::StdAction;

namespace {

// A procedure of the program stood in for by a test one for the length of a test; what was
// registered before (or nothing) comes back afterwards.
class StandIn {
 public:
  StandIn(std::string name, rt::ProcedureFn fn)
      : name_(std::move(name)), before_(rt::findProcedure(name_)) {
    rt::registerProcedure(name_, fn);
  }
  // before_ may be null, when nothing was registered under the name; registering null puts that
  // state back.
  ~StandIn() { rt::registerProcedure(name_, before_); }

 private:
  // Must stay declared before before_: members are initialised in the order of their declaration,
  // and before_ is looked up by this name.
  std::string name_;
  rt::ProcedureFn before_;
};

// Makes a procedure missing for the length of a test by registering null in its place; the StandIn
// inside restores the former one.
class NotThere {
 public:
  explicit NotThere(std::string name) : standIn_(std::move(name), nullptr) {}

 private:
  StandIn standIn_;
};

struct Started {
  std::string thread;
  int32_t request;
};
// Shared by the tests of this file, so a test that uses StandInBrowse clears it first; otherwise
// counts and window titles would go on from the test before.
std::vector<Started> g_started;

// A browse as far as the frame can tell: a window of its own until it is closed.
void StandInBrowse() {
  ProcedureFrame self;
  g_started.push_back({rt::Runtime::current().currentThread()->name, self.EntryRequest});
  rt::WindowDesc d;
  d.title = "Stand-in " + std::to_string(g_started.size());
  d.at = {0, 0, 150, 60};
  d.controls = {rt::control(ControlKind::Button, "?CLOSE", {100, 40, 40, 14}, "Close")};
  rt::Window w(d);
  while (w.accept()) {
    // The button does not leave the loop itself: it posts the close event, and the loop ends when
    // accept() returns false.
    if (w.event() == rt::EVENT_ACCEPTED) w.post(rt::EVENT_CLOSEWINDOW);
  }
}

// A browse too big for half the window area, of fixed size as the lists are.
void StandInWideBrowse() {
  ProcedureFrame self;
  rt::WindowDesc d;
  d.title = "Wide stand-in";
  d.at = {0, 0, 420, 150};
  d.controls = {rt::control(ControlKind::Button, "?CLOSE", {370, 130, 40, 14}, "Close")};
  rt::Window w(d);
  while (w.accept()) {
  }
}

// The frame with three customer browses opened from its menu; their windows.
QList<QMdiSubWindow*> threeBrowses(Desk& d) {
  d.start(MAIN, "MAIN");
  rt::Window& frame = d.window("Quorvane");
  ui::WindowView& fv = *d.fe().view(frame);
  // The same item three times gives three windows, since a start does not look for a browse that
  // is already open.
  for (int i = 0; i < 3; ++i) fv.action(frame.feq("?VIEWVIEWCUSTOMERS"))->trigger();
  // Qt lists the windows in the order they were created unless told otherwise, so index 0 is the
  // browse opened first.
  return d.fe().mdiArea()->subWindowList();
}

// Starts MAIN and brings its window in front, as the user finds the program; its main window,
// or nullptr when it never became active.
QWidget* openFrame(Desk& d) {
  d.start(MAIN, "MAIN");
  QWidget* mw = d.fe().mainWindow();
  mw->activateWindow();
  // The keyboard tests send their keys to QApplication::focusWidget(), which is null while no
  // window of the program is active. Callers therefore assert on the result before they type.
  return QTest::qWaitForWindowActive(mw) ? mw : nullptr;
}

// The controls that reported accepted, in order.
std::vector<std::string> acceptedIn(const std::vector<Seen>& log) {
  // Drops the other events a window sees, such as those for a change of focus, so that a test can
  // compare the pressed controls with a plain list.
  std::vector<std::string> out;
  for (const Seen& e : log) {
    if (e.event == rt::EVENT_ACCEPTED) out.push_back(e.control);
  }
  return out;
}

// One expected control of the frame. An empty `parent` stands for a menu or button at the top
// level, and `msg` is the text for the status line.
struct Line {
  ControlKind kind;
  const char* name;
  const char* text;
  const char* parent;
  const char* msg;
  StdAction action;
};

}  // namespace

// Checks the description that frameWindow() returns, without a run-time or any widget. The table
// is compared by position, so a control added to the frame needs its row at the same place here.
TEST(Frame, MenusItemsAndToolbarAreThoseOfTheMainFrameInOrder) {
  constexpr auto M = ControlKind::Menu, I = ControlKind::MenuItem, B = ControlKind::Button;
  constexpr auto N = StdAction::None;
  const Line expected[] = {
      {M, "?FILEMENU", "&File", "", "", N},
      {I, "?PRINTSETUP", "P&rint Setup...", "?FILEMENU", "Setup Printer", StdAction::PrintSetup},
      {I, "", "-", "?FILEMENU", "", N},
      {I, "?EXIT", "E&xit", "?FILEMENU", "Exit this application", StdAction::Close},
      {M, "?WIN", "&Win", "", "Create and Arrange windows", N},
      {I, "?TILE", "T&ile", "?WIN", "Make all open windows visible", StdAction::Tile},
      {I, "?CASCADE", "&Cascade", "?WIN", "Stack all open windows", StdAction::Cascade},
      {I, "?ARRANGE", "&Arrange Icons", "?WIN", "Align all window icons", StdAction::ArrangeIcons},
      {M, "?VIEW", "&View", "", "", N},
      {I, "?VIEWVIEWCOMPANY", "&ViewCompany", "?VIEW", "", N},
      {I, "?VIEWLOCATIONS", "&ViewLocations", "?VIEW", "", N},
      {I, "", "-", "?VIEW", "", N},
      {I, "?VIEWVIEWSALES", "&ViewSales", "?VIEW", "", N},
      {I, "?VIEWVIEWPURCHASES", "&ViewPurchases", "?VIEW", "", N},
      {I, "?VIEWINVENTORY", "&ViewInventory", "?VIEW", "", N},
      {I, "?VIEWVIEWCUSTOMERS", "&ViewCustomers", "?VIEW", "", N},
      {I, "?VIEWSUPPLIERS", "&ViewSuppliers", "?VIEW", "", N},
      {M, "?SALES", "&Sales", "", "", N},
      {I, "?SALESINVOICEPRINT", "&Print Invoices", "?SALES", "", N},
      {I, "?SALESSALESREPORT", "&Sales Report", "?SALES", "", N},
      {I, "?SALESSALESREPORTBYPRODUCT", "&Sales Report by Product", "?SALES", "", N},
      {I, "?SALESPROCESSSALES", "&Process and Purge", "?SALES", "", N},
      {M, "?PURCHASES", "&Purchs", "", "", N},
      {I, "?PURCHASESREPORT", "&Purchase Report by Invoice", "?PURCHASES", "", N},
      {I, "?PURCHASESPURCHASEREPORTBYPRODUCT", "&Purchase Report by Product", "?PURCHASES", "", N},
      {I, "?PURCHASESPROCESSPURCHASES", "&Process and Purge", "?PURCHASES", "", N},
      {M, "?CUSTOMERS", "&Custs", "", "", N},
      {I, "?CUSTOMERSPRINTCUSTOMERSALESREPORT", "Print &Customer Sales Report", "?CUSTOMERS", "",
       N},
      {I, "?CUSTOMERSPRINTSALESTAXREPORT", "Print &Sales Tax Report", "?CUSTOMERS", "", N},
      {I, "?CUSTOMERSPRINTCUSTOMERPHONELIST", "Print &Customer Phone List", "?CUSTOMERS", "", N},
      {I, "?CUSTOMERSPRINTCUSTOMERLIST", "Print &Customer List", "?CUSTOMERS", "", N},
      {M, "?FILELISTS", "&Lists", "", "", N},
      {I, "?FILELISTSPRINTSUPPLIERPHONELIST", "&Print Supplier Phone List", "?FILELISTS", "", N},
      {I, "?FILELISTSPRINTSUPPLIERS", "&Print Suppliers & Addresses", "?FILELISTS", "", N},
      {I, "?FILELISTSPRINTLOCATIONS", "&Print Locations", "?FILELISTS", "", N},
      {M, "?REPORTS", "Inv &Rpts", "", "", N},
      {I, "?INVREPORTSREORDERREPORT", "&ReOrder Report", "?REPORTS", "", N},
      {I, "?INVREPORTSPRICELIST", "&Price List", "?REPORTS", "", N},
      {I, "?INVREPORTSINVENTORYSALES", "Inventory &Sales", "?REPORTS", "", N},
      {I, "?INVREPORTSINVENTORYPURCHASES", "Inventory &Purchases", "?REPORTS", "", N},
      {I, "?INVREPORTSINVENTORYBYLOCATIONS", "Inventory by &Locations", "?REPORTS", "", N},
      {I, "?INVREPORTSINVENTORYBYNUMBER", "Inventory &Report", "?REPORTS", "", N},
      {I, "?INVREPORTSINVENTORYBYSUPPLIER", "Inventory by &Supplier", "?REPORTS", "", N},
      {M, "?RESETS", "&Reset", "", "", N},
      {I, "?RESETSCUSTOMERFILE", "&Customer File", "?RESETS", "", N},
      {I, "?RESETSITEM36", "&Supplier File", "?RESETS", "", N},
      {I, "?RESETSINVENTORYFILE", "&Inventory File", "?RESETS", "", N},
      {M, "?RECEIVABLES", "&ARec", "", "", N},
      {I, "?RECEIVABLESPRINTSTATEMENTS", "&Print Statements", "?RECEIVABLES", "", N},
      {I, "?RECEIVABLESSTATEMENTREPORT", "&Statement Report", "?RECEIVABLES", "", N},
      {I, "?RECEIVABLESPROCESSANDPURGE", "&Process and Purge", "?RECEIVABLES", "", N},
      {I, "?RECEIVABLESSUMMARYREPORT", "&Summary Report", "?RECEIVABLES", "", N},
      {M, "?HELP", "&Help", "", "Windows Help", N},
      {I, "?HELPINDEX", "&Contents", "?HELP", "View the contents of the help file",
       StdAction::HelpIndex},
      {I, "?HELPSEARCH", "&Search for Help On...", "?HELP", "Search for help on a subject",
       StdAction::HelpSearch},
      {I, "?HELPONHELP", "&How to Use Help", "?HELP", "How to use Windows Help",
       StdAction::HelpOnHelp},
      {B, "?SALESBUTTON", "Sales", "", "", N},
      {B, "?PURCHASESBUTTON", "Purchases", "", "", N},
      {B, "?INVENTORYBUTTON", "Inventory", "", "", N},
      {B, "?CUSTOMERSBUTTON", "Customers", "", "", N},
      {B, "?SUPPLIERSBUTTON", "Suppliers", "", "", N},
      {B, "?LOCATIONSBUTTON", "Accts Rec", "", "", N},
  };
  rt::WindowDesc d = frameWindow();
  EXPECT_EQ(d.title, "Quorvane");
  EXPECT_EQ(d.font, "MS Sans Serif");
  EXPECT_TRUE(d.frame);
  // Stops the test on a different count, because the loop below reads expected[i] for each control
  // and would run past the table.
  ASSERT_EQ(d.controls.size(), std::size(expected));
  int lastRight = 0;
  for (size_t i = 0; i < d.controls.size(); ++i) {
    const rt::ControlDesc& c = d.controls[i];
    const Line& e = expected[i];
    // Names the row in a failure message; the text is added because separators have no name, just
    // "-".
    SCOPED_TRACE(std::string(e.name) + " " + e.text);
    EXPECT_EQ(c.kind, e.kind);
    EXPECT_EQ(c.name, e.name);
    EXPECT_EQ(c.text, e.text);
    EXPECT_EQ(c.parent, e.parent);
    EXPECT_EQ(c.msg, e.msg);
    EXPECT_EQ(c.action, e.action);
    // Compares two booleans, so it fails both for a button off the toolbar and for a menu or item
    // placed on it.
    EXPECT_EQ(c.toolbar, c.kind == ControlKind::Button);
    if (c.kind == ControlKind::Button) {
      EXPECT_EQ(c.at.w, 38);
      EXPECT_EQ(c.at.h, 14);
      // lastRight is the right edge of the button before: one at x = 0 with width 38 sets it to
      // 38, so the next may start at 38 or further right, but not at 37.
      EXPECT_GE(c.at.x, lastRight);  // left to right, side by side
      lastRight = c.at.x + c.at.w;
    }
  }
}

// Drives MAIN through the headless front-end. Two procedures are replaced by browses that log
// their start and one is taken away, so both the enabled and the disabled items can be seen.
TEST(Frame, ItemsStartTheirProceduresOnThreadsOfTheirOwnAndMissingOnesAreDisabled) {
  StandIn customers("VIEWCUSTOMERS", StandInBrowse);
  StandIn payments("VIEWPAYMENTS", StandInBrowse);
  NotThere suppliers("VIEWSUPPLIERS");
  g_started.clear();
  rt::Runtime rt;
  initGlobals();
  // A value MAIN has to overwrite: the check below expects the number of today's date as text.
  STMTDATE = "stale";
  ProcRequest = RequestChange;  // whatever was left: the frame clears it, so starts see none
  rt.start(MAIN, "MAIN");
  ui::Headless ui(rt);
  EXPECT_EQ(std::string(STMTDATE.view()), std::to_string(Date::today().number()));

  EXPECT_FALSE(ui.enabled("?VIEWSUPPLIERS"));
  EXPECT_FALSE(ui.enabled("?SUPPLIERSBUTTON"));
  // Disabled means more than grey: choosing the item is refused with an exception, so no thread
  // can come from it.
  EXPECT_THROW(ui.chooseMenu("?VIEWSUPPLIERS"), std::logic_error);
  EXPECT_TRUE(ui.enabled("?VIEWVIEWCUSTOMERS"));
  EXPECT_TRUE(ui.enabled("?LOCATIONSBUTTON"));

  // The item twice and the toolbar button: three lists of customers; Accts Rec the receivables.
  rt::Window& frame = *ui.find("Quorvane");
  ui.chooseMenu("?VIEWVIEWCUSTOMERS");
  // The new browse is now the window in front, and the menu belongs to the frame, so the frame is
  // brought forward again before the next choice.
  ui.activate(frame);
  ui.chooseMenu("?VIEWVIEWCUSTOMERS");
  ui.activate(frame);
  ui.press("?CUSTOMERSBUTTON");
  ui.activate(frame);
  ui.press("?LOCATIONSBUTTON");
  ASSERT_EQ(g_started.size(), 4u);
  std::vector<std::string> threads;
  for (const Started& s : g_started) {
    threads.push_back(s.thread);
    // RequestChange was left in ProcRequest before MAIN started; a start that inherited it would
    // show here.
    EXPECT_EQ(s.request, RequestNone);
  }
  // The threads are named after the procedure they run, whether it was started from the menu or
  // from the toolbar.
  EXPECT_EQ(threads, (std::vector<std::string>{"VIEWCUSTOMERS", "VIEWCUSTOMERS", "VIEWCUSTOMERS",
                                               "VIEWPAYMENTS"}));
  // Four browses and the frame itself.
  EXPECT_EQ(ui.windows().size(), 5u);

  // Standard items are the front-end's and start nothing.
  ui.activate(frame);
  for (const char* item : {"?PRINTSETUP", "?TILE", "?CASCADE", "?ARRANGE", "?HELPINDEX",
                           "?HELPSEARCH", "?HELPONHELP"}) {
    ui.chooseMenu(item);
  }
  // The headless front-end just records the standard actions, in the order they were chosen, which
  // is the order of the loop above.
  EXPECT_EQ(ui.standardActions(),
            (std::vector<StdAction>{StdAction::PrintSetup, StdAction::Tile, StdAction::Cascade,
                                    StdAction::ArrangeIcons, StdAction::HelpIndex,
                                    StdAction::HelpSearch, StdAction::HelpOnHelp}));
  EXPECT_EQ(g_started.size(), 4u);

  // Exit closes every window and the frame, and every thread ends.
  ui.chooseMenu("?EXIT");
  EXPECT_TRUE(rt.allEnded());
  EXPECT_TRUE(ui.windows().empty());
  EXPECT_EQ(ProcResponse, ResponseCancelled);
}

// Exit asks the open windows to close before the frame goes. One that holds out once must stop the
// whole exit, and a second Exit must then get through.
TEST(Frame, AWindowThatRefusesToCloseKeepsTheFrameOpen) {
  struct Stubborn {
    static void Proc() {
      ProcedureFrame self;
      rt::WindowDesc d;
      d.title = "Unsaved";
      rt::Window w(d);
      int refusals = 1;
      while (w.accept()) {
        // Calling cycle() on the close-down event turns the request away. The count falls on
        // close-down events alone: at the first, 1 > 0 refuses; at the second, 0 > 0 is false and
        // the window closes.
        if (w.event() == rt::EVENT_CLOSEDOWN && refusals-- > 0) w.cycle();
      }
    }
  };
  StandIn locations("VIEWLOCATIONS", Stubborn::Proc);
  rt::Runtime rt;
  initGlobals();
  rt.start(MAIN, "MAIN");
  ui::Headless ui(rt);
  ui.chooseMenu("?VIEWLOCATIONS");
  ui.activate(*ui.find("Quorvane"));
  ui.chooseMenu("?EXIT");
  // After the refused exit both windows are still there, so the user loses neither the unsaved one
  // nor the frame.
  EXPECT_NE(ui.find("Quorvane"), nullptr);
  EXPECT_NE(ui.find("Unsaved"), nullptr);
  // The single refusal is used up, so this time all threads end.
  ui.chooseMenu("?EXIT");
  EXPECT_TRUE(rt.allEnded());
}

// Triggers the frame's real menu actions and reads the result from the geometry of the Qt child
// windows.
TEST(FrameOnTheDesktop, TileCascadeAndArrangeIconsArrangeTheChildWindows) {
  StandIn customers("VIEWCUSTOMERS", StandInBrowse);
  g_started.clear();
  Desk d;
  QList<QMdiSubWindow*> subs = threeBrowses(d);
  ASSERT_EQ(subs.size(), 3);
  rt::Window& frame = d.window("Quorvane");
  ui::WindowView& fv = *d.fe().view(frame);
  rt::Window* inFront = d.runtime().activeWindow();
  // Makes sure a browse is in front; if it were the frame, the check after Tile would prove
  // nothing about keeping the active window.
  ASSERT_NE(inFront, &frame);

  fv.action(frame.feq("?TILE"))->trigger();
  // The frame's items act for the window in front, which stays the active one.
  EXPECT_EQ(d.runtime().activeWindow(), inFront);
  for (int i = 0; i < 3; ++i) {
    // Starting at i + 1 compares each pair once: 0 with 1, 0 with 2 and 1 with 2.
    for (int j = i + 1; j < 3; ++j) {
      EXPECT_FALSE(subs[i]->geometry().intersects(subs[j]->geometry())) << i << " and " << j;
    }
  }
  fv.action(frame.feq("?CASCADE"))->trigger();
  std::vector<QPoint> corners;
  // The stacking order runs from the bottom window to the top one, so in a cascade each corner
  // lies further right and further down than the one before.
  for (QMdiSubWindow* s : d.fe().mdiArea()->subWindowList(QMdiArea::StackingOrder)) {
    corners.push_back(s->pos());
  }
  for (size_t i = 1; i < corners.size(); ++i) {
    EXPECT_GT(corners[i].x(), corners[i - 1].x());
    EXPECT_GT(corners[i].y(), corners[i - 1].y());
  }

  subs[0]->showMinimized();
  subs[2]->showMinimized();
  // Moves one icon out of line, so that Arrange Icons has something to put right.
  subs[0]->move(300, 10);
  fv.action(frame.feq("?ARRANGE"))->trigger();
  QRect area = d.fe().mdiArea()->viewport()->rect();
  EXPECT_EQ(subs[0]->geometry().bottom(), area.bottom());
  EXPECT_EQ(subs[0]->x(), 0);
  EXPECT_EQ(subs[2]->geometry().bottom(), area.bottom());
  // The icons stand side by side from the left edge. subs[1] is not minimised and takes no place
  // in the row, so the icon of subs[2] begins where that of subs[0] ends.
  EXPECT_EQ(subs[2]->x(), subs[0]->width());
  d.fe().closeFrame();
  // Closing leaves queued Qt work behind; it is let through before the threads are checked.
  d.flush();
  EXPECT_TRUE(d.runtime().allEnded());
}

// Puts a recorder in place of the opener of addresses, so no browser starts, and then compares
// what the three items asked for with the files of the help folder.
TEST(FrameOnTheDesktop, TheHelpItemsOpenTheirPagesOfTheInstalledHelp) {
  Desk d;
  std::vector<QUrl> opened;
  d.fe().setUrlOpener([&](const QUrl& u) {
    opened.push_back(u);
    // Returning true reports the page as opened; the check for message boxes below relies on there
    // having been no failure to report.
    return true;
  });
  d.start(MAIN, "MAIN");
  rt::Window& frame = d.window("Quorvane");
  ui::WindowView& fv = *d.fe().view(frame);
  for (const char* item : {"?HELPINDEX", "?HELPSEARCH", "?HELPONHELP"}) {
    fv.action(frame.feq(item))->trigger();
  }
  ASSERT_EQ(opened.size(), 3u);
  QString folder = ui::QtFrontEnd::helpFolder();
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(folder + "/contents.html"));
  EXPECT_EQ(opened[1], QUrl::fromLocalFile(folder + "/index.html"));
  EXPECT_EQ(opened[2], QUrl::fromLocalFile(folder + "/using_help.html"));
  // The right address is not enough: the page must also be on disk, or the user would be sent to
  // nothing.
  for (const QUrl& u : opened)
    EXPECT_TRUE(QFileInfo::exists(u.toLocalFile())) << u.toString().toStdString();
  EXPECT_TRUE(d.fe().messageBoxes().empty());
  d.fe().closeFrame();
}

// Reads the help pages as text and follows their links on disk; neither a desk nor the program is
// needed for it.
TEST(FrameOnTheDesktop, EveryLinkOfTheHelpLeadsToAPageThatExists) {
  QDir folder(ui::QtFrontEnd::helpFolder());
  QStringList pages = folder.entryList({"*.html"});
  // Without a lower bound an empty or misplaced folder would pass, since the loop would have no
  // page to check.
  ASSERT_GE(pages.size(), 5);
  // Group 1 is the target up to a "#" and leaves out the anchor: "contents.html#top" gives
  // "contents.html", and "#top" gives an empty string.
  QRegularExpression href("href=\"([^\"#]*)(#[^\"]*)?\"");
  for (const QString& page : pages) {
    QFile f(folder.filePath(page));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.contains("<title>")) << page.toStdString();
    for (auto it = href.globalMatch(html); it.hasNext();) {
      QString target = it.next().captured(1);
      // An empty target is a place on the same page, and one that starts with http, https
      // included, lies outside the folder; neither names a file to look for.
      if (target.isEmpty() || target.startsWith("http")) continue;
      EXPECT_TRUE(QFileInfo::exists(folder.filePath(target)))
          << page.toStdString() << " links to " << target.toStdString();
    }
  }
}

// The dialog must not hold up the program: trigger() has to return while it is still open, or the
// lines after it would not run.
TEST(FrameOnTheDesktop, PrintSetupOpensWithoutWaitingAndTheFrameGoesOnWorking) {
  StandIn customers("VIEWCUSTOMERS", StandInBrowse);
  g_started.clear();
  ui::setPrintSetupOpener({});  // the front-end's own dialog
  Desk d;
  d.start(MAIN, "MAIN");
  rt::Window& frame = d.window("Quorvane");
  ui::WindowView& fv = *d.fe().view(frame);
  fv.action(frame.feq("?PRINTSETUP"))->trigger();
  // The dialog is found by its Qt object name among the children of the main window, so that name
  // has to stay in step with the front-end.
  QWidget* dialog = d.fe().mainWindow()->findChild<QWidget*>("qvPrintSetup");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  // The frame's thread does not wait for it.
  EXPECT_TRUE(frame.blockedReason().empty());
  dialog->close();
  d.flush();
  // The dialog is destroyed on closing, not merely hidden; the flush before this lets the deferred
  // delete happen.
  EXPECT_EQ(d.fe().mainWindow()->findChild<QWidget*>("qvPrintSetup"), nullptr);
  d.fe().closeFrame();
}

// Closes the main window as its close box does, with a browse open, and expects the same end as
// after Exit: child window, threads and front-end all finished.
TEST(FrameOnTheDesktop, TheFramesCloseBoxClosesEverythingAsExitDoes) {
  StandIn customers("VIEWCUSTOMERS", StandInBrowse);
  g_started.clear();
  Desk d;
  d.start(MAIN, "MAIN");
  rt::Window& frame = d.window("Quorvane");
  d.fe().view(frame)->action(frame.feq("?VIEWVIEWCUSTOMERS"))->trigger();
  EXPECT_EQ(d.fe().mdiArea()->subWindowList().size(), 1);
  d.fe().mainWindow()->close();
  d.flush();
  EXPECT_TRUE(d.runtime().allEnded());
  EXPECT_TRUE(d.fe().finished());
  // The main window object outlives the close and can still be asked; it is just no longer shown.
  EXPECT_FALSE(d.fe().mainWindow()->isVisible());
}

// Checks that messages from the window description reach the status bar, for a menu ("?WIN") as
// well as for items.
TEST(FrameOnTheDesktop, TheStatusLineShowsTheMessageOfTheItemUnderTheMouse) {
  Desk d;
  d.start(MAIN, "MAIN");
  rt::Window& frame = d.window("Quorvane");
  ui::WindowView& fv = *d.fe().view(frame);
  QStatusBar* status = d.fe().mainWindow()->statusBar();
  struct Case {
    const char* control;
    const char* message;
  };
  for (const Case& c :
       {Case{"?WIN", "Create and Arrange windows"}, Case{"?PRINTSETUP", "Setup Printer"},
        Case{"?EXIT", "Exit this application"}, Case{"?HELPONHELP", "How to use Windows Help"}}) {
    QAction* a = fv.action(frame.feq(c.control));
    ASSERT_NE(a, nullptr) << c.control;
    // Sends the status text as Qt does when an item is highlighted, so the test needs no open menu
    // and no mouse position.
    a->showStatusText(d.fe().mainWindow());
    EXPECT_EQ(status->currentMessage(), c.message) << c.control;
  }
  d.fe().closeFrame();
}

// A form in the frame, used from the keyboard: a field reached by the keyboard has its text
// selected, so typing replaces it; a text field takes no more than it holds; Alt with a letter
// of the form's own captions goes to that control, although the frame's menus use the same
// letters ("&Custs", "&Purchs").
TEST(FrameOnTheDesktop, AFormWorksFromTheKeyboardInsideTheFrame) {
  Desk d;
  QWidget* mw = openFrame(d);
  ASSERT_NE(mw, nullptr);
  Text<5> number("C1");
  // The raw value counts hundredths, so 1250 is 12.50.
  Decimal<9, 2> price = Decimal<9, 2>::fromRaw(1250);
  std::vector<Seen> log;
  d.start([&] {
    rt::WindowDesc desc;
    desc.title = "Update Item";
    desc.at = {0, 0, 160, 70};
    desc.controls = {
        rt::control(ControlKind::Prompt, "?NUMBER:PROMPT", {4, 4, 40, 10}, "&Cust-No:"),
        rt::field(ControlKind::Entry, "?NUMBER", cellOf(number), "s5", {50, 4, 40, 10}),
        rt::control(ControlKind::Prompt, "?PRICE:PROMPT", {4, 20, 40, 10}, "&Price:"),
        rt::field(ControlKind::Entry, "?PRICE", cellOf(price), "n-10.2", {50, 20, 50, 10}),
        rt::control(ControlKind::Button, "?SAVE", {50, 40, 40, 14}, "&Save"),
    };
    runLogged(desc, log);
  });
  rt::Window& w = d.window("Update Item");
  // Types into whatever has the focus and not into a named field, so a focus that went astray
  // shows in the checks that follow.
  auto typeHere = [&](const char* text) {
    QTest::keyClicks(QApplication::focusWidget(), text);
    d.flush();
  };
  auto alt = [&](Qt::Key k) {
    QTest::keyClick(QApplication::focusWidget(), k, Qt::AltModifier);
    d.flush();
  };
  ASSERT_EQ(w.focus(), w.feq("?NUMBER"));
  typeHere("C2");
  // The text on the screen is compared here, as the field has not been left yet. Had the old text
  // not been selected, it would read "C1C2".
  EXPECT_EQ(w.control(w.feq("?NUMBER")).screen, "C2") << "typed after the old number";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  d.flush();
  ASSERT_EQ(w.focus(), w.feq("?PRICE"));
  typeHere("5");
  EXPECT_EQ(w.control(w.feq("?PRICE")).screen, "5");

  alt(Qt::Key_C);
  EXPECT_EQ(w.focus(), w.feq("?NUMBER"));
  // With Alt+C the frame could have opened its "&Custs" menu instead, which would show as an
  // active popup.
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the frame's menu opened";
  // Leaving the field by its neighbour's letter still stores what was typed in the variable behind
  // it.
  EXPECT_EQ(number, "C2");
  typeHere("ABCDEFGH");
  // Picture "s5" and Text<5> hold five characters, so the last three of the eight typed are turned
  // away.
  EXPECT_EQ(w.control(w.feq("?NUMBER")).screen, "ABCDE");
  alt(Qt::Key_P);
  EXPECT_EQ(w.focus(), w.feq("?PRICE"));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // The "5" typed into the price was stored as 5.00 when the field was left, which is 500
  // hundredths.
  EXPECT_EQ(price.raw(), 500);
  alt(Qt::Key_Q);  // no caption and no menu has it: nothing happens, nothing is typed
  EXPECT_EQ(w.focus(), w.feq("?PRICE"));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(d.widget<QLineEdit>("Update Item", "?PRICE")->text().trimmed(), "5.00");
  // Forgets the entries accepted so far, so that the list below holds just what Alt+S brings
  // about.
  log.clear();
  alt(Qt::Key_S);  // a button's letter presses it
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(acceptedIn(log), (std::vector<std::string>{"?SAVE"}));
}

// Tile makes every window visible, also windows too big to share the area without overlapping.
TEST(FrameOnTheDesktop, TileKeepsWindowsTooBigForTheirTileInView) {
  StandIn customers("VIEWCUSTOMERS", StandInWideBrowse);
  Desk d;
  QList<QMdiSubWindow*> subs = threeBrowses(d);
  ASSERT_EQ(subs.size(), 3);
  rt::Window& frame = d.window("Quorvane");
  d.fe().view(frame)->action(frame.feq("?TILE"))->trigger();
  d.flush();
  QRect area = d.fe().mdiArea()->viewport()->rect();
  // Checks the premise of the test: if two windows fitted next to each other, Tile would have no
  // trouble and the result would say nothing.
  ASSERT_LT(area.width(), 2 * subs[0]->width()) << "the windows would fit side by side";
  for (QMdiSubWindow* sub : subs) {
    QRect g = sub->geometry();
    // The whole rectangle has to lie in the area, not just a corner; the windows may overlap here,
    // unlike in the test with small browses.
    EXPECT_TRUE(area.contains(g)) << g.x() << "," << g.y() << " " << g.width() << "x" << g.height();
  }
}

// A window's own menu bar (the preview's buttons) inside the frame: Alt with an item's letter
// chooses it, although the frame's menus have the same letters ("&Custs", "&Purchs"); an
// item's message left on the status line goes when its window closes.
TEST(FrameOnTheDesktop, AWindowsOwnMenuItemsTakeTheirLettersAndTheirMessagesGoWithThem) {
  Desk d;
  QWidget* mw = openFrame(d);
  ASSERT_NE(mw, nullptr);
  std::vector<Seen> log;
  d.start([&] {
    rt::WindowDesc desc;
    desc.title = "Print Preview";
    desc.at = {0, 0, 200, 100};
    // The items have no parent menu, so they stand on the window's menu bar themselves and are
    // chosen directly by their letter.
    auto cancel = rt::control(ControlKind::MenuItem, "?CANCEL", {}, "&Cancel!");
    auto print = rt::control(ControlKind::MenuItem, "?PRINT", {}, "&Print!");
    print.msg = "Print this report";
    desc.controls = {cancel, print, rt::control(ControlKind::Image, "?PAGE", {10, 10, 100, 80})};
    runLogged(desc, log, [](rt::Window& w) {
      if (w.event() == rt::EVENT_ACCEPTED && w.field() == w.feq("?CANCEL"))
        w.post(rt::EVENT_CLOSEWINDOW);
    });
  });
  QMdiSubWindow* sub = d.view("Print Preview").subWindow();
  ASSERT_NE(sub, nullptr);
  log.clear();
  // The key goes to the child window itself, as the form has no entry field that could hold the
  // focus.
  QTest::keyClick(sub, Qt::Key_P, Qt::AltModifier);
  d.flush();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the frame's menu opened";
  // The handler acts on ?CANCEL alone, so after this the preview is still open for the second half
  // of the test.
  EXPECT_EQ(acceptedIn(log), (std::vector<std::string>{"?PRINT"}));

  QStatusBar* bar = static_cast<QMainWindow*>(mw)->statusBar();
  bar->showMessage("Print this report");  // as when the mouse rests on the item
  QTest::keyClick(sub, Qt::Key_C, Qt::AltModifier);
  d.flush();
  EXPECT_EQ(d.find("Print Preview"), nullptr);
  // The text was put on the bar by hand and the preview is gone; unless closing clears it, the
  // message would stay with no item behind it.
  EXPECT_EQ(bar->currentMessage(), "");
}

// A letter that several of a form's captions mark moves the focus from one to the next, round
// the form, and presses no button; the field left shows no selection.
TEST(FrameOnTheDesktop, AnAltLetterSharedByControlsMovesAmongThem) {
  Desk d;
  QWidget* mw = openFrame(d);
  ASSERT_NE(mw, nullptr);
  Text<20> first("1 Quay Street"), second("Harbour");
  std::vector<Seen> log;
  d.start([&] {
    rt::WindowDesc desc;
    desc.title = "Update Address";
    desc.at = {0, 0, 160, 70};
    desc.controls = {
        rt::control(ControlKind::Prompt, "?FIRST:PROMPT", {4, 4, 40, 10}, "&Address:"),
        rt::field(ControlKind::Entry, "?FIRST", cellOf(first), "s20", {50, 4, 80, 10}),
        rt::control(ControlKind::Prompt, "?SECOND:PROMPT", {4, 20, 40, 10}, "&Address:"),
        rt::field(ControlKind::Entry, "?SECOND", cellOf(second), "s20", {50, 20, 80, 10}),
        rt::control(ControlKind::Button, "?ADD", {50, 40, 40, 14}, "&Add"),
    };
    runLogged(desc, log);
  });
  rt::Window& w = d.window("Update Address");
  auto* firstEdit = d.widget<QLineEdit>("Update Address", "?FIRST");
  auto* secondEdit = d.widget<QLineEdit>("Update Address", "?SECOND");
  auto alt = [&] {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    d.flush();
  };
  ASSERT_EQ(w.focus(), w.feq("?FIRST"));
  // Opening the window may have logged events of its own; the loop at the end is to judge the Alt
  // keys alone.
  log.clear();
  alt();
  EXPECT_EQ(w.focus(), w.feq("?SECOND"));
  EXPECT_TRUE(secondEdit->hasSelectedText());
  // The field left must drop its selection, or two fields would look ready to be typed over.
  EXPECT_FALSE(firstEdit->hasSelectedText());
  alt();
  // The button shares the letter, so it gets the focus and is not pressed; in the keyboard test
  // above "&Save" has its letter to itself and is pressed.
  EXPECT_EQ(w.focus(), w.feq("?ADD"));
  alt();
  // After the last control with the letter the round starts again at the first.
  EXPECT_EQ(w.focus(), w.feq("?FIRST"));
  // Covers the button and the fields: the moves pressed nothing, and the texts were left as they
  // were, so no control has anything to report.
  for (const Seen& e : log) EXPECT_NE(e.event, rt::EVENT_ACCEPTED) << e.control;
}
