// SUPPLIERLIST and SUPLPHONELIST: every supplier with its address, main telephone number and
// contact; every supplier with its telephone numbers.

#include "data/dictionary.h"
#include "platform/runtime/procedures.h"
#include "reports/lists.h"

namespace qv::reports {

namespace {

using engines::band;
using engines::caption;
using engines::pageBand;
using engines::ReportConfig;
using engines::ReportGroup;
using engines::rule;
using engines::value;

// A row of a supplier without telephone numbers carries a blank phone record.
bool noPhone() {
  // All three parts must be blank: a record with just a description, or with just an area code,
  // still counts as a telephone number and prints a line. Trimming makes a description made of
  // spaces count as empty.
  return text::trimRight(data::VPH->DESC.view()).empty() && data::VPH->AREA == 0 &&
         data::VPH->PHONE == 0;
}

}  // namespace

// Built on the first call and the same object returned afterwards, so nothing that belongs to a
// single run may be kept in it.
const ReportConfig& supplierListReport() {
  static const ReportConfig config = [] {
    ReportConfig c;
    c.procedure = "SUPPLIERLIST";
    c.layout.name = "SUPPLIERLIST$REPORT";
    // The vertical ranges must stay apart: the header runs from 800 to 1519, the details from 1550
    // to 9769, and the footer starts at 9800. A taller header or detail area means moving its
    // neighbours too.
    c.layout.detailArea = {1000, 1550, 6000, 8219};
    c.layout.pageHeader = pageBand("page header", {1000, 800, 6000, 719},
                                   {
                                       caption("SUPPLIERS", 2573, 21),
                                       caption("Supp #", 177, 417),
                                       caption("Name and Address", 1031, 417),
                                       caption("Main Phone & Contact", 3948, 417),
                                       rule(125, 635, 5698),
                                   });
    // Twelve suppliers of 677 take 8124 of the 8219 detail height, so a higher band lowers the
    // number on a page. The address lines at 229 and 427 keep their places when blank.
    c.layout.details = {band("detail", 677,
                             {
                                 value("VEN:VNUM", "s7", 177, 21),
                                 value("VEN:VNAME", "s24", 1031, 21),
                                 value("VEN:VADR1", "s24", 1031, 229),
                                 value("VEN:VADR2", "s28", 1031, 427),
                                 value("VEN:VPHON", "P(###)###-####P", 3948, 21),
                                 value("VEN:VCONTACT", "s24", 3948, 229),
                             })};
    c.layout.pageFooter = pageBand("page footer", {1000, 9800, 6000, 208}, {});
    c.primary = &data::QVVENDOR;
    c.order = "VEN:VNUMNDX";
    c.files = {&data::QVVENDOR};
    c.quickScan = {&data::QVVENDOR};
    c.output = engines::ReportOutput::Preview;
    c.progress = engines::ProgressKind::RecordCount;
    c.batch = 25;
    c.title = "Generating Report";
    c.fileText = "QVVENDOR";
    return c;
  }();
  return config;
}

const ReportConfig& supplierPhoneReport() {
  static const ReportConfig config = [] {
    ReportConfig c;
    c.procedure = "SUPLPHONELIST";
    c.layout.name = "SUPLPHONELIST$REPORT";
    c.layout.detailArea = {1000, 1650, 6000, 8104};
    c.layout.pageHeader = pageBand("page header", {1000, 800, 6000, 844},
                                   {
                                       caption("SUPPLIER PHONE LIST", 2354, 146),
                                       caption("Supp #", 104, 510),
                                       caption("Name", 865, 510),
                                       caption("Descriptions and Phone Numbers", 3052, 510),
                                       rule(83, 740, 5656),
                                   });
    // On the supplier of the row, not on its telephone record's number, which is blank for a
    // supplier without telephone numbers (see CUSTPHONERPT).
    ReportGroup supplier;
    supplier.name = "supplier";
    supplier.variable = "VEN:VNUM";
    // The contact starts at 3052, the same x as the descriptions in the detail band, so both form
    // one column.
    supplier.header = band("supplier header", 198,
                           {
                               value("VEN:VNUM", "s7", 104, 10),
                               value("VEN:VNAME", "s24", 813, 10),
                               value("VEN:VCONTACT", "s24", 3052, 10),
                               value("VEN:VPHON", "P(###)###-####P", 4896, 10),
                           });
    c.layout.groups = {supplier};
    // The second band has no height and no fields. Printing it for a supplier without telephone
    // numbers still brings out the supplier's header, but leaves no empty line below it.
    c.layout.details = {
        band("detail", 208,
             {
                 value("VPH:DESC", "s20", 3052, 10),
                 value("VPH:AREA", "P(###)P", 4688, 10),
                 value("VPH:PHONE", "P###-####P", 5073, 10),
             }),
        band("no phones", 0, {}),
    };
    c.layout.pageFooter = pageBand("page footer", {1000, 9800, 6000, 260}, {});
    c.primary = &data::QVVENDOR;
    c.order = "VEN:VNUMNDX";
    // A supplier with three telephone records gives three rows, which share one header because
    // VEN:VNUM does not change between them. A supplier with none gives one row with a blank
    // record.
    c.joins = {{&data::VPHONES, "VPH:VPHONEKEY", {"VEN:VNUM"}}};
    c.files = {&data::QVVENDOR, &data::VPHONES};
    c.quickScan = {&data::QVVENDOR};
    c.output = engines::ReportOutput::Preview;
    c.progress = engines::ProgressKind::RecordCount;
    c.batch = 25;
    c.title = "Generating Report";
    c.userText = "Printing Supplier Phones...";
    c.fileText = "VPhones";
    c.printRow = [](engines::ReportRun& run) {
      // The names must match those of the two detail bands in the layout above.
      run.printDetail(noPhone() ? "no phones" : "detail");
    };
    return c;
  }();
  return config;
}

void SUPPLIERLIST() { engines::RunReport(supplierListReport()); }
void SUPLPHONELIST() { engines::RunReport(supplierPhoneReport()); }

// The frame's Lists menu finds both reports by these names, so a renamed procedure needs the same
// change in the frame's table.
QV_PROCEDURE(SUPPLIERLIST);
QV_PROCEDURE(SUPLPHONELIST);

}  // namespace qv::reports
