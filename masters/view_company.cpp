// VIEWCOMPANY: the browse of the selling companies, for maintenance from the menu and for
// picking the company of an invoice or of the statements.

#include "data/dictionary.h"
#include "engines/browse_list.h"
#include "engines/window_parts.h"
#include "masters/masters.h"
#include "platform/runtime/procedures.h"

namespace qv::masters {

using namespace engines::parts;

namespace {

const engines::BrowseConfig& configuration() {
  static const engines::BrowseConfig config = [] {
    engines::BrowseConfig c;
    c.file = &data::COMPANY;
    c.fileDescription = "Company";
    c.columns = {"COM:CONO", "COM:CO1"};
    c.orders = {{"COM:COMKEY", "", "COM:CONO"}};
    c.updateProcedure = "COMPANYUPDATE";
    return c;
  }();
  return config;
}

// Window layout: number and name, twelve rows, the buttons beside the list.
const rt::WindowDesc& window() {
  static const rt::WindowDesc desc = [] {
    rt::WindowDesc d;
    d.name = "VIEWCOMPANY$BROWSEWINDOW";
    d.title = "Company Invoice Formats";
    d.at = {0, 0, 262, 142};
    d.controls.push_back(pagedList("?LIST", "10L|M~No~@s1@160C|M~Name~L@s40@", {6, 6, 196, 130},
                                   "Browsing Records"));
    browseButtons(d, {.select = {210, 6, 45, 14},
                      .insert = {210, 40, 45, 14},
                      .dy = 18,
                      .close = {210, 122, 45, 14}});
    resizableBrowse(d, {"?LIST"}, {"?SELECT", "?INSERT", "?CHANGE", "?DELETE", "?CLOSE"},
                    {"?CLOSE"});
    return d;
  }();
  return desc;
}

}  // namespace

void VIEWCOMPANY() { engines::RunBrowse(configuration(), window()); }

QV_PROCEDURE(VIEWCOMPANY);

}  // namespace qv::masters
