#pragma once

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

}  // namespace qv::data
