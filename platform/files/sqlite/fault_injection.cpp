/*
 * Damages a SQLite database on purpose, by SQL or by overwriting pages in its file. For page
 * damage, rootOf first asks SQLite where a table or index starts and closes its connection; the
 * file is then opened directly, and either the root page or the child under its middle entry is
 * filled with zeros. Each step runs only if the one before succeeded, and the first failure is the
 * status returned.
 */
#include "platform/files/sqlite/fault_injection.h"

#include <sqlite3.h>

#include <fstream>
#include <vector>

#include "platform/files/sqlite/sqlite_storage.h"

namespace qv::files::sqlite {

namespace {

std::filesystem::path databaseOf(const std::filesystem::path& dir) {
  return dir / kDatabaseFileName;
}

Status failure(sqlite3* db, const char* what) {
  return Status{kDriverError, what, db ? sqlite3_errmsg(db) : "cannot open the database"};
}

// The root page of a table or key and the page size, with every page in the main file so that
// what is written to it next is what the next reader sees.
Status rootOf(const std::filesystem::path& dir, const char* type, const std::string& name,
              int64_t& root, int64_t& pageSize) {
  sqlite3* db = nullptr;
  // The message is taken before the close because it is read from the connection. The close is
  // needed even after a failed open, which can still leave a handle to release.
  auto fail = [&](const char* what) {
    Status s = failure(db, what);
    sqlite3_close_v2(db);
    return s;
  };
  if (sqlite3_open_v2(databaseOf(dir).string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK)
    return fail("open");
  if (sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr) != SQLITE_OK)
    return fail("checkpoint");
  sqlite3_stmt* s = nullptr;
  // Zero marks "not found": a name absent from the schema yields no row, root stays 0, and the
  // check after the close reports it.
  root = pageSize = 0;
  if (sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE type=?1 AND name=?2", -1, &s,
                         nullptr) != SQLITE_OK)
    return fail("schema");
  sqlite3_bind_text(s, 1, type, -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(s) == SQLITE_ROW) root = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr) != SQLITE_OK)
    return fail("page size");
  if (sqlite3_step(s) == SQLITE_ROW) pageSize = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  sqlite3_close_v2(db);
  if (root <= 0 || pageSize <= 0) return Status{kDriverError, "damage", "no such " + name};
  return {};
}

Status zeroPage(const std::filesystem::path& dir, int64_t page, int64_t pageSize) {
  // Opening with in as well as out keeps the existing content; out alone would empty the database
  // file.
  std::fstream f(databaseOf(dir), std::ios::in | std::ios::out | std::ios::binary);
  if (!f) return Status{kDriverError, "damage", "cannot write " + databaseOf(dir).string()};
  std::vector<char> zeros(size_t(pageSize), 0);
  // Pages are numbered from 1, so page 3 of a database with 4096-byte pages starts at byte 8192.
  f.seekp(std::streamoff((page - 1) * pageSize));
  f.write(zeros.data(), std::streamsize(zeros.size()));
  if (!f) return Status{kDriverError, "damage", "cannot write " + databaseOf(dir).string()};
  return {};
}

// The child page under the middle entry of a b-tree's interior root page (the file format's
// page header: type 2 or 5 for interior pages, the cell count at 3, the cell pointers at 12, each
// cell beginning with its child's page number).
Status middleChild(const std::filesystem::path& dir, int64_t root, int64_t pageSize,
                   int64_t& child) {
  std::ifstream f(databaseOf(dir), std::ios::binary);
  std::vector<unsigned char> page(static_cast<size_t>(pageSize));
  f.seekg(std::streamoff((root - 1) * pageSize));
  f.read(reinterpret_cast<char*>(page.data()), std::streamsize(page.size()));
  if (!f) return Status{kDriverError, "damage", "cannot read the root page"};
  // Page 1 starts with the 100-byte database header, so its b-tree header comes after that.
  const size_t h = root == 1 ? 100 : 0;
  if (page[h] != 2 && page[h] != 5)
    return Status{kDriverError, "damage", "the tree has a single page; add more records"};
  auto u16 = [&](size_t at) { return size_t(page[at]) << 8 | page[at + 1]; };
  size_t cells = u16(h + 3);
  // Cell pointers are two bytes each and count from the start of the page, so h is added to find
  // the pointer but not to its value. With 7 cells the middle is number 3, whose pointer lies at h
  // + 18.
  size_t cell = u16(h + 12 + 2 * (cells / 2));
  // Page numbers are stored high byte first: the bytes 0, 0, 1, 4 give page 260.
  child = int64_t(page[cell]) << 24 | int64_t(page[cell + 1]) << 16 | int64_t(page[cell + 2]) << 8 |
          int64_t(page[cell + 3]);
  return {};
}

// The root stays intact, so the tree can still be entered and fails only on reaching the zeroed
// child. In a tree of more than two levels that child is itself an interior page, and everything
// below it is cut off.
Status damageMiddle(const std::filesystem::path& dir, const char* type, const std::string& name) {
  int64_t root = 0, pageSize = 0, child = 0;
  Status s = rootOf(dir, type, name, root, pageSize);
  if (s.ok()) s = middleChild(dir, root, pageSize, child);
  if (s.ok()) s = zeroPage(dir, child, pageSize);
  return s;
}

}  // namespace

Status damageRecords(const std::filesystem::path& dataDirectory, const std::string& label) {
  return damageMiddle(dataDirectory, "table", label);
}

Status runSql(const std::filesystem::path& dataDirectory, const std::string& sql) {
  sqlite3* db = nullptr;
  Status s;
  // The SQL runs only if the open succeeded; either failure is described from the handle before it
  // is closed.
  if (sqlite3_open_v2(databaseOf(dataDirectory).string().c_str(), &db, SQLITE_OPEN_READWRITE,
                      nullptr) != SQLITE_OK ||
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    s = failure(db, "sql");
  sqlite3_close_v2(db);
  return s;
}

Status damageKey(const std::filesystem::path& dataDirectory, const std::string& keyName,
                 KeyDamage damage) {
  switch (damage) {
    case KeyDamage::Missing: {
      std::string sql = "DROP INDEX \"";
      // A double quote inside a quoted SQL name is written twice, so a"b is dropped as "a""b".
      for (char c : keyName) sql += c == '"' ? std::string("\"\"") : std::string(1, c);
      return runSql(dataDirectory, sql + "\"");
    }
    case KeyDamage::Middle:
      return damageMiddle(dataDirectory, "index", keyName);
    case KeyDamage::Overwritten:
      break;
  }
  // Only Overwritten gets here. It zeroes the root itself, so it also works on a key small enough
  // to fit in one page, which Middle refuses.
  int64_t root = 0, pageSize = 0;
  Status s = rootOf(dataDirectory, "index", keyName, root, pageSize);
  if (s.ok()) s = zeroPage(dataDirectory, root, pageSize);
  return s;
}

}  // namespace qv::files::sqlite
