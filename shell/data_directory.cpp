/*
 * Holds one process-wide location string, which starts as the current directory, or "." if that
 * cannot be read, until setDataLocation replaces it.
 */
#include "shell/data_directory.h"

#include <filesystem>
#include <system_error>

namespace qv {

namespace {
std::string& stored() {
  static std::string location = [] {
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? std::string(".") : cwd.string();
  }();
  return location;
}
}  // namespace

const std::string& dataLocation() { return stored(); }

void setDataLocation(std::string location) { stored() = std::move(location); }

}  // namespace qv
