#include "shell/data_directory.h"

#include <system_error>

namespace qv {

namespace {
std::filesystem::path& stored() {
  static std::filesystem::path dir = [] {
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path(".") : cwd;
  }();
  return dir;
}
}  // namespace

const std::filesystem::path& dataDirectory() { return stored(); }

void setDataDirectory(std::filesystem::path dir) { stored() = std::move(dir); }

}  // namespace qv
