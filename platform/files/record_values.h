#pragma once

// Moving values between a record buffer (reached through cells) and the stored columns.

#include "platform/files/storage.h"
#include "platform/values/cell.h"

namespace qv::files {

// How a field of this kind is stored.
ColumnType columnTypeOf(qv::Kind kind);

// The stored form of the cell's value (text trimmed, decimals scaled).
Datum toDatum(const qv::Cell& cell);
// The same into a datum kept by the caller, reusing its text's storage.
void toDatum(const qv::Cell& cell, Datum& into);

// Puts a stored value into the cell. False when the stored value does not fit the field (a
// decimal wider than its digits, written by some other program); the field is then cleared.
bool fromDatum(const qv::Cell& cell, const Datum& value);

// The value of `cell` as the column `to` stores it, for comparing a field of one file with a key
// of another (a join's link, a range's parent field).
Datum toDatumFor(const qv::Cell& cell, const ColumnDef& to);

}  // namespace qv::files
