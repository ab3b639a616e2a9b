/*
 * Turns a list format string into column records and renders cells through a column's picture. The
 * parser makes one left-to-right pass with a single index; a column's parts must come in a fixed
 * order, and only the width and the picture are mandatory. Columns read before an error stay in
 * the output, so go by the return value.
 */
#include "platform/runtime/list_format.h"

#include <cctype>

#include "platform/runtime/value_io.h"
#include "platform/values/text.h"

namespace qv::rt {

std::string formatCell(const ListColumn& column, const Cell& value) {
  return text::cleaned(formatValue(column.picture, value));
}

bool ListFormat::parse(std::string_view text, ListFormat& out, std::string* why) {
  out.columns.clear();
  size_t i = 0;
  // Captures i by reference, so the message gives the 1-based position where parsing stopped.
  auto fail = [&](const std::string& what) {
    if (why) *why = what + " at column " + std::to_string(i + 1) + " of the list format";
    return false;
  };
  while (i < text.size()) {
    ListColumn col;
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return fail("expected a column width");
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      col.width = col.width * 10 + (text[i] - '0');
      // Checked after each digit, so the product above stays at most 1000009 and int cannot
      // overflow.
      if (col.width > 100000) return fail("column width too large");
      ++i;
    }
    if (i < text.size() && std::string_view("LRCD").find(text[i]) != std::string_view::npos) {
      col.align = text[i++];
    }
    for (; i < text.size(); ++i) {
      char c = text[i];
      if (c == '|') {
        col.rightBorder = true;
      } else if (c == 'M') {
        col.resizable = true;
      } else if (c == '_' || c == 'F' || c == 'Y') {
        // underline, fixed, colour: drawing hints this front-end does not need
      } else {
        break;
      }
    }
    if (i < text.size() && text[i] == '~') {
      size_t end = text.find('~', i + 1);
      if (end == std::string_view::npos) return fail("unclosed header");
      // For "~Name~" with i at 0, end is 5 and the length is 5 - 0 - 1 = 4.
      col.header = std::string(text.substr(i + 1, end - i - 1));
      i = end + 1;
      if (i < text.size() && std::string_view("LRC").find(text[i]) != std::string_view::npos) {
        col.headerAlign = text[i++];
      }
    }
    if (i >= text.size() || text[i] != '@') return fail("expected '@' before the picture");
    size_t end = text.find('@', i + 1);
    if (end == std::string_view::npos) return fail("unclosed picture");
    col.picture = std::string(text.substr(i + 1, end - i - 1));
    if (col.picture.empty()) return fail("empty picture");
    i = end + 1;
    if (i < text.size() && text[i] == '/') {
      col.lastLine = true;
      ++i;
    }
    out.columns.push_back(std::move(col));
  }
  // Reached with no columns only when the text is empty.
  if (out.columns.empty()) return fail("no columns");
  return true;
}

}  // namespace qv::rt
