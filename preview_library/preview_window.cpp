// PRINTPREVIEW: the pages of a page-image queue in a window with zoom, page navigation, printing
// of the page on view, of page ranges and of copies.

#include "preview_library/preview_window.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/print/printer.h"
#include "platform/print/spool.h"
#include "platform/runtime/events.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "platform/values/text.h"
#include "preview_library/page_ranges.h"
#include "preview_library/zantrp16.h"

namespace qv::zantrp {

namespace {

using rt::ControlDesc;
using rt::ControlKind;
using rt::Window;

// The bar ends at 3 + 14 = 17, just above the display, which starts at 20.
constexpr int kBarY = 3;
constexpr int kBarH = 14;
constexpr rt::Rect kDisplay{2, 20, 566, 360};
constexpr const char* kZoomOnCursor = "ZoomOn.CUR";
constexpr const char* kZoomOffCursor = "ZoomOff.CUR";

ControlDesc button(const char* name, const char* text, const std::string& tip, int x, int w) {
  ControlDesc c = rt::control(ControlKind::Button, name, {x, kBarY, w, kBarH}, text);
  c.tip = tip;
  c.msg = tip;
  return c;
}

ControlDesc prompt(const char* name, const std::string& text, int x, int w) {
  return rt::control(ControlKind::Prompt, name, {x, kBarY + 3, w, 10}, text);
}

ControlDesc spin(const char* name, const char* picture, const std::string& tip, int x, int w,
                 int low, int high, int step) {
  ControlDesc c = rt::control(ControlKind::Spin, name, {x, kBarY + 1, w, 12});
  c.picture = picture;
  c.tip = tip;
  c.msg = tip;
  c.low = low;
  c.high = high;
  c.step = step;
  return c;
}

double twoPlaces(double v) { return std::round(v * 100) / 100; }

// What came of printing, as the user is told it: a failure, and where a PDF file went.
void tell(const print::PrintOutcome& outcome) {
  if (!outcome.ok) {
    rt::Runtime::current().message(outcome.message(), "Printing Error", rt::Icon::Exclamation,
                                   rt::BUTTON_OK, rt::BUTTON_OK);
  } else if (outcome.pdf) {
    rt::Runtime::current().message(outcome.message(), "Report Saved", rt::Icon::Asterisk,
                                   rt::BUTTON_OK, rt::BUTTON_OK);
  }
}

// One showing of the window. The constructor builds it and shows page 1, run handles its events
// until it closes, and the private methods change the caller's queue and report directly.
class Preview {
 public:
  Preview(print::PageImageQueue& queue, Report& report, double zoom, DisplayStrings strings)
      : queue_(queue),
        report_(report),
        s_(std::move(strings)),
        pages_(queue.records()),
        w_(bound(previewWindow(s_))) {
    zoomPct_ = w_.feq("?ZOOMPCT");
    pageNo_ = w_.feq("?PAGENO");
    pagesToPrint_ = w_.feq("?PAGESTOPRINT");
    copiesBox_ = w_.feq("?COPIES");
    display_ = w_.feq("?PAGEDISPLAY");

    print::PrinterSettings& chosen = print::currentPrinter();
    w_.setTitle(s_.windowTitle + "   [" + print::printerName(chosen) + " on " +
                print::printerPort(chosen) + "]");
    w_.setText(w_.feq("?PAGEOF"), s_.pageOfPrompt + "  " + std::to_string(pages_));
    // previewWindow does not know the number of pages and describes this box with the range 1 to
    // 1; the real upper limit is set here.
    w_.setRange(pageNo_, 1, std::max(1, pages_));
    w_.setText(display_, kZoomOnCursor);
    // The same word from the settings is given to parsePageRanges, so a translated word is shown
    // and recognised alike.
    pagesText_ = s_.pagesToPrintValue;
    w_.display(pagesToPrint_);

    showPage(1);
    // This must come before setZoom, which compares against fitted_. A letter page of 544 by 704
    // in the 566 by 360 display gives the smaller ratio, 360 / 704, so 51.14.
    fitted_ = fittedZoom(imageW(), imageH(), kDisplay.w, kDisplay.h);
    setZoom(zoom >= kLowestZoom ? zoom : fitted_);
  }

