#include "platform/files/sqlite/fault_injection.h"

#include <sqlite3.h>

#include <fstream>
#include <vector>

#include "platform/files/sqlite/sqlite_storage.h"

namespace qv::files::sqlite {

Status damageKey(const std::filesystem::path& dataDirectory, const std::string& keyName,
                 KeyDamage damage) {
  std::filesystem::path file = dataDirectory / kDatabaseFileName;
  sqlite3* db = nullptr;
  auto fail = [&](const char* what) {
    Status s{kDriverError, what, db ? sqlite3_errmsg(db) : "cannot open the database"};
    sqlite3_close_v2(db);
    return s;
  };
  if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return fail("open");

  if (damage == KeyDamage::Missing) {
    std::string sql = "DROP INDEX \"";
    for (char c : keyName) sql += c == '"' ? std::string("\"\"") : std::string(1, c);
    sql += "\"";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return fail("drop");
    sqlite3_close_v2(db);
    return {};
  }

  // Bring every page into the main file so that the write below is what the next reader sees.
  if (sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail("checkpoint");
  sqlite3_stmt* s = nullptr;
  int64_t root = 0, pageSize = 0;
  if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE type='index' AND name=?1",
                         -1, &s, nullptr) != SQLITE_OK)
    return fail("schema");
  sqlite3_bind_text(s, 1, keyName.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(s) == SQLITE_ROW) root = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr) != SQLITE_OK)
    return fail("page size");
  if (sqlite3_step(s) == SQLITE_ROW) pageSize = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  sqlite3_close_v2(db);
  db = nullptr;
  if (root <= 0 || pageSize <= 0) return Status{kDriverError, "damage", "no such key " + keyName};

  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  if (!f) return Status{kDriverError, "damage", "cannot write " + file.string()};
  std::vector<char> zeros(size_t(pageSize), 0);
  f.seekp(std::streamoff((root - 1) * pageSize));
  f.write(zeros.data(), std::streamsize(zeros.size()));
  if (!f) return Status{kDriverError, "damage", "cannot write " + file.string()};
  return {};
}

}  // namespace qv::files::sqlite
