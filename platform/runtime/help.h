#pragma once

#include <string>

namespace qv::rt {

// The help the program names at start-up; the front-end opens it at a page.
enum class HelpPage { Contents, Index, HelpOnHelp };
void setHelpFile(std::string name);
const std::string& helpFile();

}  // namespace qv::rt
