// Controls on the desktop: drawn where their dialog units say, fed by the model, and what the
// user does to them reaching the model as the run-time's input calls.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>

#include "platform/runtime/list_format.h"
#include "platform/ui_qt/hooks.h"
#include "platform/ui_qt/key_codes.h"
#include "platform/ui_qt/list_view.h"
#include "platform/ui_qt/metrics.h"
#include "tests/ui_qt/desk.h"

using namespace qv;
using namespace qv::testing;
using rt::ControlKind;

namespace {

// List rows held in memory as pairs of number and amount. Column 1 gives the first of the pair and
// any other column the second. The cast lets the const source hand cellOf an element that is not
// const.
struct Rows : rt::ListSource {
  std::vector<std::pair<Text<7>, Decimal<9, 2>>> data;
  int rows() const override { return static_cast<int>(data.size()); }
  Cell cell(int row, int col) const override {
    // Rows count from 1, so row 1 is data[0] and the last valid row equals rows(). Row 0 would
    // turn into a huge index.
    auto& r = const_cast<Rows*>(this)->data[static_cast<size_t>(row - 1)];
    return col == 1 ? cellOf(r.first) : cellOf(r.second);
  }
};

// A form with one control of every kind, laid out as the program's forms are.
struct Gallery {
  Text<20> name{"Harbour Supplies"};
  // The raw value counts hundredths, so 123450 is 1234.50, the text the tests look for in ?AMOUNT
  // and ?TOTAL.
  Decimal<9, 2> amount = Decimal<9, 2>::fromRaw(123450);
  Date when = Date::fromNumber(80000);
  Text<1> taxable{"Y"};
  Long copies = 2;
  Long done = 40;
  Text<60> note{"Deliver to the back door."};
  Rows rows;

