#pragma once

// The embedded storage engine: all data files of a data directory in one SQLite database.
//
// Layout, readable with any SQLite tool: one table per data file, named by its label, with the
// columns "_id" (record id, never reused), "_version" (a fresh random number on every write,
// which is how a watched change notices another station's write) and one typed column per field:
// TEXT(n) trimmed and COLLATE NOCASE, INTEGER for longs, DAY_INT for dates (day numbers),
// SCALED_INT(d,p) for decimals (the value times 10^p), REAL for reals. One index per key, named
// as the program names the key ("CUS:KEYCUSTNUMBER"); SQLite appends the record id to every
// index, so records with equal key values keep the order in which they were added.
//
// The database carries this program's mark (its application id): a database of another program
// is never taken for data files. Beside it live a lock file per data file
// ("quorvane-LABEL.lock"), a mark per data file in which damage was met ("quorvane-LABEL.damaged",
// removed by the key rebuild), and the copies of damaged databases that a salvage kept
// ("quorvane-damaged-DATE-TIME.db").

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/files/storage.h"

namespace qv::files::sqlite {

inline constexpr const char* kDatabaseFileName = "quorvane.db";
// The size the log (quorvane.db-wal) is cut back to after a checkpoint, however large the
// transaction that made it grow.
inline constexpr int64_t kLogLimitBytes = 4 * 1024 * 1024;

struct Options {
  // How long an ordinary write waits for another station's transaction before it fails.
  int busyTimeoutMs = 5000;
};

// Opens the database of a data directory, creating the directory's database when missing. A
// database file that is not a database, is empty (0 bytes) or belongs to another program opens;
// every file opened or created from it then fails with kBadLayout and the cause in words.
Status openStorage(const std::filesystem::path& dataDirectory, std::unique_ptr<Storage>& out,
                   const Options& options = {});

}  // namespace qv::files::sqlite
