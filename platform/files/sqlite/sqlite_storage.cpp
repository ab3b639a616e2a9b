#include "platform/files/sqlite/sqlite_storage.h"

#include <sqlite3.h>

#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files/sqlite/file_lock.h"

namespace qv::files::sqlite {
namespace {

// Keys of small files are checked in full on open (entries of every index counted against the
// records); above this many record ids only both ends of every key are probed, which costs a few
// page reads whatever the size of the file. Damage in the middle of a big key still shows, as
// kKeysDamaged, on the first read that reaches it.
constexpr int64_t kFullKeyCheckLimit = 100000;

std::string quote(std::string_view identifier) {
  std::string q = "\"";
  for (char c : identifier) {
    if (c == '"') q += '"';
    q += c;
  }
  q += '"';
  return q;
}

std::string typeName(const ColumnDef& c) {
  switch (c.type) {
    case ColumnType::Text:
      return "TEXT(" + std::to_string(c.width) + ")";
    case ColumnType::Long:
      return "INTEGER";
    case ColumnType::Date:
      return "DAY_INT";
    case ColumnType::Decimal:
      return "SCALED_INT(" + std::to_string(c.width) + "," + std::to_string(c.places) + ")";
    case ColumnType::Real:
      return "REAL";
  }
  return "BLOB";
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sqlite3_strnicmp(a.data(), b.data(), int(a.size())) == 0;
}

Status driverError(sqlite3* db, int rc) {
  int ext = db ? sqlite3_extended_errcode(db) : rc;
  if ((ext & 0xff) != (rc & 0xff)) ext = rc;  // the handle's code belongs to another call
  const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return Status{kDriverError, "SQLite " + std::to_string(ext), msg ? msg : sqlite3_errstr(rc)};
}

// The driver code for an engine failure. A unique index refusing a value is the program's
// duplicate key; a file that is not a database is not a data file of this layout.
Status fromSqlite(sqlite3* db, int rc) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return {};
    case SQLITE_NOTADB:
      return Status{kBadLayout, "SQLite " + std::to_string(rc), sqlite3_errstr(rc)};
    case SQLITE_CONSTRAINT:
      if (db && sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_UNIQUE)
        return Status{kDuplicateKey, {}, {}};
      return driverError(db, rc);
    default:
      return driverError(db, rc);
  }
}

class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int prepare(sqlite3* db, const std::string& sql) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                              nullptr);
  }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Resets a statement (and clears its bindings) however the block that used it ends, so that no
// statement keeps a read transaction open between two calls of the driver.
class Use {
 public:
  explicit Use(sqlite3_stmt* s) : s_(s) {}
  ~Use() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

 private:
  sqlite3_stmt* s_;
};

void bindDatum(sqlite3_stmt* s, int index, const Datum& d) {
  if (const auto* i = std::get_if<int64_t>(&d)) {
    sqlite3_bind_int64(s, index, *i);
  } else if (const auto* r = std::get_if<double>(&d)) {
    sqlite3_bind_double(s, index, *r);
  } else {
    const std::string& t = std::get<std::string>(d);
    sqlite3_bind_text(s, index, t.data(), int(t.size()), SQLITE_STATIC);
  }
}

Datum columnDatum(sqlite3_stmt* s, int index, ColumnType type) {
  switch (type) {
    case ColumnType::Text: {
      const unsigned char* p = sqlite3_column_text(s, index);
      int n = sqlite3_column_bytes(s, index);
      return std::string(p ? reinterpret_cast<const char*>(p) : "", size_t(n));
    }
    case ColumnType::Real:
      return sqlite3_column_double(s, index);
    default:
      return sqlite3_column_int64(s, index);
  }
}

int64_t freshVersion() {
  int64_t v = 0;
  sqlite3_randomness(sizeof v, &v);
  v &= std::numeric_limits<int64_t>::max();
  return v == 0 ? 1 : v;
}

class SqliteStorage;