  // The cells point the controls at this Gallery's own members. What a user enters therefore
  // changes name, amount, taxable or copies directly, and a test checks the outcome there instead
  // of asking the window.
  rt::WindowDesc desc() {
    rt::WindowDesc d;
    d.name = "GALLERY$FORMWINDOW";
    d.title = "Every Control";
    d.at = {0, 0, 300, 200};
    // Returns a reference to the newest element of a growing vector. The next call can move the
    // elements, so the settings of one control have to be finished before another is added.
    auto add = [&](ControlKind k, const char* n, const char* text,
                   rt::Rect at) -> rt::ControlDesc& {
      d.controls.push_back(rt::control(k, n, at, text));
      return d.controls.back();
    };
    add(ControlKind::Sheet, "?SHEET", "", {4, 4, 292, 112});
    // A tab has no rectangle of its own. Parents form a chain from ?NAME to ?GENERAL to ?SHEET,
    // and a control is on screen only while the tab it belongs to is in front.
    add(ControlKind::Tab, "?GENERAL", "&General", {}).parent = "?SHEET";
    add(ControlKind::Prompt, "?NAMEPROMPT", "&Name:", {12, 24, 40, 10}).parent = "?GENERAL";
    auto& e1 = add(ControlKind::Entry, "?NAME", "", {60, 24, 100, 10});
    e1.parent = "?GENERAL";
    e1.picture = "s20";
    e1.use = cellOf(name);
    e1.msg = "Enter the customer's name";
    add(ControlKind::Prompt, "?AMOUNTPROMPT", "&Amount:", {12, 38, 40, 10}).parent = "?GENERAL";
    auto& e2 = add(ControlKind::Entry, "?AMOUNT", "", {60, 38, 60, 10});
    e2.parent = "?GENERAL";
    e2.picture = "n-10.2";
    e2.use = cellOf(amount);
    add(ControlKind::Prompt, "?WHENPROMPT", "&Date:", {12, 52, 40, 10}).parent = "?GENERAL";
    auto& e3 = add(ControlKind::Entry, "?WHEN", "", {60, 52, 50, 10});
    e3.parent = "?GENERAL";
    e3.picture = "d1";
    e3.use = cellOf(when);
    auto& chk = add(ControlKind::Check, "?TAXABLE", "&Taxable", {170, 24, 60, 10});
    chk.parent = "?GENERAL";
    chk.use = cellOf(taxable);
    chk.value = "Y";
    add(ControlKind::Prompt, "?COPIESPROMPT", "&Copies:", {170, 38, 40, 10}).parent = "?GENERAL";
    auto& spin = add(ControlKind::Spin, "?COPIES", "", {214, 38, 40, 10});
    spin.parent = "?GENERAL";
    spin.picture = "n3";
    spin.use = cellOf(copies);
    // The range is 1 to 9 and copies starts at 2, so one step up gives 3 without meeting a limit.
    spin.low = 1;
    spin.high = 9;
    add(ControlKind::Prompt, "?DONEPROMPT", "Done:", {12, 70, 40, 10}).parent = "?GENERAL";
    auto& prog = add(ControlKind::Progress, "?DONE", "", {60, 70, 120, 10});
    prog.parent = "?GENERAL";
    prog.use = cellOf(done);
    // Bound to the same variable as the ?AMOUNT entry and the ?TOTAL display, so one accepted
    // change has three controls to reach.
    auto& disp = add(ControlKind::Display, "?AMOUNTSHOWN", "", {190, 70, 60, 10});
    disp.parent = "?GENERAL";
    disp.picture = "n-10.2";
    disp.use = cellOf(amount);
    add(ControlKind::Line, "?RULE", "", {12, 86, 276, 2}).parent = "?GENERAL";
    add(ControlKind::Prompt, "?NOTEPROMPT", "N&ote:", {12, 94, 40, 10}).parent = "?GENERAL";
    auto& text = add(ControlKind::Text, "?NOTE", "", {60, 92, 228, 20});
    text.parent = "?GENERAL";
    text.use = cellOf(note);
    add(ControlKind::Tab, "?LINES", "&Lines", {}).parent = "?SHEET";
    // Two columns of 40 and 60 units in a list 140 units wide. The list shares its area with the
    // controls of ?GENERAL, which is harmless as the two tabs are not in front together.
    auto& list =
        add(ControlKind::List, "?LIST", "40L|~Number~@s7@60R|~Amount~@n-10.2@", {12, 24, 140, 86});
    list.parent = "?LINES";
    list.vscroll = true;
    list.imm = true;
    add(ControlKind::Box, "?TOTALS", "Totals", {4, 120, 150, 50});
    add(ControlKind::Prompt, "?TOTALPROMPT", "Total:", {12, 136, 40, 10});
    // This display has no parent tab, so it stays on screen whichever tab is chosen.
    auto& total = add(ControlKind::Display, "?TOTAL", "", {60, 136, 60, 10});
    total.picture = "n-10.2";
    total.use = cellOf(amount);
    add(ControlKind::Button, "?OK", "&OK", {160, 180, 45, 14}).isDefault = true;
    add(ControlKind::Button, "?CANCEL", "Cancel", {210, 180, 45, 14});
    add(ControlKind::Button, "?HELPBUTTON", "&Help", {260, 180, 36, 14}).disabled = true;
    return d;
  }
};

// The body of the window's procedure. The rows are filled before the window opens; the raw amounts
// stand for 10.00, -250.50 and 0.03. A test passes a handler to refuse or watch events, and it
// runs after the event has been logged and the list set up.
void galleryProcedure(Gallery& g, std::vector<Seen>& log,
                      const std::function<void(rt::Window&)>& handler = {}) {
  g.rows.data = {{Text<7>("A-1"), Decimal<9, 2>::fromRaw(1000)},
                 {Text<7>("B-22"), Decimal<9, 2>::fromRaw(-25050)},
                 {Text<7>("C-333"), Decimal<9, 2>::fromRaw(3)}};
  runLogged(g.desc(), log, [&](rt::Window& w) {
    // The list gets its source once the window exists, because feq looks the control up in the
    // open window. Row 1 is selected so that the list starts with a current row.
    if (w.event() == rt::EVENT_OPENWINDOW) {
      w.setListSource(w.feq("?LIST"), &g.rows);
      w.setListSelection(w.feq("?LIST"), 1);
    }
    if (handler) handler(w);
  });
}

// Names of the controls that had the given event, in the order logged. Repeats are kept, so a test
// can count events as well as check their order. An event without a control gives an empty name.
std::vector<std::string> names(const std::vector<Seen>& log, int event) {
  std::vector<std::string> out;
  for (const Seen& s : log) {
    if (s.event == event) out.push_back(s.control);
  }
  return out;
}

// Qt gives keyboard focus to a widget only in an active window, so tests that check focus call
// this before they click or type. A failed assertion leaves this helper but does not stop the test
// that called it.
void activate(Desk& d) {
  QWidget* mw = d.fe().mainWindow();
  mw->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(mw));
}

}  // namespace

