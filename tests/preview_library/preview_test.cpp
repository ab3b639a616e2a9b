// The library's preview window: its tool bar and texts, the settings file, page navigation with
// the arrows' delay, zoom, page ranges, printing the page on view and printing through the
// printer dialog on the report's printer or another.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/printer.h"
#include "platform/print/spool.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/settings_file.h"
#include "platform/runtime/window.h"
#include "platform/ui_headless/headless.h"
#include "preview_library/display_strings.h"
#include "preview_library/preview_window.h"
#include "preview_library/zantrp16.h"
#include "tests/engines/report_support.h"
#include "tests/support/library_preview.h"
#include "tests/support/scoped_env.h"

using namespace qv;
namespace support = qv::testing;

namespace {

// The two printers differ in who makes the copies: with a mask of 0 Office needs its pages
// repeated, while Copier takes a count with the job. Office is the default, so a report goes there
// unless a test chooses a device.
const print::PrinterInfo kOffice{"Office", "lp0", true, 0};
const print::PrinterInfo kCopier{"Copier", "ipp://copier", false, print::CAP_COPIES};

// Each test opens a preview, drives it through the headless front-end and then looks at the
// window, the print jobs and the queue.
class Preview : public ::testing::Test {
 protected:
  Preview() { printing.service.installed = {kOffice, kCopier}; }
  ~Preview() override {
    // The front-end was built on the run-time and so goes first. The queue is a member and still
    // exists here, so pages a test left in it can be discarded last.
    ui.reset();
    rt.reset();
    print::discardPages(queue);
  }

  // A preview of `pages` numbered pages of a report on the chosen printer.
  void open(int pages, int32_t copies = 1, int16_t zoom = 0, std::string settings = {}) {
    // Pages are added to whatever the queue holds, so a test that opens a second preview leaves
    // the first and discards its pages beforehand.
    support::addNumberedPages(queue, pages);
    zantrp::Report report{"CUSTOMERLIST", print::currentPrinter()};
    report.printer.copies = copies;
    preview = std::make_unique<support::LibraryPreview>(*rt, queue, report, zoom, settings);
    // Returns once the preview waits for its user or has ended, so a test can look at the window
    // straight after open().
    ui->run();
  }
  rt::Window& window() { return ui->top(); }
  // The page on view, by the number it says.
  int shown() {
    std::string t = support::firstText(window().control("?PAGEDISPLAY").image);
    // The number starts at the sixth character: "Page 12" gives 12. Without any text the answer is
    // 0, which is no page's number.
    return t.empty() ? 0 : std::stoi(t.substr(5));
  }
  // Names the entries by the text on their pages, so a test can tell which pages remain and in
  // what order.
  std::vector<std::string> queued() {
    std::vector<std::string> out;
    for (int i = 1; i <= queue.records(); ++i)
      out.push_back(support::firstText(queue.at(i)->str()));
    return out;
  }
  // What a number box shows, without the blanks its picture aligns it with.
  std::string number(const char* control) {
    std::string t = ui->text(control);
    // "  3" becomes "3". For a text of blanks alone the search finds nothing and returns npos; the
    // minimum turns that into the length, giving an empty string where substr would otherwise
    // throw.
    return t.substr(std::min(t.size(), t.find_first_not_of(' ')));
  }
  // The value is taken on the Enter key, unlike a step of the arrows, which waits for the timer.
  void enter(const char* control, const std::string& text) {
    ui->type(control, text);
    ui->key(control, rt::KEY_ENTER);
  }

