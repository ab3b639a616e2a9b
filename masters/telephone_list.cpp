#include "masters/telephone_list.h"

#include "platform/runtime/events.h"
#include "shell/globals.h"

namespace qv::masters {

void addTelephoneList(engines::UpdateFormConfig& form, engines::BrowseConfig list,
                      const TelephoneOwner& owner) {
  list.selectAndClose = list.thumb = list.thumbDrag = false;
  form.list = std::move(list);
  const Cell number = owner.number;
  const Cell phoneOwner = owner.phoneOwner;
  const bool follow = owner.listFollowsNumber;

  // The list's first new selection reaches the form before the number field's first selected
  // event, and copies MCUSTNO into the number: MCUSTNO must hold this record's number by then,
  // not the number of whichever record a form edited last.
  auto toGlobal = [number](engines::UpdateForm&) { cellOf(MCUSTNO).copyFrom(number); };
  form.start = toGlobal;
  // Another window (the other owner's form, a form of the same kind) may have set MCUSTNO
  // meanwhile: coming back, the refresh of the list must find this record's number there.
  form.regained = toGlobal;

  form.handlers.push_back({owner.numberControl, rt::EVENT_SELECTED, toGlobal});
  form.handlers.push_back(
      {owner.numberControl, rt::EVENT_ACCEPTED, [number, follow](engines::UpdateForm& f) {
         cellOf(MCUSTNO).copyFrom(number);
         if (follow) f.RefreshWindow();
       }});
  form.handlers.push_back({form.list->list, 0, [number](engines::UpdateForm& f) {
                             number.copyFrom(cellOf(MCUSTNO));
                             f.window().display();
                           }});
  form.handlers.push_back(
      {form.list->insertButton, rt::EVENT_ACCEPTED,
       [number, phoneOwner](engines::UpdateForm&) { phoneOwner.copyFrom(number); }});
}

}  // namespace qv::masters