TEST(Controls, EveryKindStandsWhereItsDialogUnitsSayAndNothingIsClippedOrOverlaps) {
  Desk d;
  Gallery g;
  std::vector<Seen> log;
  d.start([&] { galleryProcedure(g, log); });
  rt::Window& w = d.window("Every Control");
  ui::WindowView& v = d.view("Every Control");
  const ui::DialogUnits& du = v.units();
  // The window's own font measures the units: a quarter of its average letter, an eighth of
  // its line.
  QFontMetricsF m(v.font());
  // Four units make one average letter, so 4 * 52 units must equal the width of the 52 letters
  // written out in a row. The small tolerance is for floating-point rounding.
  EXPECT_NEAR(du.perX * 4 * 52,
              m.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"), 0.01);
  EXPECT_NEAR(du.perY * 8, std::ceil(m.height()), 0.01);
  EXPECT_EQ(v.font().family(), "Liberation Sans");

  // Controls without a widget and those on the tab behind are passed over here, so this loop
  // covers ?GENERAL and what lies outside the sheet.
  for (const rt::Control& c : w.controls()) {
    if (QWidget* wd = v.widget(c.feq); wd && w.shown(c.feq)) {
      EXPECT_EQ(wd->geometry(), du.rect(c.desc.at)) << c.desc.name;
    }
  }
  EXPECT_EQ(layoutFaults(w, v), std::vector<std::string>{});
  // The text is trimmed so that padding put in by the picture does not matter to the comparison.
  EXPECT_EQ(qobject_cast<QLineEdit*>(d.widget("Every Control", "?AMOUNT"))->text().trimmed(),
            "1234.50");
  EXPECT_EQ(qobject_cast<QLabel*>(d.widget("Every Control", "?TOTAL"))->text().trimmed(),
            "1234.50");
  EXPECT_TRUE(qobject_cast<QCheckBox*>(d.widget("Every Control", "?TAXABLE"))->isChecked());
  EXPECT_EQ(qobject_cast<QProgressBar*>(d.widget("Every Control", "?DONE"))->value(), 40);
  EXPECT_FALSE(d.widget("Every Control", "?HELPBUTTON")->isEnabled());
  EXPECT_TRUE(qobject_cast<QPushButton*>(d.widget("Every Control", "?OK"))->isDefault());
  // Controls on the tab behind are not on screen.
  EXPECT_TRUE(d.widget("Every Control", "?LIST")->isHidden());
  shot(v.subWindow(), "gallery_general");

  auto* bar = d.widget("Every Control", "?SHEET")->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  // Qt counts tabs from 0 and the run-time from 1: the click on tab 1 of the bar is choice 2 of
  // the sheet.
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  EXPECT_EQ(w.sheetChoice(w.feq("?SHEET")), 2);
  EXPECT_FALSE(d.widget("Every Control", "?LIST")->isHidden());
  EXPECT_TRUE(d.widget("Every Control", "?NAME")->isHidden());
  // The layout is checked a second time because layoutFaults looks at shown controls, and the
  // controls of ?LINES were hidden the first time.
  EXPECT_EQ(layoutFaults(w, v), std::vector<std::string>{});
  shot(v.subWindow(), "gallery_lines");
}

TEST(Controls, TypingGoesThroughThePictureAndTabAcceptsAndMovesOn) {
  Desk d;
  Gallery g;
  std::vector<Seen> log;
  d.start([&] { galleryProcedure(g, log); });
  activate(d);
  rt::Window& w = d.window("Every Control");
  auto* amount = d.widget<QLineEdit>("Every Control", "?AMOUNT");
  QTest::mouseClick(amount, Qt::LeftButton);
  EXPECT_EQ(w.focus(), w.feq("?AMOUNT"));
  // With the old text selected, the typed characters replace it instead of being added to it.
  amount->selectAll();
  QTest::keyClicks(amount, "12.5");
  // While the user types, the control holds the text as entered. The bound variable is checked
  // after Tab, when the picture has turned "12.5" into raw 1250 and the entry shows "12.50".
  EXPECT_EQ(w.control(w.feq("?AMOUNT")).screen, "12.5");
  // Drops the events of opening and clicking, so that the log holds just what Tab causes.
  log.clear();
  QTest::keyClick(amount, Qt::Key_Tab);
  EXPECT_EQ(names(log, rt::EVENT_ACCEPTED), (std::vector<std::string>{"?AMOUNT"}));
  EXPECT_EQ(g.amount.raw(), 1250);
  EXPECT_EQ(amount->text().trimmed(), "12.50");
  // The prompt between the two entries takes no focus, so Tab goes from ?AMOUNT to ?WHEN. The
  // model and Qt must agree on this, hence the check on both.
  EXPECT_EQ(w.focus(), w.feq("?WHEN"));
  EXPECT_EQ(QApplication::focusWidget(), d.widget("Every Control", "?WHEN"));
  // The display bound to the same variable shows the new value.
  EXPECT_EQ(d.widget<QLabel>("Every Control", "?TOTAL")->text().trimmed(), "12.50");
}

// A paste brings what keys cannot: it is kept as the headless front-end keeps typed text.
TEST(Controls, APastedTextLosesItsControlAndOverrideCharacters) {
  Desk d;
  Gallery g;
  std::vector<Seen> log;
  d.start([&] { galleryProcedure(g, log); });
  activate(d);
  auto* name = d.widget<QLineEdit>("Every Control", "?NAME");
  QTest::mouseClick(name, Qt::LeftButton);
  name->selectAll();
  // insert() puts the text in without key events, as a paste does. It carries a right-to-left
  // override, an escape, a character of code 1 and a directional isolate; the plain space before
  // "Ltd" must survive. That space also ends the \x01 escape in the source.
  name->insert(QString::fromUtf8("\u202EHarbour\x1b\x01 Ltd\u2066"));
  QTest::keyClick(name, Qt::Key_Tab);
  EXPECT_EQ(g.name.str(), "Harbour Ltd");
  EXPECT_EQ(name->text().trimmed().toStdString(), "Harbour Ltd");
}

TEST(Controls, ATextThePictureRefusesIsExplainedAndTheFieldKeepsItsValueAndTheFocus) {
  Desk d;
  Gallery g;
  std::vector<Seen> log;
  d.start([&] { galleryProcedure(g, log); });
  activate(d);
  rt::Window& w = d.window("Every Control");
  auto* when = d.widget<QLineEdit>("Every Control", "?WHEN");
  QTest::mouseClick(when, Qt::LeftButton);
  when->selectAll();
  // No reading gives a date: 13 is not a month, and if 13 is taken as the day, 45 is not a month
  // either.
  QTest::keyClicks(when, "13/45/99");
  QTest::keyClick(when, Qt::Key_Tab);
  // The key click has returned although the notice is open, so the box does not block the caller
  // and can be examined here.
  auto boxes = d.fe().messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(boxes.front()->text().isEmpty());
  EXPECT_EQ(boxes.front()->icon(), QMessageBox::Warning);
  EXPECT_EQ(g.when.number(), 80000);
  EXPECT_EQ(w.focus(), w.feq("?WHEN"));
  // While the notice is open the window takes no typing.
  QTest::keyClicks(d.widget("Every Control", "?NAME"), "x");
  // The first eight characters would differ if the x had been put in front of the name or had
  // replaced it.
  EXPECT_EQ(g.name.view().substr(0, 8), "Harbour ");
  QTest::mouseClick(boxes.front()->button(QMessageBox::Ok), Qt::LeftButton);
  EXPECT_TRUE(d.fe().messageBoxes().empty());
  // A refused text is not accepted, and closing the notice does not make it so.
  EXPECT_TRUE(names(log, rt::EVENT_ACCEPTED).empty());
}

TEST(Controls, EnterPressesTheDefaultButtonEscClosesAndButtonsChecksAndSpinsReport) {
  Desk d;
  Gallery g;
  std::vector<Seen> log;
  // The first close request meets 1 > 0 and is refused through cycle(); the counter is then 0, and
  // a later request would be let through.
  int keepOpen = 1;
  d.start([&] {
    galleryProcedure(g, log, [&](rt::Window& w) {
      if (w.event() == rt::EVENT_CLOSEWINDOW && keepOpen-- > 0) w.cycle();
    });
  });
  log.clear();
  // Return is sent to an entry, not to a button, so the "?OK" in the log comes from ?OK being the
  // default button.
  QTest::keyClick(d.widget("Every Control", "?NAME"), Qt::Key_Return);
  QTest::mouseClick(d.widget("Every Control", "?CANCEL"), Qt::LeftButton);
  QTest::mouseClick(d.widget("Every Control", "?TAXABLE"), Qt::LeftButton);
  EXPECT_EQ(std::string(g.taxable.view()), "");  // unchecked: not the value that means checked
  auto* spin = d.widget<QAbstractSpinBox>("Every Control", "?COPIES");
  // The key goes from 2 to 3 and reports at once: ?COPIES appears in the log without a Tab out of
  // the field.
  QTest::keyClick(spin, Qt::Key_Up);
  EXPECT_EQ(g.copies, 3);
  EXPECT_EQ(names(log, rt::EVENT_ACCEPTED),
            (std::vector<std::string>{"?OK", "?CANCEL", "?TAXABLE", "?COPIES"}));
  QTest::keyClick(d.widget("Every Control", "?NAME"), Qt::Key_Escape);
  EXPECT_EQ(names(log, rt::EVENT_CLOSEWINDOW).size(), 1u);
  EXPECT_NE(d.find("Every Control"), nullptr);  // the handler kept it open
}

TEST(Controls, ATabTheProcedureRefusesStaysBehind) {
  Desk d;
  Gallery g;
  std::vector<Seen> log;
  // Allows one refusal. The counter is touched only on a tab change, since && skips it for other
  // events.
  int refuse = 1;
  d.start([&] {
    galleryProcedure(g, log, [&](rt::Window& w) {
      if (w.event() == rt::EVENT_TABCHANGING && refuse-- > 0) w.cycle();
    });
  });
  auto* bar = d.widget("Every Control", "?SHEET")->findChild<QTabBar*>();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  // Lets Qt finish queued work before the bar is read, so that the check sees the position it
  // settles in.
  d.flush();
  EXPECT_EQ(bar->currentIndex(), 0);
  EXPECT_TRUE(d.widget("Every Control", "?LIST")->isHidden());
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  EXPECT_EQ(bar->currentIndex(), 1);
  // The refused attempt is logged too, because runLogged records an event before the handler can
  // call cycle().
  EXPECT_EQ(names(log, rt::EVENT_TABCHANGING).size(), 2u);
}

TEST(Controls, TheStatusLineShowsTheMessageOfTheFocusedControl) {
  Desk d;
  Gallery g;
  std::vector<Seen> log;
  d.start([&] { galleryProcedure(g, log); });
  activate(d);
  QTest::mouseClick(d.widget("Every Control", "?AMOUNT"), Qt::LeftButton);
  // ?AMOUNT was given no message, so the line is empty. Visiting it first shows that the text
  // below comes with the focus on ?NAME.
  EXPECT_EQ(d.fe().statusText(), "");
  QTest::mouseClick(d.widget("Every Control", "?NAME"), Qt::LeftButton);
  EXPECT_EQ(d.fe().statusText(), "Enter the customer's name");
}

// Each case gives the caption as the model has it, as a Qt widget needs it, and as the user reads
// it. Qt takes a single ampersand as the mnemonic mark and draws a doubled one as one ampersand.
TEST(Captions, TheFirstAmpersandIsTheMnemonicAndLaterOnesAreShown) {
  struct Case {
    const char* model;
    const char* widget;
    const char* plain;
  };
  // In the second case the first ampersand marks P and the later one is doubled to be drawn. An
  // existing pair stays a pair. A trailing ampersand has no letter to mark, so it is doubled as
  // well.
  for (const Case& c :
       {Case{"E&xit", "E&xit", "Exit"},
        Case{"&Print Suppliers & Addresses", "&Print Suppliers && Addresses",
             "Print Suppliers & Addresses"},
        Case{"Fish && Chips", "Fish && Chips", "Fish & Chips"},
        Case{"Trailing &", "Trailing &&", "Trailing &"}, Case{"Close", "Close", "Close"}}) {
    EXPECT_EQ(ui::mnemonicText(c.model), c.widget) << c.model;
    EXPECT_EQ(ui::plainText(c.model), c.plain) << c.model;
  }
}

// Named keys map to fixed codes with no character. Printable text maps to kCharKeyBase plus its
// code point, so "é" gives base + 0xE9 even though Qt does not know the key. Code 0 means that the
// run-time has no use for the key.
TEST(Keys, QtKeysBecomeTheRunTimesCodes) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
    int code;
    const char* ch;
  };
  const Case cases[] = {
      {Qt::Key_Return, {}, "\r", rt::KEY_ENTER, ""},
      {Qt::Key_Enter, Qt::ControlModifier, "", rt::KEY_CTRLENTER, ""},
      {Qt::Key_Return, Qt::ControlModifier, "", rt::KEY_CTRLENTER, ""},
      {Qt::Key_Insert, {}, "", rt::KEY_INSERT, ""},
      {Qt::Key_Delete, {}, "", rt::KEY_DELETE, ""},
      {Qt::Key_Home, Qt::ControlModifier, "", rt::KEY_CTRLHOME, ""},
      {Qt::Key_End, Qt::ControlModifier, "", rt::KEY_CTRLEND, ""},
      {Qt::Key_Home, {}, "", rt::KEY_HOME, ""},
      {Qt::Key_PageDown, {}, "", rt::KEY_PGDN, ""},
      {Qt::Key_F2, {}, "", rt::KEY_F1 + 1, ""},
      {Qt::Key_S, Qt::ShiftModifier, "S", rt::kCharKeyBase + 'S', "S"},
      {Qt::Key_unknown, {}, "é", rt::kCharKeyBase + 0xE9, "é"},
      {Qt::Key_S, Qt::ControlModifier, "\x13", 0, ""},  // a command, not a character
      {Qt::Key_Left, {}, "", 0, ""},
  };
  for (const Case& c : cases) {
    // The string starts with a value that no case expects, so the test also fails if runtimeKey
    // leaves it untouched for a key without a character.
    std::string ch = "unset";
    EXPECT_EQ(ui::runtimeKey(c.key, c.mods, QString::fromUtf8(c.text), &ch), c.code) << c.key;
    EXPECT_EQ(ch, c.ch) << c.key;
  }
}

