/*
 * Turns stored figures into Amounts and builds the settings, filters and fields that the report
 * builders start from. A builder takes a configuration from inventoryReport, or from
 * locationRangeReport, which adds the location range to it, and then fills in bands made with the
 * field helpers. A NaN or an oversized figure becomes a printable Amount here, so the builders'
 * computeRow functions need no checks of their own. The range is held by reference and must
 * outlive the configuration.
 */
#include "reports/inv_common.h"

#include <cmath>
#include <limits>
#include <optional>

#include "data/dictionary.h"
#include "data/item_cost.h"
#include "data/line_amounts.h"
#include "platform/values/picture.h"
#include "shell/globals.h"

namespace qv::reports {

Amount amountOf(double value) {
  Amount a;
  if (std::isnan(value)) return a;
  if (a.trySet(Number::fromReal(value))) return a;
  // Beyond 16 digits before the point: no column is that wide, so the largest value shows as
  // the column's "#" signs like the value itself would.
  const int64_t largest = 999'999'999'999'999'999;
  // An Amount counts hundredths, so the 18 nines stand for 9,999,999,999,999,999.99, with the sign
  // of the value.
  return Amount::fromRaw(value < 0 ? -largest : largest);
}

Amount unitCost(double totalCost, double onHand) {
  return amountOf(data::averageUnitCost(totalCost, onHand));
}

Amount storedAmount(const Number& n) {
  // An exact Number skips the double, which could not hold every decimal of this length.
  if (!n.isExact()) return amountOf(n.toReal());
  Amount a;
  if (a.trySet(n)) return a;
  return amountOf(n.toReal());  // beyond every column: its largest value of that sign
}

// Both ends are included and case is ignored: A1 and B9 give UPPER(INV:LOC) >= UPPER('A1') AND
// UPPER(INV:LOC) <= UPPER('B9').
std::string locationRangeFilter(std::string_view first, std::string_view last) {
  return "UPPER(INV:LOC) >= UPPER(" + inv::filterText(first) + ") AND UPPER(INV:LOC) <= UPPER(" +
         inv::filterText(last) + ")";
}

Number typedQuantity(double quantity) { return data::typedFigure(quantity); }

namespace inv {

engines::ReportConfig inventoryReport(std::string procedure, std::string userText) {
  engines::ReportConfig c;
  // Copied, not moved, because the next line still needs the name.
  c.procedure = procedure;
  c.layout.name = procedure + "$REPORT";
  c.primary = &data::QVINV;
  c.order = "INV:LOCNDX";
  c.runDate = true;
  c.files = {&data::QVINV};
  c.quickScan = {&data::QVINV};
  c.output = engines::ReportOutput::Direct;
  c.progress = engines::ProgressKind::Fixed;
  c.estimate = 50;
  c.batch = 25;
  c.title = "Printing Report";
  c.userText = std::move(userText);
  c.fileText = "QVINV";
  return c;
}

engines::ReportConfig locationRangeReport(std::string procedure, std::string userText,
                                          LocationRange& range) {
  engines::ReportConfig c = inventoryReport(std::move(procedure), std::move(userText));
  // The ends must be taken before the filter is built from them; a later change of the globals
  // does not reach this report.
  range.first = LOCATION1;
  range.last = LOCATION2;
  c.filter = locationRangeFilter(range.first.view(), range.last.view());
  c.variables = {{"Location1", cellOf(range.Location1)}, {"Location2", cellOf(range.Location2)}};
  c.computeRow = [&range](engines::ReportRun&) { range.show(); };
  return c;
}

std::string filterText(std::string_view text) {
  std::string out = "'";
  for (char ch : text) {
    // O'Neil becomes 'O''Neil'; a single quote would end the text early and spoil the filter.
    out += ch;
    if (ch == '\'') out += ch;
  }
  return out + "'";
}

engines::ReportField fromLocation(int x, int y) { return engines::value("Location1", "s12", x, y); }
engines::ReportField toLocation(int x, int y) { return engines::value("Location2", "s12", x, y); }

namespace {

// The advance of a digit in Arial 10 (and in Liberation Sans, which has Arial's metrics): 556
// thousandths of an em of 10 points, in thousandths of an inch.
constexpr int kDigitWidth = 77;

engines::ReportField rightInPictureBox(engines::ReportField f) {
  // A picture 11 characters wide gets a box of 11 * 77 = 847. One that does not parse gets width
  // 0.
  std::optional<Picture> p = Picture::parse(f.picture);
  return f.right(p ? p->width() * kDigitWidth : 0);
}

}  // namespace

engines::ReportField rightValue(std::string name, std::string picture, int x, int y) {
  return rightInPictureBox(engines::value(std::move(name), std::move(picture), x, y));
}

engines::ReportField rightTotal(std::string name, std::string picture, int x, int y,
                                engines::TotalReset reset) {
  return rightInPictureBox(engines::total(std::move(name), std::move(picture), x, y, reset));
}

engines::ReportField rightPageNumber(std::string picture, int x, int y) {
  return rightInPictureBox(engines::pageNumber(std::move(picture), x, y));
}

engines::ReportField rightCaption(std::string text, int x, int y) {
  return engines::caption(std::move(text), x, y);
}

}  // namespace inv

}  // namespace qv::reports