  // Returns kNotPrinted unless printingOptions completes; printing only the page on view does not
  // change the answer.
  int16_t run() {
    while (w_.accept()) {
      switch (w_.event()) {
        case rt::EVENT_OPENWINDOW:
          // The report's number of copies is brought into the box's range, so a count of 0 is
          // shown as 1.
          copies_ = std::clamp<Long>(report_.printer.copies, 1, 99);
          w_.display(copiesBox_);
          w_.select(copiesBox_);
          break;
        case rt::EVENT_TIMER:
          delayPassed();
          break;
        case rt::EVENT_ACCEPTED:
          accepted(w_.field());
          break;
        default:
          break;
      }
    }
    return result_;
  }

 private:
  // Ties the four boxes to members, so that the handlers read what the user entered from those
  // members and show a new value by assigning it and calling display. It runs while w_ is being
  // initialised, so the members must be constructed by then.
  rt::WindowDesc bound(rt::WindowDesc d) {
    for (ControlDesc& c : d.controls) {
      if (c.name == "?ZOOMPCT") c.use = cellOf(zoomBox_);
      if (c.name == "?PAGENO") c.use = cellOf(pageBox_);
      if (c.name == "?PAGESTOPRINT") c.use = cellOf(pagesText_);
      if (c.name == "?COPIES") c.use = cellOf(copies_);
    }
    return d;
  }

  // The page's size in dialog units, from thousandths of an inch: a width of 8500 * 64 / 1000 is
  // 544.
  static double imageW() { return print::kLetterWidth * kDialogUnitsPerInch / 1000.0; }
  static double imageH() { return print::kLetterHeight * kDialogUnitsPerInch / 1000.0; }

  // Carries out what the user did in a control. A value reached with the arrow keys is only marked
  // as waiting and the timer is set, so that stepping quickly through values does not redraw the
  // page for each one; a value entered otherwise is taken at once.
  void accepted(int f) {
    const std::string& name = w_.control(f).desc.name;
    bool byArrows = w_.keyCode() == rt::KEY_UP || w_.keyCode() == rt::KEY_DOWN;
    if (name == "?FULLWIDTH") {
      // For a letter page this is 566 / 544, or 104.04 per cent, so the page is then taller than
      // the display.
      setZoom(kDisplay.w / imageW() * 100);
    } else if (name == "?FULLHEIGHT") {
      // For a letter page this comes to 51.14, the same as fitted_, so setZoom draws it as a fit.
      setZoom(kDisplay.h / imageH() * 100);
    } else if (f == zoomPct_) {
      if (byArrows) {
        zoomWaits_ = true;
        w_.setTimer(kArrowDelay);
      } else {
        setZoom(zoomBox_);
      }
    } else if (name == "?FIRSTPAGE") {
      showPage(1);
    } else if (name == "?PREVPAGE") {
      if (current_ > 1) showPage(current_ - 1);
    } else if (name == "?NEXTPAGE") {
      if (current_ < pages_) showPage(current_ + 1);
    } else if (name == "?LASTPAGE") {
      showPage(pages_);
    } else if (f == pageNo_) {
      if (byArrows) {
        pageWaits_ = true;
        w_.setTimer(kArrowDelay);
      } else {
        showPage(pageBox_);
      }
    } else if (f == pagesToPrint_) {
      takeRanges();
    } else if (f == copiesBox_) {
      copies_ = std::clamp<Long>(copies_, 1, 99);
      w_.display(copiesBox_);
    } else if (name == "?PRINTTHISPAGE") {
      printThisPage();
    } else if (name == "?PRINTOPTIONS") {
      printingOptions();
    } else if (name == "?EXIT") {
      w_.close();
    } else if (f == display_) {
      // The zoom-in cursor enlarges the page to twice its fitted size; the zoom-out cursor fits
      // it to the display again.
      bool in = w_.control(display_).text == kZoomOnCursor;
      // With a fitted zoom of 51.14 the first click gives 102.28 and the next returns to 51.14.
      // The control's text is both the cursor's name and the record of which click comes next.
      setZoom(in ? fitted_ * 2 : fitted_);
      w_.setText(display_, in ? kZoomOffCursor : kZoomOnCursor);
    }
  }

  // The arrows' delay passed with no further change: the boxes' values are taken as entered.
  void delayPassed() {
    w_.setTimer(0);
    // Both boxes share one timer, so the flags tell which of them has a value waiting; both may.
    if (pageWaits_) showPage(pageBox_);
    if (zoomWaits_) setZoom(zoomBox_);
    pageWaits_ = zoomWaits_ = false;
  }

  void showPage(int page) {
    // Out-of-range numbers go to the nearest page, and the box is rewritten to match: with 12
    // pages, 40 becomes 12.
    current_ = std::clamp(page, 1, std::max(1, pages_));
    pageBox_ = current_;
    w_.display(pageNo_);
    const print::PageImageEntry* e = queue_.at(current_);
    // A missing entry clears the image, so the previous page does not stay on view under the new
    // number.
    w_.control(display_).image = e ? e->str() : std::string();
    w_.display(display_);
  }