TEST(Controls, AnImageIsDrawnByThePainterAndAClickReportsItsRegion) {
  std::vector<std::pair<QString, QSize>> painted;
  // The painter is set for the whole front-end and keeps a reference to the local vector above;
  // the last line of the test takes it away again. Returning true reports the image as drawn.
  ui::setImagePainter([&](QPainter&, const QRect& target, const QString& image) {
    painted.emplace_back(image, target.size());
    return true;
  });
  Desk d;
  std::vector<Seen> log;
  std::vector<int> regions;
  d.start([&] {
    rt::WindowDesc desc;
    desc.title = "Print Preview";
    desc.at = {0, 0, 160, 200};
    desc.controls = {rt::control(ControlKind::Image, "?PAGE", {10, 10, 136, 176})};
    runLogged(desc, log, [&](rt::Window& w) {
      rt::Control& page = w.control(w.feq("?PAGE"));
      if (w.event() == rt::EVENT_OPENWINDOW) {
        page.image = "page-0001";
        // Two halves side by side: 68 + 68 units make up the image's width of 136. A click 100
        // units across falls in region 2 and one at 10 units in region 1, which is the order
        // expected below.
        page.regions = {{{0, 0, 68, 176}, 1}, {{68, 0, 68, 176}, 2}};
        w.display();
      }
      // The region is read while the accepted event is being handled, so each click adds its own
      // number.
      if (w.event() == rt::EVENT_ACCEPTED) regions.push_back(page.clickedRegion);
    });
  });
  QWidget* image = d.widget("Print Preview", "?PAGE");
  image->grab();  // draws it now
  ASSERT_FALSE(painted.empty());
  // The painter must be given the whole area of the widget to fill, not a part of it.
  EXPECT_EQ(painted.back(), std::make_pair(QString("page-0001"), image->size()));
  const ui::DialogUnits& du = d.view("Print Preview").units();
  // Regions are in dialog units from the image's corner: 100 units across is the right half.
  QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(du.x(100), du.y(50)));
  QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(du.x(10), du.y(50)));
  EXPECT_EQ(regions, (std::vector<int>{2, 1}));
  ui::setImagePainter({});
}

