#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/values/cell.h"

namespace qv::rt {

// One column of a list format string such as "28L|~Cust-No~@s7@120L|~Name~@s30@": width in
// dialog units, alignment, right border, resizable, header and its alignment, picture.
struct ListColumn {
  int width = 0;
  char align = 'L';  // L, R, C or D (decimal)
  bool rightBorder = false;
  bool resizable = false;
  std::string header;
  char headerAlign = 0;  // 0 = as the column
  std::string picture;
  bool lastLine = false;  // a trailing "/" after the picture
};

// A value as its column shows it: formatted by the column's picture, without control
// characters and direction overrides (text::cleaned). A value put on file by another program may
// still hold them, and the list must not let one cell turn the next column around.
std::string formatCell(const ListColumn& column, const Cell& value);

struct ListFormat {
  std::vector<ListColumn> columns;
  // Parses a format string; on failure returns false and says where in *why.
  static bool parse(std::string_view text, ListFormat& out, std::string* why);
};

}  // namespace qv::rt
