// UPDATESUPPLIERS: the supplier form, started by the supplier browse to add, change or delete a
// supplier, with the supplier's additional telephone numbers in a list of their own. The period
// and to-date purchases that posting keeps are plain fields here.

#include "data/dictionary.h"
#include "engines/update_form.h"
#include "engines/window_parts.h"
#include "masters/masters.h"
#include "masters/telephone_list.h"
#include "platform/runtime/procedures.h"

namespace qv::masters {

using namespace engines::parts;

namespace {

using data::QVVENDOR;
using data::VEN;
using data::VPH;
using data::VPHONES;

// The controls in the order the form's handlers count them: 1 the number, 18 the list, 19 to 21
// its buttons, 22 OK, 23 Cancel.
rt::WindowDesc window() {
  rt::WindowDesc d;
  d.name = "UPDATESUPPLIERS$FORMWINDOW";
  d.title = "Supplier Update";
  d.at = {0, 0, 256, 236};
  d.controls.push_back(
      entry("?VEN:VNUM", cellOf(VEN->VNUM), "s7", {74, 6, 36, 12}, "Supplier No."));
  d.controls.push_back(entry("?VEN:VNAME", cellOf(VEN->VNAME), "s24", {74, 20, 100, 12}));
  d.controls.push_back(prompt("?VEN:VNUM:PROMPT", "Supplier No.", {6, 7, 64, 10}));
  d.controls.push_back(prompt("?VEN:VNAME:PROMPT", "Supplier Name:", {6, 21, 64, 10}));
  d.controls.push_back(entry("?VEN:VADR1", cellOf(VEN->VADR1), "s24", {74, 34, 100, 12}));
  d.controls.push_back(prompt("?VEN:VADR1:PROMPT", "Address", {6, 35, 64, 10}));
  d.controls.push_back(entry("?VEN:VADR2", cellOf(VEN->VADR2), "s28", {74, 48, 116, 12}));
  d.controls.push_back(prompt("?VEN:VADR2:PROMPT", "Address", {6, 49, 64, 10}));
  d.controls.push_back(
      entry("?VEN:VPHON", cellOf(VEN->VPHON), "P(###)###-####P", {74, 62, 60, 12}));
  d.controls.push_back(prompt("?VEN:VPHON:PROMPT", "Main Phone:", {6, 63, 64, 10}));
  d.controls.push_back(entry("?VEN:VCONTACT", cellOf(VEN->VCONTACT), "s24", {74, 76, 100, 12}));
  d.controls.push_back(prompt("?VEN:VCONTACT:PROMPT", "Contact:", {6, 77, 64, 10}));
  d.controls.push_back(entry("?VEN:PERIOD", cellOf(VEN->PERIOD), "n-11.2", {74, 90, 56, 12}));
  d.controls.push_back(prompt("?VEN:PERIOD:PROMPT", "Period Amount:", {6, 91, 64, 10}));
  d.controls.push_back(entry("?VEN:TODATE", cellOf(VEN->TODATE), "n-12.2", {74, 104, 60, 12}));
  d.controls.push_back(prompt("?VEN:TODATE:PROMPT", "To Date Amount", {6, 105, 64, 10}));
  d.controls.push_back(prompt("?STRING2", "Add'l Phones:", {6, 124, 64, 10}));
  d.controls.push_back(pagedList("?LIST",
                                 "28L|M~No.~@s7@20L~Area~@P(###)P@32L|M~Phone~@P###-####P@"
                                 "80L|M~Desc~@s20@",
                                 {6, 136, 190, 62}, "Browsing Records"));
  d.controls.push_back(button("?DELETE", "&Delete", {202, 172, 46, 14}));
  d.controls.push_back(button("?INSERT", "&Insert", {202, 136, 46, 14}));
  d.controls.push_back(button("?CHANGE", "&Change", {202, 154, 46, 14}));
  d.controls.push_back(button("?OK", "OK", {154, 204, 46, 14}, true));
  d.controls.push_back(button("?CANCEL", "Cancel", {202, 204, 46, 14}));
  d.controls.push_back(display("?ACTIONMESSAGE", Cell{}, "S40", {6, 222, 180, 10}));
  return d;
}

engines::BrowseConfig telephones() {
  engines::BrowseConfig c;
  c.file = &VPHONES;
  c.fileDescription = "VPhones";
  c.columns = {"VPH:VNUM", "VPH:AREA", "VPH:PHONE", "VPH:DESC"};
  c.orders = {{"VPH:VPHONEKEY", "", "VPH:VNUM"}};
  c.range = engines::BrowseRange{cellOf(VEN->VNUM),
                                 "VPH:VNUM",
                                 "BRW4::Sort1:Reset:VEN:VNUM",
                                 "UPPER(VPH:VNUM) = UPPER(BRW4::Sort1:Reset:VEN:VNUM)",
                                 {}};
  c.updateProcedure = "UPDATESUPLLIERPHONES";
  return c;
}

// Made at each start: its controls name fields of the record buffers of the thread that runs
// the form.
engines::UpdateFormConfig configuration() {
  engines::UpdateFormConfig c;
  c.window = window();
  c.file = &QVVENDOR;
  c.files = {&QVVENDOR, &VPHONES};
  c.duplicateKey = "VEN:VNUMNDX";
  // The supplier's telephone form writes a new number under the list's range value, which is
  // the supplier number only once the list has been refreshed for it: a number typed and then
  // the list's Insert pressed at once would file the telephone under the number the list was
  // last filled for (blank, for a new supplier). The list therefore follows the number as soon
  // as it is accepted.
  addTelephoneList(c, telephones(),
                   {cellOf(VEN->VNUM), "?VEN:VNUM", cellOf(VPH->VNUM), /*listFollowsNumber=*/true});
  return c;
}

}  // namespace

void UPDATESUPPLIERS() { engines::RunForm(configuration()); }

QV_PROCEDURE(UPDATESUPPLIERS);

}  // namespace qv::masters
