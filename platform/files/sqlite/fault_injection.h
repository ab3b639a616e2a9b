#pragma once

// Reproduces damage to a data directory's keys the way a failing disk or an interrupted copy
// would leave it, so that the repair path (kKeysDamaged, then a key rebuild) can be exercised on
// a real database. No station may have the database open.

#include <filesystem>
#include <string>

#include "platform/files/error.h"

namespace qv::files::sqlite {

enum class KeyDamage {
  Missing,      // the key is gone
  Overwritten,  // the key's first page is overwritten with zeros
  Middle,       // a page in the middle of the key is overwritten with zeros; its ends stay sound
};

Status damageKey(const std::filesystem::path& dataDirectory, const std::string& keyName,
                 KeyDamage damage);

// Overwrites with zeros a page in the middle of a data file's records (the file must hold more
// records than fit one page), as a bad sector would.
Status damageRecords(const std::filesystem::path& dataDirectory, const std::string& label);

// Runs SQL on the database directly, as an outside tool (or a damaged record header) would change
// it behind the program's back.
Status runSql(const std::filesystem::path& dataDirectory, const std::string& sql);

}  // namespace qv::files::sqlite