  // The fitted zoom is drawn as a fit to the display, whatever size the page turns out to be
  // there; any other zoom as that share of the page's real size.
  void setZoom(double zoom) {
    zoom_ = twoPlaces(std::max(zoom, kLowestZoom));
    // The box holds whole per cents while zoom_ keeps the decimals: 51.14 is shown as 51, and
    // entering 51 gives 51.00, which is no longer the fitted zoom.
    zoomBox_ = static_cast<Long>(std::lround(zoom_));
    w_.display(zoomPct_);
    w_.setImageZoom(display_, zoom_ == fitted_ ? 0 : zoom_);
  }

  void takeRanges() {
    PageSelection s = parsePageRanges(pagesText_.view(), pages_, s_.pagesToPrintValue);
    if (s.valid) {
      selection_ = std::move(s);
      return;
    }
    // The earlier selection is dropped, not kept. printingOptions treats an invalid selection like
    // one of all pages, which agrees with the word put back in the box below.
    selection_ = PageSelection{};
    std::string typed = pagesText_.str();
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    rt::Runtime::current().message("\"" + typed + "\" " + s_.pagesToPrintErrorText,
                                   s_.pagesToPrintErrorHdg, rt::Icon::Asterisk, rt::BUTTON_OK,
                                   rt::BUTTON_OK);
    pagesText_ = s_.pagesToPrintValue;
    w_.display(pagesToPrint_);
    w_.select(pagesToPrint_);
  }

  // A job on the chosen printer with the report's paper and the chosen copies; copies the
  // printer cannot make are pages repeated in the queue.
  print::PrinterSettings jobSettings(print::PageImageQueue& pages) const {
    // This is a copy, so the changes below stay out of the chosen printer's own settings.
    print::PrinterSettings job = print::currentPrinter();
    job.paper = report_.printer.paper;
    job.paperWidth = report_.printer.paperWidth;
    job.paperLength = report_.printer.paperLength;
    // An answer of 2 or more means the pages were repeated in the queue, so the job must ask for
    // one copy: 3 copies of a repeated queue would print 9. An answer of 1 or 0 leaves the queue
    // alone, and the count goes to the printer. The call can therefore lengthen the queue passed
    // in.
    job.copies = HANDLECOPIES(&pages, copies_) >= 2 ? 1 : copies_;
    return job;
  }

  void printThisPage() {
    const print::PageImageEntry* e = queue_.at(current_);
    if (!e) return;
    // The page gets a queue of its own because jobSettings may append copies, which must not show
    // up among the previewed pages.
    print::PageImageQueue one;
    one.add(*e);
    print::PrinterSettings job = jobSettings(one);
    tell(print::printPages(one, report_.name, job));
  }

  // Finishes the preview: drops the pages not selected, prints here if another printer was chosen,
  // and closes the window. With the report's own printer nothing is printed here; the remaining
  // pages stay in the queue, and the caller gets the number of copies and kPrinted.
  void printingOptions() {
    // This comes first because the steps below delete pages; without a choice the window stays
    // open and the queue is untouched.
    if (!print::choosePrinter()) return;
    // The test for valid is essential: includes answers false for every page of an invalid
    // selection, so all pages would be deleted.
    if (selection_.valid && !selection_.all) {
      // Going from the last page down keeps the numbers still to be checked unchanged when an
      // entry is removed. With "2-3" of 5 pages, 5, 4 and 1 go.
      for (int page = queue_.records(); page >= 1; --page) {
        if (selection_.includes(page)) continue;
        // A page whose file cannot be deleted keeps its entry: nothing is left pointing at
        // nothing, and nothing is lost without the user seeing it.
        if (print::deletePage(queue_.at(page)->view())) queue_.remove(page);
      }
    }
    const print::PrinterSettings& chosen = print::currentPrinter();
    // Name and port must both match; the same printer name on another port counts as a different
    // printer.
    bool samePrinter = print::printerName(chosen) == print::printerName(report_.printer) &&
                       print::printerPort(chosen) == print::printerPort(report_.printer);
    if (!samePrinter && !queue_.empty()) {
      print::PrinterSettings job = jobSettings(queue_);
      tell(print::printPages(queue_, report_.name, job));
      print::discardPages(queue_);
    }
    report_.printer.copies = copies_;
    result_ = kPrinted;
    w_.close();
  }