TEST(Controls, AWindowsOwnMenuBarItemsActAtOnceAndTheirKeysWorkAnywhereInIt) {
  Desk d;
  std::vector<Seen> log;
  Long page = 1;
  d.start([&] {
    rt::WindowDesc desc;
    desc.title = "Print Preview";
    desc.at = {0, 0, 200, 60};
    // The exclamation mark belongs to the model's caption of an item that acts at once. It is not
    // shown: the menu bar reads "&Next Page".
    auto next = rt::control(ControlKind::MenuItem, "?NEXTPAGE", {}, "&Next Page!");
    next.key = rt::KEY_PGDN;
    next.msg = "View the next page(s) of this report";
    desc.controls = {rt::control(ControlKind::MenuItem, "?CANCELPREVIEW", {}, "&Cancel!"), next,
                     rt::field(ControlKind::Spin, "?PAGE", cellOf(page), "n5", {10, 10, 40, 10})};
    runLogged(desc, log);
  });
  ui::WindowView& v = d.view("Print Preview");
  ASSERT_NE(v.menuBar(), nullptr);
  std::vector<QString> items;
  for (QAction* a : v.menuBar()->actions()) items.push_back(a->text());
  EXPECT_EQ(items, (std::vector<QString>{"&Cancel", "&Next Page"}));
  // The controls stand below the window's menu bar.
  EXPECT_GE(v.canvas()->geometry().top(), v.menuBar()->geometry().bottom());
  // Clears the opening events, so that the two entries expected below come from the trigger and
  // the key alone.
  log.clear();
  v.menuBar()->actions()[1]->trigger();
  // The key is sent to the spin, which would use PageDown to change its own value. The window's
  // menu item must get it first.
  QTest::keyClick(d.widget("Print Preview", "?PAGE"), Qt::Key_PageDown);
  EXPECT_EQ(names(log, rt::EVENT_ACCEPTED), (std::vector<std::string>{"?NEXTPAGE", "?NEXTPAGE"}));
  EXPECT_EQ(page, 1);  // the key went to the item, not to the spin under the focus
  shot(v.subWindow(), "window_menu_bar");
}

