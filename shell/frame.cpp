/*
 * Builds the application's main window from one table and turns a chosen menu item or toolbar
 * button into a running procedure. frameWindow makes a control of each table line, while
 * frameCommands reduces the named lines to pairs of control and procedure. MAIN opens the window,
 * runs its event loop and hands each accepted control to startCommand, which finds the pair by
 * control name and starts the procedure on another thread. Lines with a standard action name no
 * procedure, since the run-time carries them out.
 */
#include "shell/frame.h"

#include <string>

#include "platform/runtime/events.h"
#include "platform/runtime/procedures.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "platform/values/date_time.h"
#include "shell/globals.h"
#include "shell/procedure.h"

namespace qv {

namespace {

using rt::ControlKind;
using rt::StdAction;

// One line of the frame's menu bar or toolbar, in window order.
struct Line {
  ControlKind kind;
  // Empty for separators. A line that names a procedure needs a name of its own, because
  // startCommand takes the first match.
  const char* name;
  const char* text;
  const char* parent;     // the menu an item belongs to
  const char* msg;        // status-line message
  StdAction action;       // carried out by the run-time itself
  // Empty for menus, separators and standard actions. A name that findProcedure does not know
  // leaves the control visible but disabled.
  const char* procedure;  // started on a new thread when chosen
};

constexpr auto Menu = ControlKind::Menu;
constexpr auto Item = ControlKind::MenuItem;
constexpr auto Tool = ControlKind::Button;
constexpr StdAction None = StdAction::None;

// The receivables and help menus have no control names of their own; they get ?RECEIVABLES and
// ?HELP here because an item finds its menu by name. Nothing refers to a menu otherwise.
constexpr Line kLines[] = {
    {Menu, "?FILEMENU", "&File", "", "", None, ""},
    {Item, "?PRINTSETUP", "P&rint Setup...", "?FILEMENU", "Setup Printer", StdAction::PrintSetup,
     ""},
    {Item, "", "-", "?FILEMENU", "", None, ""},
    {Item, "?EXIT", "E&xit", "?FILEMENU", "Exit this application", StdAction::Close, ""},

    {Menu, "?WIN", "&Win", "", "Create and Arrange windows", None, ""},
    {Item, "?TILE", "T&ile", "?WIN", "Make all open windows visible", StdAction::Tile, ""},
    {Item, "?CASCADE", "&Cascade", "?WIN", "Stack all open windows", StdAction::Cascade, ""},
    {Item, "?ARRANGE", "&Arrange Icons", "?WIN", "Align all window icons", StdAction::ArrangeIcons,
     ""},

    {Menu, "?VIEW", "&View", "", "", None, ""},
    {Item, "?VIEWVIEWCOMPANY", "&ViewCompany", "?VIEW", "", None, "VIEWCOMPANY"},
    {Item, "?VIEWLOCATIONS", "&ViewLocations", "?VIEW", "", None, "VIEWLOCATIONS"},
    {Item, "", "-", "?VIEW", "", None, ""},
    {Item, "?VIEWVIEWSALES", "&ViewSales", "?VIEW", "", None, "VIEWSALES"},
    {Item, "?VIEWVIEWPURCHASES", "&ViewPurchases", "?VIEW", "", None, "VIEWPURCHASES"},
    {Item, "?VIEWINVENTORY", "&ViewInventory", "?VIEW", "", None, "VIEWINVENTORY"},
    {Item, "?VIEWVIEWCUSTOMERS", "&ViewCustomers", "?VIEW", "", None, "VIEWCUSTOMERS"},
    {Item, "?VIEWSUPPLIERS", "&ViewSuppliers", "?VIEW", "", None, "VIEWSUPPLIERS"},

    {Menu, "?SALES", "&Sales", "", "", None, ""},
    {Item, "?SALESINVOICEPRINT", "&Print Invoices", "?SALES", "", None, "ALLINVPR"},
    {Item, "?SALESSALESREPORT", "&Sales Report", "?SALES", "", None, "SALESREPORT"},
    {Item, "?SALESSALESREPORTBYPRODUCT", "&Sales Report by Product", "?SALES", "", None,
     "SALRPTBYPROD"},
    {Item, "?SALESPROCESSSALES", "&Process and Purge", "?SALES", "", None, "SALPROCESSPR"},

    {Menu, "?PURCHASES", "&Purchs", "", "", None, ""},
    {Item, "?PURCHASESREPORT", "&Purchase Report by Invoice", "?PURCHASES", "", None,
     "PURCHASEREPORT"},
    {Item, "?PURCHASESPURCHASEREPORTBYPRODUCT", "&Purchase Report by Product", "?PURCHASES", "",
     None, "PURCHPRODRPT"},
    {Item, "?PURCHASESPROCESSPURCHASES", "&Process and Purge", "?PURCHASES", "", None,
     "PURCHASEANS"},

    {Menu, "?CUSTOMERS", "&Custs", "", "", None, ""},
    {Item, "?CUSTOMERSPRINTCUSTOMERSALESREPORT", "Print &Customer Sales Report", "?CUSTOMERS", "",
     None, "CUSTSALESRPT"},
    {Item, "?CUSTOMERSPRINTSALESTAXREPORT", "Print &Sales Tax Report", "?CUSTOMERS", "", None,
     "SALESTAXRPT"},
    {Item, "?CUSTOMERSPRINTCUSTOMERPHONELIST", "Print &Customer Phone List", "?CUSTOMERS", "", None,
     "CUSTPHONERPT"},
    {Item, "?CUSTOMERSPRINTCUSTOMERLIST", "Print &Customer List", "?CUSTOMERS", "", None,
     "CUSTOMERLIST"},

    {Menu, "?FILELISTS", "&Lists", "", "", None, ""},
    {Item, "?FILELISTSPRINTSUPPLIERPHONELIST", "&Print Supplier Phone List", "?FILELISTS", "", None,
     "SUPLPHONELIST"},
    {Item, "?FILELISTSPRINTSUPPLIERS", "&Print Suppliers & Addresses", "?FILELISTS", "", None,
     "SUPPLIERLIST"},
    {Item, "?FILELISTSPRINTLOCATIONS", "&Print Locations", "?FILELISTS", "", None, "LOCATIONLIST"},

    {Menu, "?REPORTS", "Inv &Rpts", "", "", None, ""},
    {Item, "?INVREPORTSREORDERREPORT", "&ReOrder Report", "?REPORTS", "", None, "REORDERPR"},
    {Item, "?INVREPORTSPRICELIST", "&Price List", "?REPORTS", "", None, "PRICELISTPR"},
    {Item, "?INVREPORTSINVENTORYSALES", "Inventory &Sales", "?REPORTS", "", None, "INVSALEPR"},
    {Item, "?INVREPORTSINVENTORYPURCHASES", "Inventory &Purchases", "?REPORTS", "", None,
     "INVPURCHPR"},
    {Item, "?INVREPORTSINVENTORYBYLOCATIONS", "Inventory by &Locations", "?REPORTS", "", None,
     "INVBYLOCPR"},
    {Item, "?INVREPORTSINVENTORYBYNUMBER", "Inventory &Report", "?REPORTS", "", None, "INVBYNBRPR"},
    {Item, "?INVREPORTSINVENTORYBYSUPPLIER", "Inventory by &Supplier", "?REPORTS", "", None,
     "INVBYSUPLPR"},

    {Menu, "?RESETS", "&Reset", "", "", None, ""},
    {Item, "?RESETSCUSTOMERFILE", "&Customer File", "?RESETS", "", None, "CUSTRESETPR"},
    {Item, "?RESETSITEM36", "&Supplier File", "?RESETS", "", None, "SUPLRESETPR"},
    {Item, "?RESETSINVENTORYFILE", "&Inventory File", "?RESETS", "", None, "INVRESETPR"},

    {Menu, "?RECEIVABLES", "&ARec", "", "", None, ""},
    {Item, "?RECEIVABLESPRINTSTATEMENTS", "&Print Statements", "?RECEIVABLES", "", None,
     "PRSTATEMENTPR"},
    {Item, "?RECEIVABLESSTATEMENTREPORT", "&Statement Report", "?RECEIVABLES", "", None,
     "STATEMENTRPT"},
    {Item, "?RECEIVABLESPROCESSANDPURGE", "&Process and Purge", "?RECEIVABLES", "", None,
     "PROCESSREC"},
    {Item, "?RECEIVABLESSUMMARYREPORT", "&Summary Report", "?RECEIVABLES", "", None, "RECSUMMRPT"},

    {Menu, "?HELP", "&Help", "", "Windows Help", None, ""},
    {Item, "?HELPINDEX", "&Contents", "?HELP", "View the contents of the help file",
     StdAction::HelpIndex, ""},
    {Item, "?HELPSEARCH", "&Search for Help On...", "?HELP", "Search for help on a subject",
     StdAction::HelpSearch, ""},
    {Item, "?HELPONHELP", "&How to Use Help", "?HELP", "How to use Windows Help",
     StdAction::HelpOnHelp, ""},

    {Tool, "?SALESBUTTON", "Sales", "", "", None, "VIEWSALES"},
    {Tool, "?PURCHASESBUTTON", "Purchases", "", "", None, "VIEWPURCHASES"},
    {Tool, "?INVENTORYBUTTON", "Inventory", "", "", None, "VIEWINVENTORY"},
    {Tool, "?CUSTOMERSBUTTON", "Customers", "", "", None, "VIEWCUSTOMERS"},
    {Tool, "?SUPPLIERSBUTTON", "Suppliers", "", "", None, "VIEWSUPPLIERS"},
    {Tool, "?LOCATIONSBUTTON", "Accts Rec", "", "", None, "VIEWPAYMENTS"},
};

// Toolbar buttons: 38 by 14 dialog units, side by side with a small gap, at the top.
constexpr int kToolWidth = 38, kToolHeight = 14, kToolGap = 2;

// Starts the procedure a menu item or toolbar button names on a thread of its own and returns at
// once; the procedure opens its own window inside the frame.
void startCommand(const rt::Window& frame, int feq) {
  // The window identifies a control by number and the command list by name, so the number is
  // turned back into the name first.
  const std::string& name = frame.control(feq).desc.name;
  for (const FrameCommand& c : frameCommands()) {
    // Choosing ?EXIT, for example, meets a pair with an empty procedure, so the loop runs to its
    // end and nothing is started here; the line's standard action does the work.
    if (c.control != name || c.procedure.empty()) continue;
    // The lookup can fail even for a listed command; then nothing is started, and the search still
    // ends because the control was found.
    if (rt::ProcedureFn fn = rt::findProcedure(c.procedure)) {
      rt::Runtime::current().start(fn, c.procedure);
    }
    return;
  }
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. It follows the order of the table.
const std::vector<FrameCommand>& frameCommands() {
  static const std::vector<FrameCommand> commands = [] {
    std::vector<FrameCommand> out;
    for (const Line& l : kLines) {
      // Tests the first character of the name, so the unnamed separators drop out. Menus and
      // standard actions stay in the list, with an empty procedure.
      if (*l.name) out.push_back({l.name, l.procedure});
    }
    return out;
  }();
  return commands;
}

// Made afresh at each call, so which commands are disabled depends on the procedures that can be
// found at that moment.
rt::WindowDesc frameWindow() {
  rt::WindowDesc d;
  d.name = "MAIN$APPFRAME";
  d.title = "Quorvane";
  d.font = "MS Sans Serif";
  d.fontSize = 8;
  d.frame = true;
  d.mdi = false;
  d.resizable = true;
  d.statusBar = true;
  d.at = {0, 0, 620, 380};
  // Counts toolbar buttons alone, so menu lines added to the table do not shift the buttons.
  int tool = 0;
  for (const Line& l : kLines) {
    rt::ControlDesc c;
    c.kind = l.kind;
    c.name = l.name;
    c.text = l.text;
    c.parent = l.parent;
    c.msg = l.msg;
    c.action = l.action;
    if (l.kind == Tool) {
      c.toolbar = true;
      // Each button begins 40 units after the one before: the first at 2, the second at 42, the
      // sixth at 202. The sixth ends at 240, well inside the frame's width of 620.
      c.at = {kToolGap + tool * (kToolWidth + kToolGap), kToolGap, kToolWidth, kToolHeight};
      ++tool;
    }
    // A command whose procedure is not part of the program is shown, but cannot be chosen.
    if (*l.procedure && !rt::findProcedure(l.procedure)) c.disabled = true;
    d.controls.push_back(std::move(c));
  }
  return d;
}

void MAIN() {
  // Locals are destroyed in reverse order, so on return the window goes first, then the procedure
  // frame, then the description the window was made from.
  rt::WindowDesc desc = frameWindow();
  ProcedureFrame self;
  // Today's day number as decimal text, set before the window opens so that the statements prompt
  // has a date to offer. It is set once for each start of the frame, not each time the prompt
  // opens, so a date typed there is not reset by this line.
  STMTDATE = std::to_string(Date::today().number());
  rt::Window frame(desc);
  // The loop, and with it MAIN, ends when accept returns false.
  while (frame.accept()) {
    switch (frame.event()) {
      case rt::EVENT_OPENWINDOW:
      case rt::EVENT_GAINFOCUS:
        // Opening and regaining focus both refresh the controls, except while the window is
        // validating.
        if (!frame.validating()) frame.display();
        break;
      case rt::EVENT_ACCEPTED:
        // A field of 0 means no control, and startCommand needs a real control number for its
        // lookup. The chosen procedure must not be run directly here: the frame would handle no
        // events until it returned.
        if (frame.field()) startCommand(frame, frame.field());
        break;
      default:
        break;
    }
  }
}

}  // namespace qv