class SqliteTable final : public Table {
 public:
  SqliteTable(SqliteStorage& storage, const TableDef& def, Access access,
              std::unique_ptr<FileLock> lock);
  ~SqliteTable() override;

  const TableDef& def() const override { return def_; }
  Access access() const override { return access_; }

  Status insert(Row& row) override;
  Status update(Row& row, const int64_t* expectedVersion, const std::vector<int>* columns) override;
  Status remove(int64_t id, const int64_t* expectedVersion) override;
  Status fetch(int64_t id, std::span<const int> columns, Row& out) override;
  Status scan(const Scan& scan, std::vector<Row>& out) override;
  Status count(int64_t& records) override;
  Status empty() override;
  Status rebuildKeys() override;

 private:
  sqlite3* db() const;
  // A cached statement for the given text; nullptr with *status set when it does not prepare.
  sqlite3_stmt* statement(const std::string& cacheKey, const std::string& sql, Status* status);
  std::string selectList(std::span<const int> columns) const;
  std::string columnKey(std::span<const int> columns) const;
  void readRow(sqlite3_stmt* s, std::span<const int> columns, Row& out) const;
  Status failure(int rc) const;

  SqliteStorage& storage_;
  TableDef def_;
  std::string table_;  // quoted label
  Access access_;
  std::unique_ptr<FileLock> lock_;
  std::map<std::string, std::unique_ptr<Statement>> cache_;
  std::vector<int> allColumns_;
};

class SqliteStorage final : public Storage {
 public:
  SqliteStorage(std::filesystem::path dir, sqlite3* db, const Options& options, bool notADatabase)
      : dir_(std::move(dir)), db_(db), options_(options), notADatabase_(notADatabase) {}
  ~SqliteStorage() override { sqlite3_close_v2(db_); }

  Status open(const TableDef& def, Access access, std::unique_ptr<Table>& out) override;
  Status create(const TableDef& def) override;
  Status rebuildKeys(const TableDef& def) override;
  Status begin(int waitSeconds) override;
  Status commit() override;
  Status rollback() override;
  bool inTransaction() const override { return inTransaction_; }
  std::string location() const override { return (dir_ / kDatabaseFileName).string(); }

  sqlite3* db() const { return db_; }
  std::filesystem::path lockPath(const TableDef& def) const {
    return dir_ / ("quorvane-" + def.label + ".lock");
  }
  Status exec(const std::string& sql) {
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    return fromSqlite(db_, rc);
  }
  // Runs body inside a transaction of its own unless the station is in one already.
  template <typename Body>
  Status atomically(Body body) {
    if (!sqlite3_get_autocommit(db_)) return body();
    Status s = exec("BEGIN IMMEDIATE");
    if (!s.ok()) return s;
    s = body();
    if (s.ok()) s = exec("COMMIT");
    if (!s.ok()) exec("ROLLBACK");
    return s;
  }
  Status checkLayout(const TableDef& def);
  Status buildKeys(const TableDef& def);

 private:
  Status checkKeys(const TableDef& def);
  Status lockAlone(const TableDef& def, FileLock& lock);

  std::filesystem::path dir_;
  sqlite3* db_;
  Options options_;
  bool notADatabase_;
  bool inTransaction_ = false;
};

// ---- SqliteTable ----

SqliteTable::SqliteTable(SqliteStorage& storage, const TableDef& def, Access access,
                         std::unique_ptr<FileLock> lock)
    : storage_(storage),
      def_(def),
      table_(quote(def.label)),
      access_(access),
      lock_(std::move(lock)) {
  for (int i = 0; i < int(def_.columns.size()); ++i) allColumns_.push_back(i);
}

SqliteTable::~SqliteTable() = default;

sqlite3* SqliteTable::db() const { return storage_.db(); }

Status SqliteTable::failure(int rc) const { return fromSqlite(db(), rc); }

