#pragma once

#include <string>
#include <string_view>

#include "platform/values/cell.h"

// How controls move values between their variables and the text on screen: through the
// control's picture, or as plain text when it has none.

namespace qv::rt {

inline bool isBound(const Cell& c) { return c.ptr != nullptr; }
std::string formatValue(const std::string& picture, const Cell& c);
// False, with the reason in *why and the variable unchanged, when the picture refuses the text.
bool deformatValue(const std::string& picture, std::string_view text, const Cell& c,
                   std::string* why);
inline std::string valueText(const Cell& c) { return c.text(); }
inline bool setValueText(const Cell& c, std::string_view text, std::string* why) {
  return c.setText(text, why);
}
inline double valueNumber(const Cell& c) { return c.number().toReal(); }

}  // namespace qv::rt
