#include "platform/runtime/settings_file.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <fstream>

#include "platform/values/text.h"

namespace qv::rt {

std::optional<std::string> SettingsSection::find(std::string_view key) const {
  for (const auto& [k, v] : values_) {
    if (text::sameName(k, key)) return v;
  }
  return std::nullopt;
}

std::string SettingsSection::get(std::string_view key, std::string_view fallback) const {
  std::optional<std::string> v = find(key);
  return v ? *v : std::string(fallback);
}

SettingsSection readSettings(const std::filesystem::path& file, std::string_view section,
                             std::string* why) {
  SettingsSection out;
  std::ifstream in(file);
  if (!in) {
    if (why) *why = file.string() + " cannot be read";
    return out;
  }
  namespace pt = boost::property_tree;
  pt::ptree tree;
  try {
    pt::ini_parser::read_ini(in, tree);
  } catch (const pt::ini_parser_error& e) {
    if (why) *why = file.string() + ": " + e.message() + " (line " + std::to_string(e.line()) + ")";
    return out;
  }
  // Children are looked at one by one rather than through paths: a section's name may hold the
  // path separator ("DISPLAY STRINGS 1.5"), and names match without regard to case.
  for (const auto& [name, sub] : tree) {
    if (!text::sameName(name, section)) continue;
    for (const auto& [key, value] : sub) {
      if (!out.find(key)) out.values_.emplace_back(key, value.data());
    }
  }
  return out;
}

}  // namespace qv::rt