sqlite3_stmt* SqliteTable::statement(const std::string& cacheKey, const std::string& sql,
                                     Status* status) {
  auto it = cache_.find(cacheKey);
  if (it != cache_.end()) return it->second->get();
  auto st = std::make_unique<Statement>();
  int rc = st->prepare(db(), sql);
  if (rc != SQLITE_OK) {
    *status = failure(rc);
    // A key the query names by INDEXED BY that is gone is a damaged key, not an engine fault.
    if (status->code == kDriverError &&
        std::strstr(sqlite3_errmsg(db()), "no such index") != nullptr)
      *status = Status::of(kKeysDamaged);
    return nullptr;
  }
  sqlite3_stmt* raw = st->get();
  cache_.emplace(cacheKey, std::move(st));
  return raw;
}

std::string SqliteTable::selectList(std::span<const int> columns) const {
  std::string s = "\"_id\",\"_version\"";
  for (int c : columns) s += "," + quote(def_.columns[c].name);
  return s;
}

std::string SqliteTable::columnKey(std::span<const int> columns) const {
  std::string k;
  for (int c : columns) k += std::to_string(c) + ",";
  return k;
}

void SqliteTable::readRow(sqlite3_stmt* s, std::span<const int> columns, Row& out) const {
  out.id = sqlite3_column_int64(s, 0);
  out.version = sqlite3_column_int64(s, 1);
  out.values.clear();
  out.values.reserve(columns.size());
  for (size_t i = 0; i < columns.size(); ++i)
    out.values.push_back(columnDatum(s, int(i) + 2, def_.columns[columns[i]].type));
}

Status SqliteTable::insert(Row& row) {
  Status status;
  std::string sql = "INSERT INTO " + table_ + " (\"_version\"";
  std::string values = "?";
  for (const auto& c : def_.columns) {
    sql += "," + quote(c.name);
    values += ",?";
  }
  sql += ") VALUES (" + values + ")";
  sqlite3_stmt* s = statement("insert", sql, &status);
  if (!s) return status;
  Use use(s);
  int64_t version = freshVersion();
  sqlite3_bind_int64(s, 1, version);
  for (size_t i = 0; i < def_.columns.size(); ++i) bindDatum(s, int(i) + 2, row.values[i]);
  int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) return failure(rc);
  row.id = sqlite3_last_insert_rowid(db());
  row.version = version;
  return {};
}

Status SqliteTable::update(Row& row, const int64_t* expectedVersion,
                           const std::vector<int>* columns) {
  // Only the columns that changed are written, so that the engine leaves alone the keys whose
  // values stay the same.
  const std::vector<int>& cols = columns ? *columns : allColumns_;
  std::string cacheKey =
      std::string(expectedVersion ? "update-watched:" : "update:") + columnKey(cols);
  Status status;
  sqlite3_stmt* s = nullptr;
  auto it = cache_.find(cacheKey);
  if (it != cache_.end()) {
    s = it->second->get();
  } else {
    std::string sql = "UPDATE " + table_ + " SET \"_version\"=?";
    for (int c : cols) sql += "," + quote(def_.columns[size_t(c)].name) + "=?";
    sql += " WHERE \"_id\"=?";
    if (expectedVersion) sql += " AND \"_version\"=?";
    s = statement(cacheKey, sql, &status);
    if (!s) return status;
  }
  Use use(s);
  int64_t version = freshVersion();
  int p = 1;
  sqlite3_bind_int64(s, p++, version);
  for (int c : cols) bindDatum(s, p++, row.values[size_t(c)]);
  sqlite3_bind_int64(s, p++, row.id);
  if (expectedVersion) sqlite3_bind_int64(s, p++, *expectedVersion);
  int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) return failure(rc);
  if (sqlite3_changes(db()) == 0) return Status::of(expectedVersion ? kChangedByOther : kNoRecord);
  row.version = version;
  return {};
}

