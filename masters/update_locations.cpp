// UPDATELOCATIONS: the stock location form, started by the location browse to add, change or
// delete a location. Only the code is on the form; a location added here has a blank description.

#include "data/dictionary.h"
#include "engines/update_form.h"
#include "engines/window_parts.h"
#include "masters/masters.h"
#include "platform/runtime/procedures.h"

namespace qv::masters {

using namespace engines::parts;

namespace {

// Made at each start: its controls name fields of the record buffers of the thread that runs
// the form.
engines::UpdateFormConfig configuration() {
  engines::UpdateFormConfig c;
  rt::WindowDesc& d = c.window;
  d.name = "UPDATELOCATIONS$FORMWINDOW";
  d.title = "Update Location";
  d.at = {0, 0, 170, 70};
  labelled(d, "?LOC:LOCNO", "Location:", cellOf(data::LOC->LOCNO), "s12", {8, 10, 40, 10},
           {52, 9, 68, 12});
  d.controls.push_back(button("?OK", "OK", {20, 32, 45, 14}, true));
  d.controls.push_back(button("?CANCEL", "Cancel", {75, 32, 45, 14}));
  d.controls.push_back(display("?ACTIONMESSAGE", Cell{}, "s40", {8, 54, 144, 10}));

  c.file = &data::QVLOCS;
  c.files = {&data::QVLOCS};
  c.duplicateKey = "LOC:LOCNDX";
  return c;
}

}  // namespace

void UPDATELOCATIONS() { engines::RunForm(configuration()); }

QV_PROCEDURE(UPDATELOCATIONS);

}  // namespace qv::masters
