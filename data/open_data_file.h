#pragma once

#include "platform/files/data_file.h"

namespace qv {

// Opens a data file for a procedure: shared with other stations, created when it does not exist
// yet, its keys rebuilt when the user agrees. Returns only when the file is open; a file that
// cannot be used is reported and the program ends.
void OpenDataFile(files::DataFile& file);

}  // namespace qv
