#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Settings files in the INI form: "[section]" lines, then "key = value" lines; ";" and "#" start a
// comment line. Sections and keys are found without regard to case, as the desktop's own INI
// files are. Read through Boost.PropertyTree's INI parser.

namespace qv::rt {

class SettingsSection {
 public:
  // The value of a key, without the blanks around it; nothing when the key is absent.
  std::optional<std::string> find(std::string_view key) const;
  // The value, or `fallback` when the key is absent.
  std::string get(std::string_view key, std::string_view fallback) const;
  bool empty() const { return values_.empty(); }

 private:
  friend SettingsSection readSettings(const std::filesystem::path&, std::string_view, std::string*);
  std::vector<std::pair<std::string, std::string>> values_;
};

// One section of a settings file. A file that is missing, cannot be read or is not an INI file
// (a section or a key twice, a line that is neither, an unclosed section name) gives an empty
// section, with the reason and its line in *why when asked; a section the file does not have is
// empty too, without a reason.
SettingsSection readSettings(const std::filesystem::path& file, std::string_view section,
                             std::string* why = nullptr);

}  // namespace qv::rt
