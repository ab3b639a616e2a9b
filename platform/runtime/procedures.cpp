/*
 * Maps upper-cased names to procedures, so lookup ignores ASCII case and names list in sorted
 * order.
 */
#include "platform/runtime/procedures.h"
#include "platform/values/text.h"

#include <map>

namespace qv::rt {

namespace {
std::map<std::string, ProcedureFn, std::less<>>& table() {
  // Built on first use, so static registrations in other files can run in whatever order.
  static std::map<std::string, ProcedureFn, std::less<>> t;
  return t;
}
}  // namespace

void registerProcedure(std::string_view name, ProcedureFn fn) {
  // A repeated name replaces the earlier entry.
  table()[text::upperAscii(name)] = fn;
}

ProcedureFn findProcedure(std::string_view name) {
  auto it = table().find(text::upperAscii(name));
  return it == table().end() ? nullptr : it->second;
}

std::vector<std::string> procedureNames() {
  std::vector<std::string> out;
  for (const auto& [name, fn] : table()) out.push_back(name);
  return out;
}

}  // namespace qv::rt
