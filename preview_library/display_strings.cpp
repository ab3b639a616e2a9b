/*
 * Fills the preview window's texts from a settings section and works out where the default
 * settings file lies. readDisplayStrings walks a table that pairs each key with a member of
 * DisplayStrings, so one loop serves all the texts. defaultSettingsFile gives the program's own
 * directory on Linux, and elsewhere the bare file name.
 */
#include "preview_library/display_strings.h"

#include <system_error>

#include "platform/runtime/settings_file.h"

namespace qv::zantrp {

DisplayStrings readDisplayStrings(const std::filesystem::path& file) {
  DisplayStrings d;
  rt::SettingsSection s = rt::readSettings(file, kDisplaySection);
  struct Key {
    const char* name;
    std::string DisplayStrings::*text;
  };
  static constexpr Key kKeys[] = {
      {"FullWidthTip", &DisplayStrings::fullWidthTip},
      {"FullHeightTip", &DisplayStrings::fullHeightTip},
      {"ZoomPctValTip", &DisplayStrings::zoomPctValTip},
      {"FirstPageTip", &DisplayStrings::firstPageTip},
      {"PrevPageTip", &DisplayStrings::prevPageTip},
      {"NextPageTip", &DisplayStrings::nextPageTip},
      {"LastPageTip", &DisplayStrings::lastPageTip},
      {"PageNoTip", &DisplayStrings::pageNoTip},
      {"PagesToPrintTip", &DisplayStrings::pagesToPrintTip},
      {"PrintThisPageTip", &DisplayStrings::printThisPageTip},
      {"PrintTip", &DisplayStrings::printTip},
      {"ExitTip", &DisplayStrings::exitTip},
      {"CopiesTip", &DisplayStrings::copiesTip},
      {"PagesToPrintErrorText", &DisplayStrings::pagesToPrintErrorText},
      {"PagesToPrintErrorHdg", &DisplayStrings::pagesToPrintErrorHdg},
      {"PagesToPrintValue", &DisplayStrings::pagesToPrintValue},
      {"Window Title", &DisplayStrings::windowTitle},
      {"PageOFprompt", &DisplayStrings::pageOfPrompt},
      {"PagesToPrintPrompt", &DisplayStrings::pagesToPrintPrompt},
      {"PageNoPrompt", &DisplayStrings::pageNoPrompt},
      {"ZoomPctPrompt", &DisplayStrings::zoomPctPrompt},
      {"CopiesPrompt", &DisplayStrings::copiesPrompt},
  };
  // The member still holds its default here and is passed as the fallback, so a key that is not
  // found leaves the text as it was.
  for (const Key& k : kKeys) d.*k.text = s.get(k.name, d.*k.text);
  return d;
}

std::filesystem::path defaultSettingsFile() {
#ifdef __linux__
  std::error_code ec;
  // The link names the running executable, so the result does not depend on the working directory.
  // If it cannot be read, the bare name is used, which is relative to that directory.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return kDefaultSettingsFile;
  return self.parent_path() / kDefaultSettingsFile;
#else
  return kDefaultSettingsFile;
#endif
}

}  // namespace qv::zantrp