Status SqliteTable::remove(int64_t id, const int64_t* expectedVersion) {
  Status status;
  std::string sql = "DELETE FROM " + table_ + " WHERE \"_id\"=?";
  if (expectedVersion) sql += " AND \"_version\"=?";
  sqlite3_stmt* s = statement(expectedVersion ? "delete-watched" : "delete", sql, &status);
  if (!s) return status;
  Use use(s);
  sqlite3_bind_int64(s, 1, id);
  if (expectedVersion) sqlite3_bind_int64(s, 2, *expectedVersion);
  int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) return failure(rc);
  if (sqlite3_changes(db()) == 0) return Status::of(expectedVersion ? kChangedByOther : kNoRecord);
  return {};
}

Status SqliteTable::fetch(int64_t id, std::span<const int> columns, Row& out) {
  if (columns.empty()) columns = allColumns_;
  Status status;
  std::string sql = "SELECT " + selectList(columns) + " FROM " + table_ + " WHERE \"_id\"=?";
  sqlite3_stmt* s = statement("fetch:" + columnKey(columns), sql, &status);
  if (!s) return status;
  Use use(s);
  sqlite3_bind_int64(s, 1, id);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return Status::of(kNoRecord);
  if (rc != SQLITE_ROW) return failure(rc);
  readRow(s, columns, out);
  return {};
}

Status SqliteTable::scan(const Scan& sc, std::vector<Row>& out) {
  std::span<const int> columns =
      sc.columns.empty() ? std::span<const int>(allColumns_) : sc.columns;
  const bool fileOrder = sc.key == kFileOrder;
  const std::vector<int> none;
  const std::vector<int>& comps = fileOrder ? none : def_.keys[sc.key].components;
  const size_t prefix = std::min(sc.prefix.size(), comps.size());

  std::string cacheKey = "scan:" + std::to_string(sc.key) + ":" + columnKey(columns) + ":" +
                         std::to_string(prefix) + (sc.hasBound ? (sc.inclusive ? "I" : "X") : "-") +
                         (sc.descending ? "D" : "A");
  Status status;
  sqlite3_stmt* s = nullptr;
  auto it = cache_.find(cacheKey);
  if (it != cache_.end()) {
    s = it->second->get();
  } else {
    std::string sql = "SELECT " + selectList(columns) + " FROM " + table_;
    if (!fileOrder) sql += " INDEXED BY " + quote(def_.keys[sc.key].name);
    std::string where;
    for (size_t i = 0; i < prefix; ++i) {
      if (!where.empty()) where += " AND ";
      where += quote(def_.columns[comps[i]].name) + "=?";
    }
    if (sc.hasBound) {
      std::string lhs, rhs;
      int n = 0;
      for (size_t i = prefix; i < comps.size(); ++i, ++n) {
        lhs += quote(def_.columns[comps[i]].name) + ",";
        rhs += "?,";
      }
      lhs += "\"_id\"";
      rhs += "?";
      const char* op = sc.descending ? (sc.inclusive ? "<=" : "<") : (sc.inclusive ? ">=" : ">");
      if (!where.empty()) where += " AND ";
      where += n == 0 ? lhs + op + rhs : "(" + lhs + ")" + op + "(" + rhs + ")";
    }
    if (!where.empty()) sql += " WHERE " + where;
    sql += " ORDER BY ";
    const char* dir = sc.descending ? " DESC," : ",";
    for (size_t i = prefix; i < comps.size(); ++i) sql += quote(def_.columns[comps[i]].name) + dir;
    sql += std::string("\"_id\"") + (sc.descending ? " DESC" : "") + " LIMIT ?";
    s = statement(cacheKey, sql, &status);
    if (!s) return status;
  }
  Use use(s);
  int p = 1;
  for (size_t i = 0; i < prefix; ++i) bindDatum(s, p++, sc.prefix[i]);
  if (sc.hasBound) {
    for (size_t i = prefix; i < comps.size(); ++i) bindDatum(s, p++, sc.boundKey[i]);
    sqlite3_bind_int64(s, p++, sc.boundId);
  }
  sqlite3_bind_int(s, p++, sc.limit);
  for (;;) {
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      Status f = failure(rc);
      if ((rc & 0xff) == SQLITE_CORRUPT && !fileOrder) f.code = kKeysDamaged;
      return f;
    }
    out.emplace_back();
    readRow(s, columns, out.back());
  }
  return {};
}

