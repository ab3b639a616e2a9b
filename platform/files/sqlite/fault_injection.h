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
};

Status damageKey(const std::filesystem::path& dataDirectory, const std::string& keyName,
                 KeyDamage damage);

}  // namespace qv::files::sqlite
