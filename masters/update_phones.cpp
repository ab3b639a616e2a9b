// UPDATEPHONES: one telephone number of a customer, started from the customer form's telephone
// list. The number belongs to the customer whose number the customer form left in MCUSTNO,
// whatever the record buffer held.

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

void takeOwner(engines::UpdateForm&) { data::PHO->CUSTNUMBER = MCUSTNO; }

// Made at each start: its controls name fields of the record buffers of the thread that runs
// the form.
engines::UpdateFormConfig configuration() {
  engines::UpdateFormConfig c;
  rt::WindowDesc& d = c.window;
  d.name = "UPDATEPHONES$FORMWINDOW";
  d.title = "Update Records...";
  d.at = {0, 0, 170, 110};
  d.controls.push_back(prompt("?MCUSTNO:PROMPT", "Cust No.", {8, 8, 50, 10}));
  d.controls.push_back(display("?MCUSTNO", cellOf(MCUSTNO), "s7", {64, 8, 40, 10}));
  labelled(d, "?PHO:AREA", "&Area:", cellOf(data::PHO->AREA), "P(###)P", {8, 24, 50, 10},
           {64, 23, 30, 12});
  labelled(d, "?PHO:PHONE", "&Phone:", cellOf(data::PHO->PHONE), "P###-####P", {8, 40, 50, 10},
           {64, 39, 40, 12});
  labelled(d, "?PHO:DESCRIPTION", "&Description:", cellOf(data::PHO->DESCRIPTION), "s20",
           {8, 56, 50, 10}, {64, 55, 96, 12});
  d.controls.push_back(button("?OK", "OK", {30, 74, 45, 14}, true));
  d.controls.push_back(button("?CANCEL", "Cancel", {85, 74, 45, 14}));
  d.controls.push_back(display("?ACTIONMESSAGE", Cell{}, "s40", {8, 94, 154, 10}));

  c.file = &data::PHONES;
  c.files = {&data::PHONES};
  c.beforeOk = takeOwner;
  c.handlers = {{"?MCUSTNO", rt::EVENT_ACCEPTED, [](engines::UpdateForm& form) {
                   takeOwner(form);
                   form.window().display();
                 }}};
  return c;
}

}  // namespace

void UPDATEPHONES() { engines::RunForm(configuration()); }

QV_PROCEDURE(UPDATEPHONES);

}  // namespace qv::masters
