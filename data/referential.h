#pragma once

#include <string>

#include "platform/files/data_file.h"

// Referential integrity between the data files: a record still referred to cannot be deleted, a
// customer's phone numbers go with the customer, and a changed key value is carried over to the
// records that refer to it, or refused. Each change or delete runs as one transaction over the
// parent file and the files that refer to it. The rules belong to the file: these take one of the
// twelve data files of the dictionary.

namespace qv::data {

// Remembers the file's key value as the form found it (nothing for files no other file refers to).
void SaveLinkKeys(files::DataFile& file);
// Writes the record buffer over the record it was read from, under the file's rules on change.
// 0 when stored; 1 when not, after telling the user why.
int LinkedUpdate(files::DataFile& file);
// Deletes the record in the record buffer under the file's rules on delete. 0 when deleted; 1
// when not, after telling the user why.
int LinkedDelete(files::DataFile& file);

// A record that a form's automatic numbering added at once, so that records referring to it can
// be filed under its number while the form is open (the lines of a new invoice). Neither shows a
// message: the form says what went wrong. Both run as one transaction, rolled back on failure.
//
// The form completes: the record buffer goes over the stored record at `position`, and when its
// key value is not the one the record was added under, the records filed under that value go
// with it. kOk; kDuplicateKey when the new value is taken; another status when it failed.
[[nodiscard]] int ReplaceReserved(files::DataFile& file, const std::string& position);
// The form ends without completing: the record at `position` goes, and with it every record
// filed under its key value meanwhile, so that the next record given the same number never
// inherits them. The record buffers are left as they were. kOk, or the status of the failure.
[[nodiscard]] int DiscardReserved(files::DataFile& file, const std::string& position);

}  // namespace qv::data
