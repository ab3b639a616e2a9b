#pragma once

// What the seven inventory reports share: the run settings of the report engine (QVINV in
// location order, direct output, a fixed estimate of 50, batches of 25) and the range ends that
// most page headers show.

#include <string>
#include <string_view>

#include "engines/report_layout.h"
#include "engines/report_run.h"
#include "reports/inv_reports.h"

namespace qv::reports::inv {

// A report over QVINV in INV:LOCNDX order, the engine's settings of every inventory report and the
// run date. The layout is the caller's to fill.
engines::ReportConfig inventoryReport(std::string procedure, std::string userText);

// The same over the location range, taken into `range` from LOCATION1 and LOCATION2 now and
// written into the filter; the page headers' "Location1" and "Location2" are the range's. Its
// computeRow shows the range; a report's own computeRow calls range.show() first.
engines::ReportConfig locationRangeReport(std::string procedure, std::string userText,
                                          LocationRange& range);

// A text as the filter writes it: in quotes, a quote within it doubled.
std::string filterText(std::string_view text);

// LOCATION1 and LOCATION2 as the page headers show them: "s12", no caption.
engines::ReportField fromLocation(int x, int y);
engines::ReportField toLocation(int x, int y);

// Right-justified fields. The layouts place a right-justified field by the left edge of its box,
// as the report designer of the old program did, and leave the box's width to its content:
//   - a value's box is as wide as its picture's characters in digits of the layout's font (Arial
//     10), so the figures of a column end together, where their caption ends;
//   - a caption's box is as wide as the caption itself: right-justified in it, the caption starts
//     at x.
// Taken as right edges instead, the figures would run into the columns to their left.
engines::ReportField rightValue(std::string name, std::string picture, int x, int y);
engines::ReportField rightTotal(std::string name, std::string picture, int x, int y,
                                engines::TotalReset reset = engines::TotalReset::Never);
engines::ReportField rightPageNumber(std::string picture, int x, int y);
engines::ReportField rightCaption(std::string text, int x, int y);

}  // namespace qv::reports::inv
