#pragma once

// File use counters: every running procedure counts itself in each file it uses; the first user
// opens the file and the last one to leave closes it, so a procedure keeps its files open however
// many others come and go, and one started twice counts twice.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "data/dictionary.h"

namespace qv::data {

// One counter per data file, in declaration order (CUSTOMER first, RECEIVE last). All start at 0.
extern std::array<int32_t, kDataFileCount> FileUseCount;

// The counter of one of the twelve files.
int32_t& useCountOf(const files::DataFile& file);

// What the first user does to open a file. Returns 0 (or 52, already open) when the file can be
// used. The default opens it shared with other stations and creates it when it does not exist;
// the standard open routine, with its messages and key rebuild, takes its place at start-up.
using FileOpener = std::function<int(files::DataFile&)>;
void setFileOpener(FileOpener opener);
int openOrCreate(files::DataFile& file);

// Called after a file was opened for its first user: the program makes the names of its fields
// known to filter expressions here.
using FileOpened = std::function<void(files::DataFile&)>;
void setFileOpenedHook(FileOpened hook);

// Counts the caller in: opens the file when it is the first user. Returns the opener's code; on
// a failure the counter is left as it was.
int useFile(files::DataFile& file);
// Counts the caller out: closes the file after its last user.
void releaseFile(files::DataFile& file);

// The same for a procedure's list of files, in the order given; useFiles stops at the first file
// that cannot be opened, after releasing the ones it counted.
int useFiles(std::initializer_list<files::DataFile*> files);
void releaseFiles(std::initializer_list<files::DataFile*> files);

// Every counter back to 0 (start-up); files that are open stay open.
void resetFileUseCounts();

}  // namespace qv::data
