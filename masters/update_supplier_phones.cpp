// UPDATESUPLLIERPHONES: one additional telephone number of a supplier, started from the supplier
// form's telephone list. A new number belongs to the supplier the list handed it over for; the
// number is shown from MCUSTNO, which the supplier form keeps.

#include "data/dictionary.h"
#include "engines/update_form.h"
#include "engines/window_parts.h"
#include "masters/masters.h"
#include "platform/runtime/events.h"
#include "platform/runtime/procedures.h"
#include "shell/globals.h"

namespace qv::masters {

using namespace engines::parts;

namespace {

using data::VPH;
using data::VPHONES;

// Made at each start: its controls name fields of the record buffers of the thread that runs
// the form.
engines::UpdateFormConfig configuration() {
  engines::UpdateFormConfig c;
  rt::WindowDesc& d = c.window;
  d.name = "UPDATESUPLLIERPHONES$FORMWINDOW";
  d.title = "Update Records...";
  d.at = {0, 0, 170, 110};
  d.controls.push_back(prompt("?STRING2", "Suplier No.", {8, 8, 50, 10}));
  d.controls.push_back(display("?MCUSTNO", cellOf(MCUSTNO), "s7", {64, 8, 40, 10}));
  labelled(d, "?VPH:AREA", "Area:", cellOf(VPH->AREA), "P(###)P", {8, 24, 50, 10},
           {64, 23, 30, 12});
  labelled(d, "?VPH:PHONE", "Phone:", cellOf(VPH->PHONE), "P###-####P", {8, 40, 50, 10},
           {64, 39, 40, 12});
  labelled(d, "?VPH:DESC", "Desc:", cellOf(VPH->DESC), "s20", {8, 56, 50, 10}, {64, 55, 96, 12});
  d.controls.push_back(button("?OK", "OK", {30, 74, 45, 14}, true));
  d.controls.push_back(button("?CANCEL", "Cancel", {85, 74, 45, 14}));
  d.controls.push_back(display("?ACTIONMESSAGE", Cell{}, "S40", {8, 94, 154, 10}));

  c.file = &VPHONES;
  c.files = {&VPHONES};
  c.handlers = {{"?MCUSTNO", rt::EVENT_ACCEPTED, [](engines::UpdateForm& form) {
                   VPH->VNUM = MCUSTNO;
                   form.window().display();
                 }}};
  return c;
}

}  // namespace

void UPDATESUPLLIERPHONES() { engines::RunForm(configuration()); }

QV_PROCEDURE(UPDATESUPLLIERPHONES);

}  // namespace qv::masters
