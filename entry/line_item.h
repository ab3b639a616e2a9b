#pragma once

// The item of an invoice line, as both line forms (sales and purchases) look it up.

#include <string>
#include <utility>

#include "data/dictionary.h"
#include "engines/update_form.h"
#include "platform/values/cell.h"
#include "platform/values/text.h"

namespace qv::entry {

// The line's item into the item buffer; a number that names no item leaves the buffer blank, so
// that the item's description, unit and figures show nothing.
inline void readItem(const Text<15>& number) {
  data::INV->NUM = number;
  if (data::QVINV.get(data::QVINV.key("INV:INVNDX")) != files::kOk) data::QVINV.clear();
}

// The item is looked up as the user leaves its field, with the item browse when the number names
// none; OK's validate-all pass offers no browse and refuses an item that is not on file
// (message 11 naming `fieldName` and QVINV). `after` fills the line from the item.
inline engines::FormLookup itemLookup(std::string control, Cell field, std::string fieldName,
                                      engines::FormHook after) {
  engines::FormLookup item;
  item.when = engines::FormLookup::When::OnAccepted;
  item.control = std::move(control);
  item.field = field;
  item.file = &data::QVINV;
  item.key = "INV:INVNDX";
  item.keyField = "INV:NUM";
  item.browse = "VIEWINVENTORY";
  item.fieldName = std::move(fieldName);
  item.fileDescription = "QVINV";
  item.pickInPass = false;
  item.after = std::move(after);
  return item;
}

}  // namespace qv::entry