Status SqliteTable::count(int64_t& records) {
  Status status;
  sqlite3_stmt* s = statement("count", "SELECT count(*) FROM " + table_, &status);
  if (!s) return status;
  Use use(s);
  int rc = sqlite3_step(s);
  if (rc != SQLITE_ROW) return failure(rc);
  records = sqlite3_column_int64(s, 0);
  return {};
}

Status SqliteTable::empty() {
  if (access_ != Access::Exclusive) return Status::of(kAccessDenied);
  return storage_.exec("DELETE FROM " + table_);
}

Status SqliteTable::rebuildKeys() {
  if (access_ != Access::Exclusive) return Status::of(kAccessDenied);
  cache_.clear();  // statements name the keys that are about to be dropped
  return storage_.buildKeys(def_);
}

// ---- SqliteStorage ----

Status SqliteStorage::lockAlone(const TableDef& def, FileLock& lock) {
  std::string error;
  if (lock.tryLock(lockPath(def), true, &error)) return {};
  if (!error.empty()) return Status{kDriverError, "lock", error};
  return Status::of(kAccessDenied);
}

Status SqliteStorage::open(const TableDef& def, Access access, std::unique_ptr<Table>& out) {
  if (notADatabase_) return Status::of(kBadLayout);
  auto lock = std::make_unique<FileLock>();
  std::string error;
  if (!lock->tryLock(lockPath(def), access == Access::Exclusive, &error)) {
    if (!error.empty()) return Status{kDriverError, "lock", error};
    return Status::of(kAccessDenied);
  }
  Status s = checkLayout(def);
  if (!s.ok()) return s;
  out = std::make_unique<SqliteTable>(*this, def, access, std::move(lock));
  return {};
}

Status SqliteStorage::create(const TableDef& def) {
  if (notADatabase_) return Status::of(kBadLayout);
  FileLock lock;
  Status s = lockAlone(def, lock);
  if (!s.ok()) return s;
  return atomically([&]() -> Status {
    Status st = exec("DROP TABLE IF EXISTS " + quote(def.label));
    if (!st.ok()) return st;
    std::string sql = "CREATE TABLE " + quote(def.label) +
                      " (\"_id\" INTEGER PRIMARY KEY AUTOINCREMENT,"
                      " \"_version\" INTEGER NOT NULL DEFAULT 0";
    for (const auto& c : def.columns) {
      sql += ", " + quote(c.name) + " " + typeName(c) + " NOT NULL DEFAULT ";
      sql += c.type == ColumnType::Text ? "'' COLLATE NOCASE" : "0";
    }
    sql += ")";
    st = exec(sql);
    if (!st.ok()) return st;
    return buildKeys(def);
  });
}

Status SqliteStorage::rebuildKeys(const TableDef& def) {
  if (notADatabase_) return Status::of(kBadLayout);
  FileLock lock;
  Status s = lockAlone(def, lock);
  if (!s.ok()) return s;
  return buildKeys(def);
}