// In a window without a control that takes the keyboard, the keys stay on its frame; the keys
// of its menu items work there as well.
TEST(Controls, AMenuItemsKeyWorksInAWindowWithoutAFocusableControl) {
  Desk d;
  std::vector<Seen> log;
  d.start([&] {
    rt::WindowDesc desc;
    desc.title = "Print Preview";
    desc.at = {0, 0, 200, 120};
    auto next = rt::control(ControlKind::MenuItem, "?NEXTPAGE", {}, "&Next Page!");
    next.key = rt::KEY_PGDN;
    auto previous = rt::control(ControlKind::MenuItem, "?PREVPAGE", {}, "&Previous Page!");
    previous.key = rt::KEY_PGUP;
    // An image is the sole control besides the menu items, so nothing in the window can take the
    // keyboard.
    desc.controls = {previous, next, rt::control(ControlKind::Image, "?PAGE", {10, 10, 100, 90})};
    runLogged(desc, log);
  });
  QMdiSubWindow* frame = d.view("Print Preview").subWindow();
  log.clear();
  // The keys are pressed in the opposite order to the items' place in the menu, so the log shows
  // that each key found its own item.
  QTest::keyClick(frame, Qt::Key_PageDown);
  QTest::keyClick(frame, Qt::Key_PageUp);
  EXPECT_EQ(names(log, rt::EVENT_ACCEPTED), (std::vector<std::string>{"?NEXTPAGE", "?PREVPAGE"}));
}

