/*
 * Holds one process-wide help file name, empty until set; the getter returns a reference to it.
 */
#include "platform/runtime/help.h"

namespace qv::rt {

namespace {
std::string& helpName() {
  static std::string name;
  return name;
}
}  // namespace

void setHelpFile(std::string name) { helpName() = std::move(name); }
const std::string& helpFile() { return helpName(); }

}  // namespace qv::rt