Status SqliteStorage::buildKeys(const TableDef& def) {
  auto create = [&]() -> Status {
    for (const auto& k : def.keys) {
      std::string sql = std::string(k.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                        quote(k.name) + " ON " + quote(def.label) + " (";
      for (size_t i = 0; i < k.components.size(); ++i) {
        if (i) sql += ",";
        sql += quote(def.columns[k.components[i]].name);
      }
      sql += ")";
      Status st = exec(sql);
      if (!st.ok()) return st;
    }
    return Status{};
  };
  bool damagedPages = false;
  Status s = atomically([&]() -> Status {
    for (const auto& k : def.keys) {
      Status st = exec("DROP INDEX IF EXISTS " + quote(k.name));
      damagedPages = (sqlite3_extended_errcode(db_) & 0xff) == SQLITE_CORRUPT;
      if (!st.ok()) return st;
    }
    return create();
  });
  if (!damagedPages || inTransaction_) return s;

  // A key whose pages are damaged cannot be dropped: the engine would have to walk them to free
  // them. Its entry is taken out of the schema instead, the keys are built afresh, and the
  // database is then rewritten so that the damaged pages are no longer part of it.
  s = atomically([&]() -> Status {
    Status st = exec("PRAGMA writable_schema=ON");
    if (!st.ok()) return st;
    for (const auto& k : def.keys) {
      Statement del;
      int rc = del.prepare(db_, "DELETE FROM sqlite_schema WHERE type='index' AND name=?1");
      if (rc != SQLITE_OK) return fromSqlite(db_, rc);
      sqlite3_bind_text(del.get(), 1, k.name.data(), int(k.name.size()), SQLITE_STATIC);
      rc = sqlite3_step(del.get());
      if (rc != SQLITE_DONE) return fromSqlite(db_, rc);
    }
    // RESET makes the engine read the schema again, now without the removed keys.
    st = exec("PRAGMA writable_schema=RESET");
    if (!st.ok()) return st;
    return create();
  });
  if (!s.ok()) return s;
  return exec("VACUUM");
}

Status SqliteStorage::checkLayout(const TableDef& def) {
  Statement info;
  int rc = info.prepare(db_, "SELECT name, type FROM pragma_table_info(?1)");
  if (rc != SQLITE_OK) return fromSqlite(db_, rc);
  sqlite3_bind_text(info.get(), 1, def.label.data(), int(def.label.size()), SQLITE_STATIC);
  std::vector<std::pair<std::string, std::string>> columns;
  while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
    auto text = [&](int i) {
      const unsigned char* p = sqlite3_column_text(info.get(), i);
      return std::string(p ? reinterpret_cast<const char*>(p) : "");
    };
    columns.emplace_back(text(0), text(1));
  }
  if (rc != SQLITE_DONE) return fromSqlite(db_, rc);
  if (columns.empty()) return Status::of(kNoSuchFile);
  if (columns.size() != def.columns.size() + 2) return Status::of(kBadLayout);
  if (!sameIgnoringCase(columns[0].first, "_id") || !sameIgnoringCase(columns[1].first, "_version"))
    return Status::of(kBadLayout);
  for (size_t i = 0; i < def.columns.size(); ++i) {
    if (!sameIgnoringCase(columns[i + 2].first, def.columns[i].name) ||
        !sameIgnoringCase(columns[i + 2].second, typeName(def.columns[i])))
      return Status::of(kBadLayout);
  }
  return checkKeys(def);
}

