#pragma once

#include <filesystem>

namespace qv {

// The data directory this station works in: the one named with --data, else the directory the
// program was started in. Set once at start-up, before the data files are attached.
const std::filesystem::path& dataDirectory();
void setDataDirectory(std::filesystem::path dir);

}  // namespace qv
