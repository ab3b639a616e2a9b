#include "platform/runtime/binding.h"
#include "platform/values/text.h"

namespace qv::rt {

expr::Value CellSource::read() const {
  if (!cell_.ptr) return expr::Value::ofText("");
  if (cell_.isText()) return expr::Value::ofText(cell_.text());
  return expr::Value::ofNumber(cell_.number());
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

void Bindings::unbind(std::string_view name) {
  auto it = names_.find(text::upperAscii(name));
  if (it != names_.end()) it->second->point(Cell{});
}

const expr::Source* Bindings::find(std::string_view name) const {
  auto it = names_.find(text::upperAscii(name));
  if (it == names_.end() || !it->second->cell().ptr) return nullptr;
  return it->second.get();
}

Bindings& bindings() {
  static Bindings table;
  return table;
}

}  // namespace qv::rt
