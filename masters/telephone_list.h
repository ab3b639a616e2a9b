#pragma once

// The telephone list of a customer or supplier form and what the owner form does around it.
// The owner's number travels to the telephone form through MCUSTNO: the number field puts it
// there whenever it is selected or accepted, and every event of the list puts it back into the
// number field, so that the number the form writes is the one the telephone numbers were added
// under.

#include <string>

#include "engines/browse_list.h"
#include "engines/update_form.h"
#include "platform/values/cell.h"

namespace qv::masters {

struct TelephoneOwner {
  Cell number;                // the owner's number field: CUS:CUSTNUMBER
  std::string numberControl;  // its entry: "?CUS:CUSTNUMBER"
  Cell phoneOwner;            // the telephone record's owner number: PHO:CUSTNUMBER
  // A number accepted refreshes the list at once, so that the list's range (which a new
  // telephone number is handed over with) is the number just typed.
  bool listFollowsNumber = false;
};

// Embeds `list` (a ranged list of the owner's telephone numbers, its buttons ?INSERT, ?CHANGE and
// ?DELETE on the form's window) in the form and adds the owner's handlers.
void addTelephoneList(engines::UpdateFormConfig& form, engines::BrowseConfig list,
                      const TelephoneOwner& owner);

}  // namespace qv::masters
