#pragma once

// Outside tools a test runs on what the program wrote (pdftoppm, pdftotext, sqlite3): a command
// line through the shell, and a path quoted for it.

#include <cstdio>
#include <filesystem>
#include <string>

namespace qv::testing {

// What the command writes on its standard output ("" when it cannot be started).
inline std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// A path as one word of a shell command (paths made by the tests hold no quote).
inline std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

}  // namespace qv::testing
