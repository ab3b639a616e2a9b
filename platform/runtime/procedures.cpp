#include "platform/runtime/procedures.h"

#include <cctype>
#include <map>

namespace qv::rt {

namespace {
std::map<std::string, ProcedureFn, std::less<>>& table() {
  static std::map<std::string, ProcedureFn, std::less<>> t;
  return t;
}
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

void registerProcedure(std::string_view name, ProcedureFn fn) { table()[upper(name)] = fn; }

ProcedureFn findProcedure(std::string_view name) {
  auto it = table().find(upper(name));
  return it == table().end() ? nullptr : it->second;
}

std::vector<std::string> procedureNames() {
  std::vector<std::string> out;
  for (const auto& [name, fn] : table()) out.push_back(name);
  return out;
}

}  // namespace qv::rt
