#pragma once

// Transactions over a list of files. The station waits at most waitSeconds for other stations'
// transactions; meanwhile, until commit or rollback, no other station writes the files (the
// embedded engine keeps them out of the whole database, which includes the list). A rolled-back
// transaction, or one whose station dies before commit, leaves every file as it was.

#include <initializer_list>
#include <span>

#include "platform/files/data_file.h"

namespace qv::files {

// 32 when the files could not be locked within the wait, 37 when a file of the list is not open,
// 56 when a transaction is active already. All files must share one storage.
int beginTransaction(std::span<DataFile* const> files, int waitSeconds);
int beginTransaction(std::initializer_list<DataFile*> files, int waitSeconds);
int commitTransaction();
int rollbackTransaction();
bool inTransaction();

}  // namespace qv::files
