#pragma once

#include "platform/runtime/window.h"
#include "platform/runtime/window_desc.h"
#include "preview_library/display_strings.h"

// The preview window of PRINTPREVIEW, as its resource describes it (PRINTPREVIEW$PREVIEWWINDOW):
// a tool bar over the page display. Its controls, in tool-bar order:
//
//   ?FULLWIDTH ?FULLHEIGHT  zoom to the page's width or height
//   ?ZOOMPCT                the zoom percentage, 25 to 250 in steps of 25 by its arrows
//   ?FIRSTPAGE ?PREVPAGE ?NEXTPAGE ?LASTPAGE
//   ?PRINTTHISPAGE          prints the page on view
//   ?PAGENO ?PAGEOF         the page shown, and "of  <pages>"
//   ?PAGESTOPRINT           "All" or page ranges
//   ?COPIES                 1 to 99
//   ?PRINTOPTIONS ?EXIT
//   ?PAGEDISPLAY            the page at the zoom; its text names its cursor (ZoomOn.CUR,
//                           ZoomOff.CUR)
//
// The zoom, page number, pages-to-print and copies boxes have prompts of their own just before
// them (?ZOOMPROMPT, ?PAGENOPROMPT, ?PAGESTOPRINTPROMPT, ?COPIESPROMPT).

namespace qv::zantrp {

// A page at 100 per cent takes its real size on the display, a dialog unit counted as 1/64 of
// an inch each way: a letter page is 544 by 704 dialog units.
constexpr int kDialogUnitsPerInch = rt::kImageUnitsPerInch;
// Below this, a caller's initial zoom is not taken and the page is fitted; no zoom goes lower.
constexpr double kLowestZoom = 25;
// The zoom box's arrows step through 25, 50, ... 250 per cent.
constexpr const char* kZoomValues = "25|50|75|100|125|150|175|200|225|250";
// How long, in hundredths of a second, the page-number and zoom boxes wait after a change by
// their arrows before the new value is taken.
constexpr int kArrowDelay = 30;

rt::WindowDesc previewWindow(const DisplayStrings& strings);

// The zoom, in per cent with two decimals, at which an image fills an area: the smaller of the
// two ratios, never below kLowestZoom.
double fittedZoom(double imageW, double imageH, double areaW, double areaH);

}  // namespace qv::zantrp
