#pragma once

// What the seven inventory reports share: the run settings of the report engine (QVINV in
// location order, direct output, a fixed estimate of 50, batches of 25) and the range ends that
// most page headers show.

#include <string>
#include <string_view>

#include "engines/report_layout.h"
#include "engines/report_run.h"

namespace qv::reports::inv {

// A report over QVINV in INV:LOCNDX order with the location range as its filter, its globals
// known by name ("Location1", "Location2"), the run date, and the engine's settings of every
// inventory report. The layout is the caller's to fill.
engines::ReportConfig locationRangeReport(std::string procedure, std::string userText);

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