TEST(Controls, AnImageWithAScrollBarShowsItsPictureAtFullWidthAndScrolls) {
  Desk d;
  std::filesystem::path file = std::filesystem::temp_directory_path() / "quorvane-tall-page.png";
  // Five times as tall as it is wide, so that at full width the page is higher than the control
  // and has to scroll.
  QImage tall(200, 1000, QImage::Format_RGB32);
  tall.fill(Qt::white);
  ASSERT_TRUE(tall.save(QString::fromStdString(file.string())));
  std::vector<Seen> log;
  d.start([&] {
    rt::WindowDesc desc;
    desc.title = "Print Preview";
    desc.at = {0, 0, 160, 120};
    auto page = rt::control(ControlKind::Image, "?SINGLEZOOMIMAGE", {0, 0, 160, 100});
    page.vscroll = true;
    desc.controls = {page};
    runLogged(desc, log, [&](rt::Window& w) {
      if (w.event() == rt::EVENT_OPENWINDOW) {
        w.control(w.feq("?SINGLEZOOMIMAGE")).image = file.string();
        w.display();
      }
    });
  });
  QWidget* image = d.widget("Print Preview", "?SINGLEZOOMIMAGE");
  auto* bar = image->findChild<QScrollBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isHidden());
  int width = image->width() - bar->width();
  // The page is scaled to the width left beside the bar, and the bar covers what does not fit. If
  // 300 pixels were left, the page would be 1000 * 300 / 200 = 1500 high, and the maximum 1500
  // less the control's height.
  EXPECT_EQ(bar->maximum(), 1000 * width / 200 - image->height());
  // An angle of -120 is one notch of the wheel towards the user, which moves the view down the
  // page.
  QWheelEvent down(QPointF(10, 10), image->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(image, &down);
  EXPECT_GT(bar->value(), 0);
  std::filesystem::remove(file);
}