// The keys must exist as declared (columns, order, uniqueness, collation); then both ends of
// each key must lead to records holding the same values, and for small files every key must hold
// one entry per record. Anything else, including an engine report of a damaged page, means the
// keys need rebuilding.
Status SqliteStorage::checkKeys(const TableDef& def) {
  auto damaged = [] { return Status::of(kKeysDamaged); };
  std::map<std::string, bool> present;  // index name -> unique
  {
    Statement list;
    int rc = list.prepare(db_, "SELECT name, \"unique\" FROM pragma_index_list(?1)");
    if (rc != SQLITE_OK) return fromSqlite(db_, rc);
    sqlite3_bind_text(list.get(), 1, def.label.data(), int(def.label.size()), SQLITE_STATIC);
    while ((rc = sqlite3_step(list.get())) == SQLITE_ROW) {
      const unsigned char* n = sqlite3_column_text(list.get(), 0);
      present[n ? reinterpret_cast<const char*>(n) : ""] = sqlite3_column_int(list.get(), 1) != 0;
    }
    if (rc != SQLITE_DONE) return fromSqlite(db_, rc);
  }
  int64_t maxId = 0;
  {
    Statement m;
    int rc = m.prepare(db_, "SELECT coalesce(max(\"_id\"),0) FROM " + quote(def.label));
    if (rc != SQLITE_OK) return fromSqlite(db_, rc);
    rc = sqlite3_step(m.get());
    if ((rc & 0xff) == SQLITE_CORRUPT) return damaged();
    if (rc != SQLITE_ROW) return fromSqlite(db_, rc);
    maxId = sqlite3_column_int64(m.get(), 0);
  }
  int64_t records = -1;
  if (maxId <= kFullKeyCheckLimit) {
    Statement c;
    int rc = c.prepare(db_, "SELECT count(*) FROM " + quote(def.label) + " NOT INDEXED");
    if (rc != SQLITE_OK) return fromSqlite(db_, rc);
    rc = sqlite3_step(c.get());
    if ((rc & 0xff) == SQLITE_CORRUPT) return damaged();
    if (rc != SQLITE_ROW) return fromSqlite(db_, rc);
    records = sqlite3_column_int64(c.get(), 0);
  }

  for (const auto& k : def.keys) {
    auto it = present.find(k.name);
    if (it == present.end() || it->second != k.unique) return damaged();
    Statement xi;
    int rc =
        xi.prepare(db_, "SELECT cid, coll FROM pragma_index_xinfo(?1) WHERE key=1 ORDER BY seqno");
    if (rc != SQLITE_OK) return fromSqlite(db_, rc);
    sqlite3_bind_text(xi.get(), 1, k.name.data(), int(k.name.size()), SQLITE_STATIC);
    size_t n = 0;
    while ((rc = sqlite3_step(xi.get())) == SQLITE_ROW) {
      if (n >= k.components.size()) return damaged();
      int cid = sqlite3_column_int(xi.get(), 0);
      const unsigned char* coll = sqlite3_column_text(xi.get(), 1);
      bool text = def.columns[k.components[n]].type == ColumnType::Text;
      if (cid != k.components[n] + 2 ||
          !sameIgnoringCase(coll ? reinterpret_cast<const char*>(coll) : "",
                            text ? "NOCASE" : "BINARY"))
        return damaged();
      ++n;
    }
    if (rc != SQLITE_DONE) return fromSqlite(db_, rc);
    if (n != k.components.size()) return damaged();

    std::string comps, probeCols;
    for (size_t i = 0; i < k.components.size(); ++i) {
      comps += quote(def.columns[k.components[i]].name) + ",";
    }
    for (const char* dir : {"", " DESC"}) {
      std::string order;
      for (size_t i = 0; i < k.components.size(); ++i)
        order += quote(def.columns[k.components[i]].name) + dir + ",";
      order += std::string("\"_id\"") + dir;
      Statement end;
      rc = end.prepare(db_, "SELECT " + comps + "\"_id\" FROM " + quote(def.label) +
                                " INDEXED BY " + quote(k.name) + " ORDER BY " + order + " LIMIT 1");
      if (rc != SQLITE_OK) return damaged();
      rc = sqlite3_step(end.get());
      if ((rc & 0xff) == SQLITE_CORRUPT) return damaged();
      if (rc == SQLITE_DONE) {
        if (records > 0 || (records < 0 && maxId > 0)) {
          // An empty key over a file with records: confirm the file really has some.
          Statement any;
          any.prepare(db_, "SELECT 1 FROM " + quote(def.label) + " NOT INDEXED LIMIT 1");
          if (sqlite3_step(any.get()) == SQLITE_ROW) return damaged();
        }
        break;
      }
      if (rc != SQLITE_ROW) return fromSqlite(db_, rc);
      int nc = int(k.components.size());
      int64_t id = sqlite3_column_int64(end.get(), nc);
      Statement rec;
      rc = rec.prepare(db_, "SELECT " + comps + "1 FROM " + quote(def.label) + " WHERE \"_id\"=?1");
      if (rc != SQLITE_OK) return fromSqlite(db_, rc);
      sqlite3_bind_int64(rec.get(), 1, id);
      rc = sqlite3_step(rec.get());
      if ((rc & 0xff) == SQLITE_CORRUPT || rc == SQLITE_DONE) return damaged();
      if (rc != SQLITE_ROW) return fromSqlite(db_, rc);
      for (int i = 0; i < nc; ++i) {
        sqlite3_value* a = sqlite3_column_value(end.get(), i);
        sqlite3_value* b = sqlite3_column_value(rec.get(), i);
        int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
        if (ta != tb) return damaged();
        int la = sqlite3_value_bytes(a), lb = sqlite3_value_bytes(b);
        if (ta == SQLITE_TEXT || ta == SQLITE_BLOB) {
          const void* pa = ta == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(a))
                                             : sqlite3_value_blob(a);
          const void* pb = ta == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(b))
                                             : sqlite3_value_blob(b);
          if (la != lb || (la > 0 && std::memcmp(pa, pb, size_t(la)) != 0)) return damaged();
        } else if (ta == SQLITE_INTEGER) {
          if (sqlite3_value_int64(a) != sqlite3_value_int64(b)) return damaged();
        } else if (ta == SQLITE_FLOAT) {
          if (sqlite3_value_double(a) != sqlite3_value_double(b)) return damaged();
        }
      }
    }
    if (records >= 0) {
      Statement c;
      rc = c.prepare(db_,
                     "SELECT count(*) FROM " + quote(def.label) + " INDEXED BY " + quote(k.name));
      if (rc != SQLITE_OK) return damaged();
      rc = sqlite3_step(c.get());
      if ((rc & 0xff) == SQLITE_CORRUPT) return damaged();
      if (rc != SQLITE_ROW) return fromSqlite(db_, rc);
      if (sqlite3_column_int64(c.get(), 0) != records) return damaged();
    }
  }
  return {};
}

