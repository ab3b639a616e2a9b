#pragma once

// Report layouts and the printer that turns printed bands into pages.
//
// A layout is plain data, declared once per report (CUSTOMERLIST$REPORT, ...): the page, the
// rectangle of the detail area, the default font, a page header and a page footer at fixed
// places on the page, one or more detail bands, and nested groups. All positions and sizes are
// in thousandths of an inch; a field's position is relative to the top left corner of its band.
// Fields name the values they show ("CUS:COMPANY", "EXTENSIONS"); the names are resolved once,
// when the report opens, through ReportNames.
//
// ReportPrinter is one open report. The report procedure prints detail bands; everything else
// follows from the layout:
//
//   - A page is begun only when a band is placed on it: its page header is drawn then (with the
//     values of that moment), bands flow down the detail area, and a band that no longer fits
//     finishes the page (its footer drawn) and goes on the next.
//     A band taller than the whole detail area is placed at the top of a fresh page all the same.
//   - Groups, outermost first, each on a group variable. A group is a run of consecutive detail
//     prints during which its variable keeps its value. Before a detail, the printer compares the
//     variables with their values at the previous detail: a change in a group closes it and every
//     group inside it (footers innermost first), then opens them again (headers outermost first).
//     A group with page-after finishes the page after its footer; the next band begins a new page
//     (so a report never ends on a blank page). Headers keep with the detail they open: when the
//     headers and the detail do not fit in what is left of the page, all of them go to the next.
//   - Values in a group footer are those of the group's last detail, and values in the page
//     footer those of the page's last detail: the printer keeps a copy of every value a footer
//     shows each time a detail prints, and the footer shows the copies. (A page ended by a
//     group's page-after is drawn only when the next row, of another group, prints.)
//   - Totals add their value each time a detail band prints (every detail band, or only those
//     named in its tally), before that detail is drawn and after the page break it may cause: a
//     running total in a page footer shows the sum up to the end of its page, the last page's the
//     grand total. A total reset per group starts from zero when its group opens; it belongs in
//     that group's header or footer.
//   - finish() ends the report: the open groups' footers print, innermost first, and the last page
//     is finished. endPage() finishes the page in progress without closing the groups (a
//     cancelled direct report hands over what it printed).
//
// Pages go to a PageSink as they are finished: a page-image queue for a previewed report, a print
// job for a direct one.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/page.h"
#include "platform/print/spool.h"
#include "platform/values/cell.h"
#include "platform/values/number.h"
#include "platform/values/picture.h"

namespace qv::engines {

// ---- the declared layout ----

enum class FieldKind : uint8_t {
  Text,        // a constant caption
  Variable,    // a value at the moment its band prints, through a picture
  PageNumber,  // the current page number, through a picture
  Line,        // a straight rule
  Total,       // the sum of a value over the detail prints (see TotalReset)
};

enum class TotalReset : uint8_t {
  Never,  // the running sum from the start of the report
  Group,  // the sum since the group whose header or footer holds the field opened
};

struct ReportField {
  FieldKind kind = FieldKind::Text;
  // From the band's top left corner. A line runs from (x, y) to (x + w, y + h).
  int x = 0, y = 0;
  // A text's box: with a width it is aligned inside [x, x + w]; without one x is where a
  // left-aligned text starts, a right-aligned one ends and a centred one has its middle.
  int w = 0, h = 0;
  print::Align align = print::Align::Left;
  std::optional<print::Font> font;  // the layout's font when empty
  std::string text;                 // Text: the caption; Variable, Total: the value's name
  std::string picture;              // Variable, PageNumber, Total; "" shows the plain value
  TotalReset reset = TotalReset::Never;
  std::vector<std::string> tally;  // Total: the detail bands that add to it; empty: all
  int lineWidth = 10;              // Line: the pen

