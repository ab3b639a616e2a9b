#pragma once

#include <filesystem>
#include <string>

// The preview window's display texts, from a settings file's section "DISPLAY STRINGS 1.5"; every
// key missing there (or the whole file) keeps its default.

namespace qv::zantrp {

constexpr const char* kDefaultSettingsFile = "ZANTRPTS.INI";
constexpr const char* kDisplaySection = "DISPLAY STRINGS 1.5";

struct DisplayStrings {
  std::string fullWidthTip = "Full WIDTH View";
  std::string fullHeightTip = "Full HEIGHT View";
  std::string zoomPctValTip = "Current Diplay %";
  std::string firstPageTip = "First Page";
  std::string prevPageTip = "Previous Page";
  std::string nextPageTip = "Next Page";
  std::string lastPageTip = "Last Page";
  std::string pageNoTip = "Page Number shown";
  std::string pagesToPrintTip = "Pages to Print: ALL or Ranges (ie. 1-2,5,7,12-15)";
  std::string printThisPageTip = "Print THIS Page";
  std::string printTip = "Printing Options...";
  std::string exitTip = "Exit without printing";
  std::string copiesTip = "Number of Copies to Print";
  std::string pagesToPrintErrorText = "is invalid!";
  std::string pagesToPrintErrorHdg = "Error";
  std::string pagesToPrintValue = "All";
  std::string windowTitle = "Report Preview";
  std::string pageOfPrompt = "of";
  std::string pagesToPrintPrompt = "Pages to Print";
  std::string pageNoPrompt = "Page";
  std::string zoomPctPrompt = "Zoom Pct";
  std::string copiesPrompt = "Copies";
};

// Reads the texts from `file`; a file that is missing or cannot be read leaves every default.
DisplayStrings readDisplayStrings(const std::filesystem::path& file);

// Where ZANTRPTS.INI is looked for: beside the program, as the library's own settings file.
std::filesystem::path defaultSettingsFile();

}  // namespace qv::zantrp
