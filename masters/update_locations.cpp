// UPDATELOCATIONS: the stock location form, started by the location browse to add, change or
// delete a location. Only the code is on the form; a location added here has a blank description.

#include "data/dictionary.h"
#include "engines/update_form.h"
#include "masters/masters.h"
#include "platform/runtime/procedures.h"

namespace qv::masters {

namespace {

using rt::control;
using rt::ControlDesc;
using rt::ControlKind;

const engines::UpdateFormConfig& configuration() {
  static const engines::UpdateFormConfig config = [] {
    engines::UpdateFormConfig c;
    rt::WindowDesc& d = c.window;
    d.name = "UPDATELOCATIONS$FORMWINDOW";
    d.title = "Update Location";
    d.at = {0, 0, 170, 70};
    d.controls.push_back(
        control(ControlKind::Prompt, "?LOC:LOCNO:PROMPT", {8, 10, 40, 10}, "Location:"));
    ControlDesc code = control(ControlKind::Entry, "?LOC:LOCNO", {52, 9, 68, 12});
    code.picture = "s12";
    code.use = cellOf(data::LOC.LOCNO);
    d.controls.push_back(code);
    ControlDesc ok = control(ControlKind::Button, "?OK", {20, 32, 45, 14}, "OK");
    ok.isDefault = true;
    d.controls.push_back(ok);
    d.controls.push_back(control(ControlKind::Button, "?CANCEL", {75, 32, 45, 14}, "Cancel"));
    ControlDesc action = control(ControlKind::Display, "?ACTIONMESSAGE", {8, 54, 144, 10});
    action.picture = "s40";
    d.controls.push_back(action);

    c.file = &data::QVLOCS;
    c.files = {&data::QVLOCS};
    c.duplicateKey = "LOC:LOCNDX";
    return c;
  }();
  return config;
}

}  // namespace

void UPDATELOCATIONS() { engines::RunForm(configuration()); }

QV_PROCEDURE(UPDATELOCATIONS);

}  // namespace qv::masters
