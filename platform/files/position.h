#pragma once

// Positions: the text by which a record (or a row of a view) is found again. A position holds,
// per file of the row, the order it was read in, the record id and the record's key values in
// that order, so that a cursor reset to it continues from the same place in the order even when
// the record itself has gone meanwhile.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/storage.h"

namespace qv::files {

struct RecordPosition {
  bool blank = false;  // a joined file without a matching record
  int order = kFileOrder;
  int64_t id = 0;
  std::vector<Datum> key;
};

// At most 512 characters for the key lengths of the data dictionary.
std::string encodePosition(std::span<const RecordPosition> records);
// One record of that text, appended to out: lets a reader that keeps its text build it again in
// the same storage.
void appendPosition(const RecordPosition& p, std::string& out);
std::optional<std::vector<RecordPosition>> decodePosition(std::string_view text);
// The same into out, reusing the storage of the records (and key values) it holds: false, with
// out holding anything, for a text that is no position.
bool decodePositionInto(std::string_view text, std::vector<RecordPosition>& out);

}  // namespace qv::files