  ReportField& right(int width = 0) {
    align = print::Align::Right;
    w = width;
    return *this;
  }
  ReportField& centred(int width = 0) {
    align = print::Align::Center;
    w = width;
    return *this;
  }
  ReportField& wide(int width) {
    w = width;
    return *this;
  }
  ReportField& in(print::Font f) {
    font = std::move(f);
    return *this;
  }
  ReportField& tallied(std::vector<std::string> bands) {
    tally = std::move(bands);
    return *this;
  }
};

// Builders, so that a band reads as the table that describes it.
ReportField caption(std::string text, int x, int y);
ReportField value(std::string name, std::string picture, int x, int y);
ReportField pageNumber(std::string picture, int x, int y);
ReportField rule(int x, int y, int length);  // horizontal, `length` long
ReportField total(std::string name, std::string picture, int x, int y,
                  TotalReset reset = TotalReset::Never);
print::Font arial(int points, bool bold = false);

struct ReportBand {
  std::string name;  // "detail", "customer header", ...: for tallies, messages and tests
  // Page header and footer: their rectangle on the page. Every other band: only the height
  // counts; it is placed at the detail area's left edge, below what was printed before it.
  print::Rect at;
  std::vector<ReportField> fields;
};

ReportBand band(std::string name, int height, std::vector<ReportField> fields);
ReportBand pageBand(std::string name, print::Rect at, std::vector<ReportField> fields);

struct ReportGroup {
  std::string name;
  std::string variable;  // the group variable's name
  std::optional<ReportBand> header, footer;
  bool pageAfter = false;  // the page ends after the group's footer
};

struct ReportLayout {
  std::string name;  // "CUSTOMERLIST$REPORT"
  int pageWidth = print::kLetterWidth;
  int pageHeight = print::kLetterHeight;
  print::Rect detailArea;
  print::Font font = arial(10);
  std::optional<ReportBand> pageHeader, pageFooter;
  std::vector<ReportBand> details;  // the first one is the report's usual detail
  std::vector<ReportGroup> groups;  // outermost first
};

// ---- names ----

// What the names of a layout mean: the report's own variables and the run date first, then the
// fields of every data file by full name ("CUS:COMPANY"), then whatever else was added. Matched
// without regard to case.
class ReportNames {
 public:
  ReportNames();
  void add(std::string_view name, Cell cell);
  std::optional<Cell> find(std::string_view name) const;

 private:
  std::vector<std::pair<std::string, Cell>> own_;  // upper case
};

// ---- where finished pages go ----

class PageSink {
 public:
  virtual ~PageSink() = default;
  // False, with the reason, when the page could not be kept. The page is the printer's, written
  // over for the next one: a sink keeps what it needs of it before it returns.
  virtual bool take(const print::Page& page, std::string* why) = 0;
};

// Every page into a page-image queue on the run's spool.
class QueueSink : public PageSink {
 public:
  explicit QueueSink(print::PageImageQueue& queue) : queue_(queue) {}
  bool take(const print::Page& page, std::string* why) override;

 private:
  print::PageImageQueue& queue_;
};

// ---- one open report ----

class ReportPrinter {
 public:
  // Resolves every name and picture of the layout; throws std::invalid_argument naming the
  // first one that means nothing (a fault of the layout, found by its first run in a test).
  ReportPrinter(const ReportLayout& layout, const ReportNames& names, PageSink& sink);
  ~ReportPrinter();
  ReportPrinter(const ReportPrinter&) = delete;
  ReportPrinter& operator=(const ReportPrinter&) = delete;

  // Prints a detail band (by name, or the first one) with its group breaks.
  void print(std::string_view detail = {});
  void print(int detailIndex);
  // The end of the report: open groups' footers, innermost first, then the last page.
  void finish();
  // Finishes the page in progress, if one was begun, leaving the groups open.
  void endPage();

  int pageNumber() const { return pageNumber_; }  // of the page in progress or the last one
  int pagesFinished() const { return finished_; }
  bool pageOpen() const { return pageOpen_; }
  int detailsPrinted() const { return detailCount_; }
  // A page that the sink could not keep: printing stops there, and this says why.
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // The detail band's index by name; -1 when the layout has none of that name.
  int detailIndex(std::string_view name) const;

 private:
  struct Placed;
  struct Band;
  struct Total;
  struct Group;

  std::unique_ptr<Band> resolve(const ReportBand& b, int group, const ReportNames& names);
  void room(int height);  // begins a page, or the next one when the band does not fit
  void placeBand(Band& b);
  void beginPage();
  void draw(const Band& b, int x, int y);
  print::TextRun& nextText();
  void openGroups(size_t from);
  void closeGroups(size_t from);
  void snapshot();

  const ReportLayout& layout_;
  PageSink& sink_;
  std::unique_ptr<Band> pageHeader_, pageFooter_;
  std::vector<std::unique_ptr<Band>> details_;
  std::vector<std::unique_ptr<Group>> groups_;
  std::vector<std::unique_ptr<Total>> totals_;
  // The page in progress. Its runs are kept from page to page and written over, so that their
  // texts reuse their storage; texts_ of them belong to the page in progress.
  print::Page page_;
  size_t texts_ = 0;
  bool pageOpen_ = false;
  int y_ = 0;                  // where the next band goes on the page in progress
  bool placedOnPage_ = false;  // a band is on the page in progress
  bool groupsOpen_ = false;
  int pageNumber_ = 0;
  int finished_ = 0;
  int detailCount_ = 0;
  std::string error_;
};

}  // namespace qv::engines