  report_test::Printing printing;
  support::PrinterDialog dialog;
  print::PageImageQueue queue;
  // Declared before the front-end, whose initialiser dereferences it; members are initialised in
  // the order of their declaration.
  std::unique_ptr<rt::Runtime> rt = std::make_unique<rt::Runtime>();
  std::unique_ptr<ui::Headless> ui = std::make_unique<ui::Headless>(*rt);
  std::unique_ptr<support::LibraryPreview> preview;
};

TEST_F(Preview, ShowsItsToolBarInOrderWithTheDefaultTexts) {
  open(3, 4);
  rt::Window& w = window();
  std::vector<std::string> bar;
  for (const rt::Control& c : w.controls()) {
    // Prompts are left out because they only label the boxes beside them, except ?PAGEOF, which
    // shows the page count.
    if (c.desc.kind != rt::ControlKind::Prompt || c.desc.name == "?PAGEOF")
      bar.push_back(c.desc.name);
  }
  EXPECT_EQ(bar, (std::vector<std::string>{"?FULLWIDTH", "?FULLHEIGHT", "?ZOOMPCT", "?FIRSTPAGE",
                                           "?PREVPAGE", "?NEXTPAGE", "?LASTPAGE", "?PRINTTHISPAGE",
                                           "?PAGENO", "?PAGEOF", "?PAGESTOPRINT", "?COPIES",
                                           "?PRINTOPTIONS", "?EXIT", "?PAGEDISPLAY"}));
  EXPECT_EQ(w.desc().name, "PRINTPREVIEW$PREVIEWWINDOW");
  EXPECT_EQ(w.title(), "Report Preview   [Office on lp0]");
  EXPECT_EQ(w.control("?FULLWIDTH").desc.tip, "Full WIDTH View");
  EXPECT_EQ(w.control("?ZOOMPCT").desc.tip, "Current Diplay %");
  EXPECT_EQ(w.control("?PAGESTOPRINT").desc.tip,
            "Pages to Print: ALL or Ranges (ie. 1-2,5,7,12-15)");
  EXPECT_EQ(w.control("?EXIT").desc.tip, "Exit without printing");
  EXPECT_EQ(ui->text("?ZOOMPROMPT"), "Zoom Pct");
  EXPECT_EQ(ui->text("?PAGENOPROMPT"), "Page");
  EXPECT_EQ(ui->text("?PAGESTOPRINTPROMPT"), "Pages to Print");
  EXPECT_EQ(ui->text("?COPIESPROMPT"), "Copies");
  // The two blanks are part of the text and not padding to a width: twelve pages give "de  12" in
  // the settings file test.
  EXPECT_EQ(ui->text("?PAGEOF"), "of  3");
  EXPECT_EQ(ui->text("?PAGESTOPRINT"), "All");
  EXPECT_EQ(number("?PAGENO"), "1");
  EXPECT_EQ(shown(), 1);
  // For the page display the front-end's text is the name of its cursor, which tells whether a
  // click would zoom in or out.
  EXPECT_EQ(ui->text("?PAGEDISPLAY"), "ZoomOn.CUR");
  // The copies box takes the report's copies and the focus.
  EXPECT_EQ(number("?COPIES"), "4");
  EXPECT_EQ(ui->focusName(), "?COPIES");
}

TEST_F(Preview, TheCopiesBoxKeepsToOneToNinetyNine) {
  // One value below the range and one above it: 0 is raised to 1 and 250 lowered to 99.
  for (int32_t copies : {0, 250}) {
    open(1, copies);
    EXPECT_EQ(number("?COPIES"), copies == 0 ? "1" : "99") << copies;
    ui->press("?EXIT");
    print::discardPages(queue);
  }
}

// The preview has already returned when open() does, so there is no window for the test to close.
TEST_F(Preview, AnEmptyQueueAnswersNotPrintedWithoutAWindow) {
  open(0);
  EXPECT_TRUE(preview->returned);
  EXPECT_EQ(preview->result, zantrp::kNotPrinted);
  EXPECT_FALSE(ui->hasWindow());
}

TEST_F(Preview, ClosingTheWindowAnswersNotPrinted) {
  open(2);
  ui->close();
  EXPECT_TRUE(preview->returned);
  EXPECT_EQ(preview->result, zantrp::kNotPrinted);
  EXPECT_TRUE(printing.service.jobs.empty());
  // Closing leaves the queue as it was: its pages still belong to the caller.
  EXPECT_EQ(queue.records(), 2);
}

TEST_F(Preview, TakesItsTextsFromTheSettingsFileNamedAndDefaultsTheRest) {
  qv::testing::TempDir dir;
  std::filesystem::path file = dir.path() / "OTHER.INI";
  // The section and key names differ in case from the library's own, and blanks stand around one
  // equals sign; both must be accepted. The title in the other section must not be taken. The
  // stream is a temporary, closed at the end of this statement, so the file is complete before the
  // preview reads it.
  std::ofstream(file) << "[Some Other Section]\nWindow Title=Wrong\n"
                         "[display strings 1.5]\n"
                         "window title = Aperçu\n"
                         "PageOFprompt=de\n"
                         "PagesToPrintValue=Tout\n"
                         "PagesToPrintErrorText=est invalide !\n"
                         "PagesToPrintErrorHdg=Erreur\n"
                         "; a comment\n"
                         "ExitTip=Quitter\n";
  open(12, 1, 0, file.string());
  EXPECT_EQ(window().title(), "Aperçu   [Office on lp0]");
  EXPECT_EQ(ui->text("?PAGEOF"), "de  12");
  EXPECT_EQ(ui->text("?PAGESTOPRINT"), "Tout");
  EXPECT_EQ(window().control("?EXIT").desc.tip, "Quitter");
  // The file has no key for this tip, so the default stands beside the translated texts.
  EXPECT_EQ(window().control("?FIRSTPAGE").desc.tip, "First Page");
  // One past the twelve pages, so it is refused. The message is made of the text entered, in
  // quotes, followed by the file's error text.
  enter("?PAGESTOPRINT", "13");
  ASSERT_TRUE(ui->hasMessage());
  EXPECT_EQ(ui->message().text, "\"13\" est invalide !");
  EXPECT_EQ(ui->message().caption, "Erreur");
}

TEST_F(Preview, ASettingsFileThatCannotBeReadLeavesEveryDefault) {
  qv::testing::TempDir dir;
  std::filesystem::path file = dir.path() / "BROKEN.INI";
  // The repeated key spoils the whole file: neither "One" nor "Two" is used, and the exit tip
  // keeps its default.
  std::ofstream(file) << "[DISPLAY STRINGS 1.5]\nExitTip=One\nExitTip=Two\n";
  open(2, 1, 0, file.string());
  EXPECT_EQ(window().control("?EXIT").desc.tip, "Exit without printing");
  EXPECT_EQ(window().title(), "Report Preview   [Office on lp0]");
}

TEST(SettingsFile, TheShippedFileHoldsEveryTextAtItsDefault) {
  // The settings file is looked for in the library's own directory.
  std::filesystem::path shipped =
      std::filesystem::path(QV_ZANTRP16_FILE).parent_path() / zantrp::kDefaultSettingsFile;
  rt::SettingsSection s = rt::readSettings(shipped, zantrp::kDisplaySection);
  zantrp::DisplayStrings d;
  for (auto [key, text] : {std::pair{"FullWidthTip", d.fullWidthTip},
                           {"ZoomPctValTip", d.zoomPctValTip},
                           {"PagesToPrintTip", d.pagesToPrintTip},
                           {"PagesToPrintErrorText", d.pagesToPrintErrorText},
                           {"PagesToPrintValue", d.pagesToPrintValue},
                           {"Window Title", d.windowTitle},
                           {"PageOFprompt", d.pageOfPrompt},
                           {"CopiesPrompt", d.copiesPrompt}}) {
    // A key absent from the file shows up as "(missing)" in the failure, next to the key's name.
    EXPECT_EQ(s.find(key).value_or("(missing)"), text) << key;
  }
  // Every key: a file with all of them at their defaults reads back as the defaults.
  zantrp::DisplayStrings read = zantrp::readDisplayStrings(shipped);
  EXPECT_EQ(read.copiesTip, d.copiesTip);
  EXPECT_EQ(read.printThisPageTip, d.printThisPageTip);
  EXPECT_EQ(zantrp::defaultSettingsFile().filename(), "ZANTRPTS.INI");
}

TEST_F(Preview, NavigatesFirstPreviousNextAndLast) {
  open(5);
  struct Step {
    const char* button;
    int page;
  };
  // The steps build on each other, each starting from the page the last one left. Next on page 5
  // and previous on page 1 stay where they are and do not wrap round.
  for (Step s : {Step{"?NEXTPAGE", 2},
                 {"?LASTPAGE", 5},
                 {"?NEXTPAGE", 5},
                 {"?PREVPAGE", 4},
                 {"?FIRSTPAGE", 1},
                 {"?PREVPAGE", 1}}) {
    ui->press(s.button);
    EXPECT_EQ(shown(), s.page) << s.button;
    EXPECT_EQ(number("?PAGENO"), std::to_string(s.page)) << s.button;
  }
}

TEST_F(Preview, APageNumberEnteredBeyondTheDocumentShowsItsNearestPage) {
  open(3);
  // The number is moved to the nearest page and written back to the box, 99 becoming 3 and 0
  // becoming 1, so box and display agree.
  enter("?PAGENO", "99");
  EXPECT_EQ(shown(), 3);
  EXPECT_EQ(number("?PAGENO"), "3");
  enter("?PAGENO", "0");
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(number("?PAGENO"), "1");
}

TEST_F(Preview, ThePageNumbersArrowsAreTakenOnceTheirDelayPasses) {
  open(6);
  // Two quick steps move the box from 1 to 3 at once while the display stays on page 1; a single
  // firing of the timer then takes the final value, and page 2 is not drawn on the way.
  ui->spin("?PAGENO", 1);
  ui->spin("?PAGENO", 1);
  EXPECT_EQ(number("?PAGENO"), "3");
  EXPECT_EQ(shown(), 1) << "taken before the delay passed";
  EXPECT_EQ(window().timer(), zantrp::kArrowDelay);
  ui->fireTimer();
  EXPECT_EQ(shown(), 3);
  // A timer left running would go on firing with nothing new to take.
  EXPECT_EQ(window().timer(), 0) << "the delay ends with the value taken";
  ui->spin("?PAGENO", -1);
  ui->fireTimer();
  EXPECT_EQ(shown(), 2);
}

TEST(FittedZoom, IsTheSmallerRatioWithTwoDecimalsAndNeverBelowTwentyFive) {
  // The width allows 566 / 544 = 104.04 % and the height 360 / 704 = 51.14 %; the smaller one
  // keeps the whole page in view.
  EXPECT_DOUBLE_EQ(zantrp::fittedZoom(544, 704, 566, 360), 51.14);
  EXPECT_DOUBLE_EQ(zantrp::fittedZoom(544, 704, 272, 704), 50.0);
  // The ratios here are 18.38 % and 14.20 %, so the lower bound of 25 decides.
  EXPECT_DOUBLE_EQ(zantrp::fittedZoom(544, 704, 100, 100), 25.0);
}

TEST_F(Preview, ZoomsToFitWidthHeightTheListAndClicks) {
  open(2);
  // What the page display is told to draw: 0 fits the page to it, else a share of its paper.
  auto drawnAt = [&] { return window().control("?PAGEDISPLAY").zoom; };
  EXPECT_EQ(number("?ZOOMPCT"), "51") << "the letter page fitted to the display";
  // The box shows the computed percentage, but the display is told 0, so these two values differ
  // whenever the page is fitted.
  EXPECT_EQ(drawnAt(), 0);
  ui->press("?FULLWIDTH");
  EXPECT_EQ(number("?ZOOMPCT"), "104");
  // 566 / 544 of the paper's width; the box shows it without decimals while the drawing keeps two.
  EXPECT_DOUBLE_EQ(drawnAt(), 104.04);
  ui->press("?FULLHEIGHT");
  EXPECT_EQ(number("?ZOOMPCT"), "51");
  EXPECT_EQ(drawnAt(), 0) << "the full height is the fitted page";
  // A click with the zoom-in cursor doubles the fitted size; with the zoom-out cursor it fits.
  ui->clickImage("?PAGEDISPLAY", 100, 100);
  EXPECT_EQ(number("?ZOOMPCT"), "102");
  // Twice the already rounded 51.14. Doubling the exact ratio would give 102.27.
  EXPECT_DOUBLE_EQ(drawnAt(), 102.28);
  EXPECT_EQ(ui->text("?PAGEDISPLAY"), "ZoomOff.CUR");
  ui->clickImage("?PAGEDISPLAY", 100, 100);
  EXPECT_EQ(number("?ZOOMPCT"), "51");
  EXPECT_EQ(drawnAt(), 0);
  EXPECT_EQ(ui->text("?PAGEDISPLAY"), "ZoomOn.CUR");
  // The list's arrows wait for their delay too.
  enter("?ZOOMPCT", "100");
  EXPECT_EQ(drawnAt(), 100);
  ui->spin("?ZOOMPCT", 1);
  EXPECT_EQ(window().timer(), zantrp::kArrowDelay);
  EXPECT_EQ(drawnAt(), 100) << "not before the delay passed";
  ui->fireTimer();
  // The arrow goes to the list's next entry after 100, not to 101.
  EXPECT_EQ(number("?ZOOMPCT"), "125");
  EXPECT_EQ(drawnAt(), 125);
}

// A zoom of 150 is used as given, while 10 lies under the bound and falls back to the fitted page,
// just as the 0 that open() passes by default does.
TEST_F(Preview, TakesTheCallersZoomAboveTheLowerBound) {
  open(1, 1, 150);
  EXPECT_EQ(number("?ZOOMPCT"), "150");
  ui->press("?EXIT");
  print::discardPages(queue);
  open(1, 1, 10);
  EXPECT_EQ(number("?ZOOMPCT"), "51");
}

TEST_F(Preview, AnInvalidPageRangeIsNamedAndTheFieldGoesBackToAll) {
  open(15);
  enter("?PAGESTOPRINT", "1, 2");
  ASSERT_TRUE(ui->hasMessage());
  EXPECT_EQ(ui->message().text, "\"1, 2\" is invalid!");
  EXPECT_EQ(ui->message().caption, "Error");
  EXPECT_EQ(ui->message().icon, rt::Icon::Asterisk);
  // The message has to be answered before the window goes on; the checks that follow see the field
  // reset and focused again.
  ui->answer(rt::BUTTON_OK);
  EXPECT_EQ(ui->text("?PAGESTOPRINT"), "All");
  EXPECT_EQ(ui->focusName(), "?PAGESTOPRINT");
  enter("?PAGESTOPRINT", "16");
  ASSERT_TRUE(ui->hasMessage());
  EXPECT_EQ(ui->message().text, "\"16\" is invalid!");
  ui->answer(rt::BUTTON_OK);
  // Nothing is printed from an invalid text: all pages go, as the field says.
  ui->press("?PRINTOPTIONS");
  // Copier and not Office, because on the report's own printer the preview leaves the printing to
  // its caller and there would be no job whose pages could be counted.
  dialog.choose(print::PrinterSettings{"Copier", "", false, 1});
  ui->run();
  ASSERT_EQ(printing.service.jobs.size(), 1u);
  EXPECT_EQ(printing.service.jobs[0].pages.size(), 15u);
}

TEST_F(Preview, PrintsThePageOnViewAndStaysOpen) {
  open(3);
  ui->press("?NEXTPAGE");
  enter("?COPIES", "2");
  ui->press("?PRINTTHISPAGE");
  // Office makes no copies itself: the page goes twice.
  ASSERT_EQ(printing.service.jobs.size(), 1u);
  EXPECT_EQ(support::firstTexts(printing.service.jobs[0].pages),
            (std::vector<std::string>{"Page 2", "Page 2"}));
  // The report has no device chosen, so the job goes to "default" and not to Office by name.
  EXPECT_EQ(printing.service.jobs[0].printer, "default");
  // The repeated page already makes the two copies; a count of 2 on top would give four sheets.
  EXPECT_EQ(printing.service.jobs[0].copies, 1);
  EXPECT_NE(ui->find("PRINTPREVIEW$PREVIEWWINDOW"), nullptr);
  // The repeat for printing must not show in the queue being previewed, or the document would gain
  // a page.
  EXPECT_EQ(queued(), (std::vector<std::string>{"Page 1", "Page 2", "Page 3"}));
  EXPECT_EQ(dialog.opened, 0);
}

TEST_F(Preview, PrintsThePageOnViewWithThePrintersOwnCopies) {
  // Set before open(), which gives the current printer settings to the report.
  print::currentPrinter().device = "Copier";
  open(3);
  enter("?COPIES", "3");
  ui->press("?PRINTTHISPAGE");
  ASSERT_EQ(printing.service.jobs.size(), 1u);
  EXPECT_EQ(support::firstTexts(printing.service.jobs[0].pages),
            (std::vector<std::string>{"Page 1"}));
  // The counterpart of the test before: the page is sent once and the count travels with the job.
  EXPECT_EQ(printing.service.jobs[0].copies, 3);
}

TEST_F(Preview, ACancelledPrinterDialogPrintsNothingAndLeavesTheWindowOpen) {
  open(3);
  enter("?PAGESTOPRINT", "2");
  ui->press("?PRINTOPTIONS");
  ASSERT_TRUE(dialog.waiting());
  EXPECT_FALSE(preview->returned);
  dialog.cancel();
  // Cancelling is only noticed when the preview runs again, so the checks that it is still open
  // come after this.
  ui->run();
  EXPECT_FALSE(preview->returned);
  EXPECT_TRUE(printing.service.jobs.empty());
  // Page 2 alone was chosen, yet the queue keeps all three: the choice of pages takes effect when
  // printing is confirmed, not when it is typed.
  EXPECT_EQ(queue.records(), 3);
  EXPECT_NE(ui->find("PRINTPREVIEW$PREVIEWWINDOW"), nullptr);
}

TEST_F(Preview, OnTheReportsPrinterLeavesTheChosenPagesAndCopiesToTheCaller) {
  open(5);
  enter("?PAGESTOPRINT", "2-3,5");
  enter("?COPIES", "3");
  // The spool names are kept now because the entries for pages 1 and 4 will be gone from the queue
  // when their files are checked.
  std::string first = queue.at(1)->str();
  std::string fourth = queue.at(4)->str();
  ui->press("?PRINTOPTIONS");
  // The report is on the default printer, which is Office, so naming it in the dialog counts as
  // the same printer.
  dialog.choose(print::PrinterSettings{"Office", "", false, 1});
  ui->run();
  ASSERT_TRUE(preview->returned);
  EXPECT_EQ(preview->result, zantrp::kPrinted);
  EXPECT_TRUE(printing.service.jobs.empty()) << "the caller prints";
  // The queue is cut down to the chosen pages, as the caller will print whatever is left in it.
  EXPECT_EQ(queued(), (std::vector<std::string>{"Page 2", "Page 3", "Page 5"}));
  EXPECT_FALSE(support::spooled(first));
  EXPECT_FALSE(support::spooled(fourth));
  // The number from the copies box reaches the caller through the report, and the queue holds one
  // set only.
  EXPECT_EQ(preview->report.printer.copies, 3);
}

TEST_F(Preview, OnAnotherPrinterPrintsTheChosenPagesInCompleteSetsAndEmptiesTheQueue) {
  open(4);
  enter("?PAGESTOPRINT", "1,3-4");
  enter("?COPIES", "2");
  std::string third = queue.at(3)->str();
  ui->press("?PRINTOPTIONS");
  // PDF makes no copies of its own.
  dialog.choose(print::PrinterSettings{"", "", true, 1});
  ui->run();
  // The preview waits on this message, so it must be answered before the result can be checked.
  ASSERT_TRUE(ui->hasMessage()) << "where the PDF went";
  ui->answer(rt::BUTTON_OK);
  ASSERT_TRUE(preview->returned);
  EXPECT_EQ(preview->result, zantrp::kPrinted);
  ASSERT_EQ(printing.service.jobs.size(), 1u);
  EXPECT_EQ(printing.service.jobs[0].name, "CUSTOMERLIST");
  // Whole sets, 1, 3, 4 and again 1, 3, 4, so the printed copies need no sorting.
  EXPECT_EQ(support::firstTexts(printing.service.jobs[0].pages),
            (std::vector<std::string>{"Page 1", "Page 3", "Page 4", "Page 1", "Page 3", "Page 4"}));
  // The result is kPrinted here as well, so an empty queue is what keeps the caller from printing
  // the pages a second time.
  EXPECT_TRUE(queue.empty());
  EXPECT_FALSE(support::spooled(third));
  EXPECT_EQ(preview->report.printer.copies, 2);
}

TEST_F(Preview, OnAnotherPrinterThatMakesCopiesSendsEachPageOnce) {
  open(2);
  enter("?COPIES", "5");
  ui->press("?PRINTOPTIONS");
  dialog.choose(print::PrinterSettings{"Copier", "", false, 1});
  ui->run();
  ASSERT_EQ(printing.service.jobs.size(), 1u);
  EXPECT_EQ(printing.service.jobs[0].printer, "Copier");
  // Two pages with a count of 5 make ten sheets. Had the pages been repeated too, there would be
  // fifty.
  EXPECT_EQ(support::firstTexts(printing.service.jobs[0].pages),
            (std::vector<std::string>{"Page 1", "Page 2"}));
  EXPECT_EQ(printing.service.jobs[0].copies, 5);
  EXPECT_EQ(preview->result, zantrp::kPrinted);
}

}  // namespace