  // Both references are to the caller's objects, which must outlive the preview.
  print::PageImageQueue& queue_;
  Report& report_;
  DisplayStrings s_;
  // Counted once at opening. Only printingOptions removes entries, and it asks the queue itself
  // for the count and then closes the window.
  const int pages_;
  // What the boxes show; they come before the window, which shows them as it opens.
  Long zoomBox_ = 100;
  Long pageBox_ = 1;
  Text<32> pagesText_;
  Long copies_ = 1;
  Window w_;
  int current_ = 1;
  double fitted_ = 100;
  double zoom_ = 100;
  // Starts as all pages, so printing works without the user ever touching the pages-to-print box.
  PageSelection selection_{true, true, {}};
  bool pageWaits_ = false, zoomWaits_ = false;
  int16_t result_ = kNotPrinted;
  int zoomPct_ = 0, pageNo_ = 0, pagesToPrint_ = 0, copiesBox_ = 0, display_ = 0;
};

}  // namespace

// Describes the window without any state: the constructor of Preview adds the bound cells, the
// page count, the title's printer and the range of page numbers.
rt::WindowDesc previewWindow(const DisplayStrings& s) {
  rt::WindowDesc d;
  d.name = "PRINTPREVIEW$PREVIEWWINDOW";
  d.title = s.windowTitle;
  d.at = {0, 0, kDisplay.x + kDisplay.w + 2, kDisplay.y + kDisplay.h + 2};
  d.modal = true;
  d.centred = true;
  d.controls = {
      button("?FULLWIDTH", "&Width", s.fullWidthTip, 2, 26),
      button("?FULLHEIGHT", "&Height", s.fullHeightTip, 30, 26),
      prompt("?ZOOMPROMPT", s.zoomPctPrompt, 60, 32),
      spin("?ZOOMPCT", "N3", s.zoomPctValTip, 93, 28, 25, 250, 25),
      button("?FIRSTPAGE", "|<", s.firstPageTip, 125, 16),
      button("?PREVPAGE", "<", s.prevPageTip, 142, 16),
      button("?NEXTPAGE", ">", s.nextPageTip, 159, 16),
      button("?LASTPAGE", ">|", s.lastPageTip, 176, 16),
      button("?PRINTTHISPAGE", "Print &1", s.printThisPageTip, 196, 30),
      prompt("?PAGENOPROMPT", s.pageNoPrompt, 230, 18),
      // Wider than three digits: a document may have more than 999 pages.
      spin("?PAGENO", "n6", s.pageNoTip, 249, 34, 1, 1, 1),
      prompt("?PAGEOF", s.pageOfPrompt, 285, 36),
      prompt("?PAGESTOPRINTPROMPT", s.pagesToPrintPrompt, 323, 50),
      rt::control(ControlKind::Entry, "?PAGESTOPRINT", {374, kBarY + 1, 70, 12}),
      prompt("?COPIESPROMPT", s.copiesPrompt, 448, 26),
      spin("?COPIES", "n2", s.copiesTip, 475, 24, 1, 99, 1),
      button("?PRINTOPTIONS", "&Print...", s.printTip, 503, 34),
      button("?EXIT", "E&xit", s.exitTip, 539, 28),
      rt::control(ControlKind::Image, "?PAGEDISPLAY", kDisplay),
  };
  // The entry box was made without a picture, font or tip, so they are added once the list exists.
  for (ControlDesc& c : d.controls) {
    if (c.name == "?PAGESTOPRINT") {
      c.picture = "s32";
      c.font = "Arial";
      c.tip = c.msg = s.pagesToPrintTip;
    }
  }
  return d;
}

}  // namespace qv::zantrp

extern "C" int16_t PRINTPREVIEW(qv::print::PageImageQueue* queue, qv::zantrp::Report* report,
                                int16_t zoom, uint8_t useDefaultSettings,
                                const char* settingsFile) {
  using namespace qv::zantrp;
  if (!queue || !report || queue->empty()) return kNotPrinted;
  std::string named;
  if (!useDefaultSettings && settingsFile) {
    // The name may fill all 64 characters without a terminating zero, so the search stops at that
    // length; a longer name is cut there.
    named.assign(settingsFile, std::find(settingsFile, settingsFile + kSettingsNameLength, '\0'));
  }
  // An empty name, or a null pointer, leads to the default file as well.
  std::filesystem::path file =
      useDefaultSettings || named.empty() ? defaultSettingsFile() : std::filesystem::path(named);
  Preview preview(*queue, *report, zoom, readDisplayStrings(file));
  return preview.run();
}
