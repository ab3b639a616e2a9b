#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// The numbered standard messages: file errors, refusals of the referential rules and
// confirmations, in the program's own words. Shows the message for the calling thread and
// returns the pressed button (1 OK, 2 Yes, 4 No, 16 Retry, 64 Cancel). After messages 1 to 5
// the program halts (message 2 only on No). Message 36 tells, after a key rebuild that had to
// salvage, how many records were saved (P2) and where the copy of the damaged data is (P3).
int32_t ShowStdMessage(int code, std::string_view p1 = {}, std::string_view p2 = {},
                       std::string_view p3 = {}, std::string_view p4 = {});

// What ShowStdMessage would show, without showing it.
struct StdMessage {
  std::string caption;
  std::string text;
  bool question = false;  // question icon; exclamation otherwise
  int buttons = 1;
  int defaultButton = 1;
  std::string haltText;  // the program ends with this text after the message ("" = returns)
};
StdMessage BuildStdMessage(int code, std::string_view p1 = {}, std::string_view p2 = {},
                           std::string_view p3 = {}, std::string_view p4 = {});

// The error text of the last file operation, at most 150 characters: for a storage-engine error
// (90) its own code and message, otherwise the driver's text and the code in parentheses,
// followed by the cause in words when the driver gave one.
std::string LastErrorText();

}  // namespace qv
