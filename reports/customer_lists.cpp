// CUSTOMERLIST and CUSTPHONERPT: every customer with its address, discount and taxes; every
// customer with its telephone numbers.

#include "data/dictionary.h"
#include "platform/runtime/procedures.h"
#include "reports/lists.h"

namespace qv::reports {

namespace {

using engines::arial;
using engines::band;
using engines::caption;
using engines::pageBand;
using engines::pageNumber;
using engines::ReportConfig;
using engines::ReportGroup;
using engines::rule;
using engines::value;

// A row of a customer without telephone numbers carries a blank phone record.
bool noPhone() {
  return text::trimRight(data::PHO->DESCRIPTION.view()).empty() && data::PHO->AREA == 0 &&
         data::PHO->PHONE == 0;
}

}  // namespace

const ReportConfig& customerListReport() {
  static const ReportConfig config = [] {
    ReportConfig c;
    c.procedure = "CUSTOMERLIST";
    c.layout.name = "CUSTOMERLIST$REPORT";
    c.layout.detailArea = {1000, 2000, 6000, 7000};
    c.layout.pageHeader = pageBand("page header", {1000, 1000, 6000, 760},
                                   {
                                       caption("Page", 42, 21),
                                       pageNumber("n2", 760, 21),
                                       caption("Customer List", 2240, 10).in(arial(12)),
                                       caption("Cust #", 42, 344),
                                       caption("Name and Address", 844, 344),
                                       caption("Discount and Taxes", 3406, 344),
                                       rule(10, 646, 5094),
                                   });
    // Four lines: name and address on the left, the discount and the three taxes beside them.
    c.layout.details = {band("detail", 865,
                             {
                                 value("CUS:CUSTNUMBER", "s7", 31, 10),
                                 value("CUS:COMPANY", "s30", 823, 10),
                                 value("CUS:ADDRESS", "s30", 823, 208),
                                 value("CUS:ADDRESS2", "s30", 823, 406),
                                 value("CUS:CITYSTZIP", "s30", 823, 583),
                                 value("CUS:DEDUCTDESC", "s12", 3396, 10),
                                 value("CUS:DEDUCT", "n-6.4", 4677, 10),
                                 value("CUS:TAX1DESC", "s15", 3396, 208),
                                 value("CUS:TAX1", "n-6.4", 4667, 208),
                                 value("CUS:TAX2DESC", "s15", 3396, 406),
                                 value("CUS:TAX2", "n-6.4", 4667, 406),
                                 value("CUS:TAX3DESC", "s15", 3396, 583),
                                 value("CUS:TAX3", "n-6.4", 4677, 583),
                             })};
    c.layout.pageFooter = pageBand("page footer", {1000, 9000, 6000, 1000}, {});
    c.primary = &data::CUSTOMER;
    c.order = "CUS:KEYCUSTNUMBER";
    c.files = {&data::CUSTOMER};
    c.quickScan = {&data::CUSTOMER};
    c.output = engines::ReportOutput::Preview;
    c.progress = engines::ProgressKind::RecordCount;
    c.batch = 25;
    c.title = "Generating Report";
    c.fileText = "Customer";
    return c;
  }();
  return config;
}

const ReportConfig& customerPhoneReport() {
  static const ReportConfig config = [] {
    ReportConfig c;
    c.procedure = "CUSTPHONERPT";
    c.layout.name = "CUSTPHONERPT$REPORT";
    c.layout.detailArea = {1000, 1810, 6000, 8104};
    c.layout.pageHeader = pageBand("page header", {1000, 800, 6000, 1000},
                                   {
                                       caption("CUSTOMER PHONE LIST", 2198, 63),
                                       caption("Cust #", 115, 646),
                                       caption("Customer Name", 1010, 646),
                                       caption("Phone Numbers", 2646, 646),
                                       rule(52, 865, 5802),
                                   });
    // The group is on the customer of the row. Its telephone records carry the same number, but
    // the rows of customers without any carry a blank one: grouped on that, two such customers
    // in a row would run together under the first one's name.
    ReportGroup customer;
    customer.name = "customer";
    customer.variable = "CUS:CUSTNUMBER";
    customer.header = band("customer header", 260,
                           {
                               value("CUS:CUSTNUMBER", "s7", 135, 52),
                               value("CUS:COMPANY", "s30", 1000, 52),
                           });
    c.layout.groups = {customer};
    c.layout.details = {
        band("detail", 240,
             {
                 value("PHO:DESCRIPTION", "s20", 2646, 21),
                 value("PHO:AREA", "P(###)P", 4646, 21),
                 value("PHO:PHONE", "P###-####P", 5125, 21),
             }),
        // A customer without telephone numbers: its header alone, no empty phone line.
        band("no phones", 0, {}),
    };
    c.layout.pageFooter = pageBand("page footer", {1000, 10000, 6000, 250}, {});
    c.primary = &data::CUSTOMER;
    c.order = "CUS:KEYCUSTNUMBER";
    c.joins = {{&data::PHONES, "PHO:KEYCUSTNUMBER", {"CUS:CUSTNUMBER"}}};
    c.files = {&data::CUSTOMER, &data::PHONES};
    c.quickScan = {&data::CUSTOMER};
    c.output = engines::ReportOutput::Preview;
    c.progress = engines::ProgressKind::RecordCount;
    c.batch = 25;
    c.title = "Generating Report";
    c.userText = "Printing Customer Phones..";
    c.fileText = "Phones";
    c.printRow = [](engines::ReportRun& run) {
      run.printDetail(noPhone() ? "no phones" : "detail");
    };
    return c;
  }();
  return config;
}

void CUSTOMERLIST() { engines::RunReport(customerListReport()); }
void CUSTPHONERPT() { engines::RunReport(customerPhoneReport()); }

QV_PROCEDURE(CUSTOMERLIST);
QV_PROCEDURE(CUSTPHONERPT);

}  // namespace qv::reports
