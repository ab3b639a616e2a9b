// UPDATEPHONES: one telephone number of a customer, started from the customer form's telephone
// list. The number belongs to the customer whose number the customer form left in MCUSTNO,
// whatever the record buffer held.

#include "data/dictionary.h"
#include "engines/update_form.h"
#include "masters/masters.h"
#include "platform/runtime/events.h"
#include "platform/runtime/procedures.h"
#include "shell/globals.h"

namespace qv::masters {

namespace {

using rt::control;
using rt::ControlDesc;
using rt::ControlKind;

ControlDesc field(ControlKind kind, std::string name, rt::Rect at, std::string picture, Cell use) {
  ControlDesc c = control(kind, std::move(name), at);
  c.picture = std::move(picture);
  c.use = use;
  return c;
}

void takeOwner(engines::UpdateForm&) { data::PHO.CUSTNUMBER = MCUSTNO; }

const engines::UpdateFormConfig& configuration() {
  static const engines::UpdateFormConfig config = [] {
    engines::UpdateFormConfig c;
    rt::WindowDesc& d = c.window;
    d.name = "UPDATEPHONES$FORMWINDOW";
    d.title = "Update Records...";
    d.at = {0, 0, 170, 110};
    d.controls.push_back(
        control(ControlKind::Prompt, "?MCUSTNO:PROMPT", {8, 8, 50, 10}, "Cust No."));
    d.controls.push_back(
        field(ControlKind::Display, "?MCUSTNO", {64, 8, 40, 10}, "s7", cellOf(MCUSTNO)));
    d.controls.push_back(
        control(ControlKind::Prompt, "?PHO:AREA:PROMPT", {8, 24, 50, 10}, "&Area:"));
    d.controls.push_back(field(ControlKind::Entry, "?PHO:AREA", {64, 23, 30, 12}, "P(###)P",
                               cellOf(data::PHO.AREA)));
    d.controls.push_back(
        control(ControlKind::Prompt, "?PHO:PHONE:PROMPT", {8, 40, 50, 10}, "&Phone:"));
    d.controls.push_back(field(ControlKind::Entry, "?PHO:PHONE", {64, 39, 40, 12}, "P###-####P",
                               cellOf(data::PHO.PHONE)));
    d.controls.push_back(
        control(ControlKind::Prompt, "?PHO:DESCRIPTION:PROMPT", {8, 56, 50, 10}, "&Description:"));
    d.controls.push_back(field(ControlKind::Entry, "?PHO:DESCRIPTION", {64, 55, 96, 12}, "s20",
                               cellOf(data::PHO.DESCRIPTION)));
    ControlDesc ok = control(ControlKind::Button, "?OK", {30, 74, 45, 14}, "OK");
    ok.isDefault = true;
    d.controls.push_back(ok);
    d.controls.push_back(control(ControlKind::Button, "?CANCEL", {85, 74, 45, 14}, "Cancel"));
    d.controls.push_back(
        field(ControlKind::Display, "?ACTIONMESSAGE", {8, 94, 154, 10}, "s40", Cell{}));

    c.file = &data::PHONES;
    c.files = {&data::PHONES};
    c.beforeOk = takeOwner;
    c.handlers = {{"?MCUSTNO", rt::EVENT_ACCEPTED, [](engines::UpdateForm& form) {
                     takeOwner(form);
                     form.window().display();
                   }}};
    return c;
  }();
  return config;
}

}  // namespace

void UPDATEPHONES() { engines::RunForm(configuration()); }

QV_PROCEDURE(UPDATEPHONES);

}  // namespace qv::masters
