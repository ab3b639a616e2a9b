/*
 * Keeps one CellSource per upper-cased name and repoints it in place, so pointers handed out by
 * find survive later bind and unbind calls.
 */
#include "platform/runtime/binding.h"
#include "platform/values/text.h"

namespace qv::rt {

expr::Value CellSource::read() const {
  // Fetched once, so the null check and the read use the same cell even when a lookup supplies it.
  Cell c = cell();
  if (!c.ptr) return expr::Value::ofText("");
  if (c.isText()) return expr::Value::ofText(c.text());
  return expr::Value::ofNumber(c.number());
}

void Bindings::bind(std::string_view name, Cell c) {
  auto key = text::upperAscii(name);
  auto it = names_.find(key);
  if (it != names_.end()) {
    it->second->point(c);
  } else {
    names_.emplace(std::move(key), std::make_unique<CellSource>(c));
  }
}

void Bindings::bind(std::string_view name, CellLookup lookup) {
  auto key = text::upperAscii(name);
  auto it = names_.find(key);
  if (it == names_.end()) it = names_.emplace(std::move(key), std::make_unique<CellSource>(Cell{})).first;
  it->second->point(std::move(lookup));
}

void Bindings::unbind(std::string_view name) {
  auto it = names_.find(text::upperAscii(name));
  // The entry stays, with a null cell, so expressions holding it remain valid while find returns
  // null.
  if (it != names_.end()) it->second->point(Cell{});
}

const expr::Source* Bindings::find(std::string_view name) const {
  auto it = names_.find(text::upperAscii(name));
  // A lookup counts as bound without being run; its cell may still prove null in read.
  if (it == names_.end() || !it->second->bound()) return nullptr;
  return it->second.get();
}

Bindings& bindings() {
  static Bindings table;
  return table;
}

}  // namespace qv::rt
