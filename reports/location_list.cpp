// LOCATIONLIST: every stock location, in the order the locations were added.

#include "data/dictionary.h"
#include "platform/runtime/procedures.h"
#include "reports/lists.h"

namespace qv::reports {

using engines::band;
using engines::caption;
using engines::pageBand;
using engines::ReportConfig;
using engines::rule;
using engines::value;

// The configuration is built on the first call and kept for the life of the program, and later
// calls get the same object by reference. That can be shared between runs because nothing in it
// belongs to one run: there are no computed variables and no row callback. A list that needed
// amounts of its own would have to be built at each start instead, as the purchase and sales
// reports are.
const ReportConfig& locationListReport() {
  static const ReportConfig config = [] {
    ReportConfig c;
    c.procedure = "LOCATIONLIST";
    c.layout.name = "LOCATIONLIST$REPORT";
    // The areas meet exactly: the page header starts at 1000 and is 1000 high, the details run
    // from 2000 for 7000, and the page footer starts at 9000. Changing one height means moving its
    // neighbours.
    c.layout.detailArea = {1000, 2000, 6000, 7000};
    c.layout.pageHeader = pageBand("page header", {1000, 1000, 6000, 1000},
                                   {
                                       caption("LOCATIONS", 2635, 115),
                                       caption("Loc #", 219, 573),
                                       caption("Description", 1656, 573),
                                       rule(135, 875, 5375),
                                   });
    // The two values start at 219 and 1656, the positions of their captions in the page header, so
    // a column has to be moved in both bands.
    c.layout.details = {band("detail", 229,
                             {
                                 value("LOC:LOCNO", "s12", 219, 21),
                                 value("LOC:LOCDESC", "s20", 1656, 21),
                             })};
    c.layout.pageFooter = pageBand("page footer", {1000, 9000, 6000, 1000}, {});
    c.primary = &data::QVLOCS;
    c.files = {&data::QVLOCS};
    c.quickScan = {&data::QVLOCS};
    c.output = engines::ReportOutput::Preview;
    c.progress = engines::ProgressKind::ByteSize;
    c.batch = 1000;
    c.title = "Generating Report";
    c.fileText = "QVLOCS";
    return c;
  }();
  return config;
}

void LOCATIONLIST() { engines::RunReport(locationListReport()); }

QV_PROCEDURE(LOCATIONLIST);

}  // namespace qv::reports