Status SqliteStorage::begin(int waitSeconds) {
  if (notADatabase_) return Status::of(kBadLayout);
  if (inTransaction_) return Status::of(kTransactionActive);
  sqlite3_busy_timeout(db_, std::max(0, waitSeconds) * 1000);
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  Status s = fromSqlite(db_, rc);
  sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
  if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
    s.code = kFilesLocked;
    return s;
  }
  if (!s.ok()) return s;
  inTransaction_ = true;
  return {};
}

Status SqliteStorage::commit() {
  if (!inTransaction_) return Status::of(kNoTransaction);
  Status s = exec("COMMIT");
  if (!s.ok()) {
    // A commit that could not finish is undone, so that the station never keeps the other
    // stations out indefinitely.
    exec("ROLLBACK");
  }
  inTransaction_ = false;
  return s;
}

Status SqliteStorage::rollback() {
  if (!inTransaction_) return Status::of(kNoTransaction);
  inTransaction_ = false;
  if (sqlite3_get_autocommit(db_)) return {};  // the engine already rolled back
  return exec("ROLLBACK");
}

}  // namespace

Status openStorage(const std::filesystem::path& dataDirectory, std::unique_ptr<Storage>& out,
                   const Options& options) {
  std::error_code ec;
  std::filesystem::create_directories(dataDirectory, ec);
  std::filesystem::path file = dataDirectory / kDatabaseFileName;
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(file.string().c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    Status s = driverError(db, rc);
    sqlite3_close_v2(db);
    return s;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, options.busyTimeoutMs);
  bool notADatabase = false;
  // WAL lets stations read while another writes; NORMAL synchronisation keeps every committed
  // transaction through a killed process (a power cut can lose the last ones, never consistency).
  for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
    rc = sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
    if ((rc & 0xff) == SQLITE_NOTADB) {
      notADatabase = true;
      break;
    }
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
      Status s = driverError(db, rc);
      sqlite3_close_v2(db);
      return s;
    }
  }
  out = std::make_unique<SqliteStorage>(dataDirectory, db, options, notADatabase);
  return {};
}

}  // namespace qv::files::sqlite
