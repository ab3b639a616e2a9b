#include "platform/files/sqlite/sqlite_storage.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/files/sqlite/file_lock.h"

namespace qv::files::sqlite {
namespace {

// Keys of small files are checked in full on open (entries of every index counted against the
// records); above this many record ids only both ends of every key are probed, which costs a few
// page reads whatever the size of the file. Damage in the middle of a big key still shows, as
// kKeysDamaged, on the first read that reaches it.
constexpr int64_t kFullKeyCheckLimit = 100000;

// The engine's page cache of one station (its default is 2 MB): pages are taken only as they are
// read, so a small database costs no more than it did.
constexpr int64_t kPageCacheKiB = 32 * 1024;

std::string quote(std::string_view identifier) {
  std::string q = "\"";
  for (char c : identifier) {
    if (c == '"') q += '"';
    q += c;
  }
  q += '"';
  return q;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sqlite3_strnicmp(a.data(), b.data(), int(a.size())) == 0;
}

// What went wrong, in words a user can act on. The engine's numbers stay in the driver code for
// support; the text says which folder or file and why, from the engine's result and the system's
// own error for the failed read or write.
std::string plainCause(sqlite3* db, int rc, const std::filesystem::path& dir) {
  const std::string folder =
      dir.empty() ? std::string("the data folder") : "the data folder " + dir.string();
  const std::string file = std::string("the data file ") + kDatabaseFileName;
  const int primary = rc & 0xff;
  const bool systemCall = primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR ||
                          primary == SQLITE_READONLY || primary == SQLITE_FULL;
  int err = db && systemCall ? sqlite3_system_errno(db) : 0;
  // The engine's own errno is often that of its last fallback (a read-only open of a log that is
  // not there); whether the folder and the file can be written says more.
  if (systemCall && !dir.empty()) {
    const std::filesystem::path data = dir / kDatabaseFileName;
    std::error_code ec;
    if (::access(dir.c_str(), W_OK) != 0) {
      if (errno == EROFS || errno == EACCES || errno == EPERM) err = errno;
    } else if (std::filesystem::exists(data, ec) && ::access(data.c_str(), W_OK) != 0) {
      if (errno != EROFS) return file + " in " + folder + " may not be written by this user";
      err = EROFS;
    }
    // A write refused for the size of its file leaves errno to later calls: the limit is
    // compared with the files' sizes instead.
    rlimit lim{};
    if ((primary == SQLITE_IOERR || primary == SQLITE_FULL) && err != ENOSPC &&
        ::getrlimit(RLIMIT_FSIZE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
      for (const char* suffix : {"", "-wal"}) {
        auto size = std::filesystem::file_size(dir / (std::string(kDatabaseFileName) + suffix), ec);
        if (!ec && size + 65536 >= lim.rlim_cur) err = EFBIG;
      }
    }
  }
  switch (err) {
    case EROFS:
      return folder + " is on a disk that can only be read";
    case EACCES:
    case EPERM:
      return "this user may not write in " + folder;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "the disk holding " + folder + " is full";
    case EFBIG:
      return file + " has reached the largest size this system allows for a file";
    default:
      break;
  }
  switch (primary) {
    case SQLITE_READONLY:
      return file + " in " + folder + " can only be read";
    case SQLITE_FULL:
      return "the disk holding " + folder + " is full";
    case SQLITE_CORRUPT:
      return file + " is damaged";
    case SQLITE_NOTADB:
      return file + " is damaged or is not a data file of this program";
    case SQLITE_CANTOPEN:
      return file + " in " + folder + " cannot be opened" +
             (err ? ": " + std::generic_category().message(err) : std::string());
    case SQLITE_IOERR:
      return "the disk could not read or write " + file +
             (err ? ": " + std::generic_category().message(err) : std::string());
    default: {
      const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      return msg ? msg : sqlite3_errstr(rc);
    }
  }
}

Status driverError(sqlite3* db, int rc, const std::filesystem::path& dir) {
  int ext = db ? sqlite3_extended_errcode(db) : rc;
  if ((ext & 0xff) != (rc & 0xff)) ext = rc;  // the handle's code belongs to another call
  return Status{kDriverError, "SQLite " + std::to_string(ext), plainCause(db, ext, dir)};
}

// The driver code for an engine failure. A unique index refusing a value is the program's
// duplicate key; a file that is not a database is not a data file of this layout.
Status fromSqlite(sqlite3* db, int rc, const std::filesystem::path& dir) {
  switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return {};
    case SQLITE_NOTADB:
      return Status{kBadLayout, "SQLite " + std::to_string(rc), plainCause(db, rc, dir)};
    case SQLITE_CONSTRAINT:
      if (db && sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_UNIQUE)
        return Status{kDuplicateKey, {}, {}};
      return driverError(db, rc, dir);
    default:
      return driverError(db, rc, dir);
  }
}

bool isCorrupt(int rc) { return (rc & 0xff) == SQLITE_CORRUPT; }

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
  void finalize() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }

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

// Whether a stored value has the storage type of its column. A value of another type (a blob or a
// number where a text belongs, a text or a fraction in a whole-number column) is damage: read
// back as the column's type it would no longer equal itself, and a keyset read bound by it would
// return the same record forever.
bool storedAs(int storageType, ColumnType type) {
  switch (type) {
    case ColumnType::Text:
      return storageType == SQLITE_TEXT;
    case ColumnType::Real:
      return storageType == SQLITE_FLOAT || storageType == SQLITE_INTEGER;
    default:
      return storageType == SQLITE_INTEGER;
  }
}

// SQL that is true for a row whose column holds a value of another storage type.
std::string wrongType(const ColumnDef& c) {
  std::string q = quote(c.name);
  switch (c.type) {
    case ColumnType::Text:
      return "typeof(" + q + ")<>'text'";
    case ColumnType::Real:
      return "typeof(" + q + ") NOT IN ('real','integer')";
    default:
      return "typeof(" + q + ")<>'integer'";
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
  Status scanInto(const Scan& scan, std::vector<Row>& rows, size_t& n) override;
  Status count(int64_t& records) override;
  Status empty() override;
  Status rebuildKeys() override;

 private:
  sqlite3* db() const;
  // A cached statement for the given text; nullptr with *status set when it does not prepare.
  sqlite3_stmt* statement(const std::string& cacheKey, const std::string& sql, Status* status);
  std::string selectList(std::span<const int> columns) const;
  // The statement cache's key for a kind of statement over some columns, built in a buffer kept
  // for it: finding a cached statement allocates nothing.
  const std::string& cacheKey(std::string_view kind, std::span<const int> columns);
  static void appendNumber(std::string& to, int64_t v);
  // False when a value is not of its column's storage type; out then holds the values before it.
  [[nodiscard]] bool readRow(sqlite3_stmt* s, std::span<const int> columns, Row& out) const;
  Status wrongValue(const Row& row, std::span<const int> columns) const;
  Status failure(int rc) const;

  SqliteStorage& storage_;
  TableDef def_;
  std::string table_;  // quoted label
  Access access_;
  std::unique_ptr<FileLock> lock_;
  std::map<std::string, std::unique_ptr<Statement>, std::less<>> cache_;
  std::string key_;
  std::vector<int> allColumns_;
};

class SqliteStorage final : public Storage {
 public:
  // refusal: why the database cannot be used at all (empty, another program's), "" when it can.
  SqliteStorage(std::filesystem::path dir, sqlite3* db, const Options& options, std::string refusal)
      : dir_(std::move(dir)), db_(db), options_(options), refusal_(std::move(refusal)) {}
  ~SqliteStorage() override {
    for (Statement& t : transactionStatements_) t.finalize();
    sqlite3_close_v2(db_);
  }

  Status open(const TableDef& def, Access access, std::unique_ptr<Table>& out) override;
  Status create(const TableDef& def) override;
  Status rebuildKeys(const TableDef& def) override;
  bool takeSalvage(const TableDef& def, Salvage& out) override;
  Status begin(int waitSeconds) override;
  Status commit() override;
  Status rollback() override;
  bool inTransaction() const override { return inTransaction_; }
  std::string location() const override { return (dir_ / kDatabaseFileName).string(); }

  sqlite3* db() const { return db_; }
  const std::filesystem::path& directory() const { return dir_; }
  std::filesystem::path lockPath(const TableDef& def) const {
    return dir_ / ("quorvane-" + def.label + ".lock");
  }
  Status exec(const std::string& sql) {
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    return fromSqlite(db_, rc, dir_);
  }
  // BEGIN IMMEDIATE, COMMIT and ROLLBACK, prepared once: a run commits hundreds of times.
  enum Txn { kBegin, kCommit, kRollback };
  int step(Txn which) {
    static const char* const sql[] = {"BEGIN IMMEDIATE", "COMMIT", "ROLLBACK"};
    Statement& st = transactionStatements_[which];
    if (!st.get()) {
      int rc = st.prepare(db_, sql[which]);
      if (rc != SQLITE_OK) return rc;
    }
    int rc = sqlite3_step(st.get());
    sqlite3_reset(st.get());
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  Status run(Txn which) { return fromSqlite(db_, step(which), dir_); }
  // Runs body inside a transaction of its own unless the station is in one already.
  template <typename Body>
  Status atomically(Body body) {
    if (!sqlite3_get_autocommit(db_)) return body();
    Status s = run(kBegin);
    if (!s.ok()) return s;
    s = body();
    if (s.ok()) s = run(kCommit);
    if (!s.ok() && !sqlite3_get_autocommit(db_)) (void)run(kRollback);
    return s;
  }
  Status checkLayout(const TableDef& def);
  Status buildKeys(const TableDef& def);

  // Damage met while the file was in use. A mark is left beside the database (not in it: the
  // database may be what cannot be written), so that the next open by any station, in this run or
  // the next, offers the rebuild; a rebuild clears it.
  void markDamaged(const std::string& label);

 private:
  Status checkTable(const TableDef& def);
  Status checkKeys(const TableDef& def);
  // PRAGMA data_version: changes whenever another connection commits; -1 when it cannot be read.
  int64_t dataVersion();
  Status lockAlone(const TableDef& def, FileLock& lock);
  Status refused() const { return Status{kBadLayout, {}, refusal_}; }
  std::filesystem::path markPath(const std::string& label) const {
    return dir_ / ("quorvane-" + label + ".damaged");
  }
  bool marked(const std::string& label) const;
  void clearMark(const std::string& label);
  Status createKeys(const TableDef& def);
  Status repairValues(const TableDef& def, const std::string& table);
  Status salvage(const TableDef& def);
  Status keepCopy(std::string& copy);

  std::filesystem::path dir_;
  sqlite3* db_;
  Options options_;
  std::string refusal_;
  bool inTransaction_ = false;
  Statement transactionStatements_[3];
  std::set<std::string> damaged_;  // damage marks that could not be written beside the data
  std::map<std::string, Salvage> salvaged_;
  // Files this connection has read through and found clean, with the database's data version
  // (the count of commits by other connections) at the time. This connection writes only values
  // of each column's own type, so until another connection commits, a file read through once
  // need not be read through again at every open: a report opening a file of 10 000 customers
  // would spend a quarter of its run on it.
  std::map<std::string, int64_t> readThrough_;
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

Status SqliteTable::failure(int rc) const {
  // Damage met by any read or write is remembered, so that the next open offers the repair.
  if (isCorrupt(rc)) storage_.markDamaged(def_.label);
  return fromSqlite(db(), rc, storage_.directory());
}

sqlite3_stmt* SqliteTable::statement(const std::string& cacheKey, const std::string& sql,
                                     Status* status) {
  auto it = cache_.find(cacheKey);
  if (it != cache_.end()) return it->second->get();
  auto st = std::make_unique<Statement>();
  int rc = st->prepare(db(), sql);
  if (rc != SQLITE_OK) {
    *status = fromSqlite(db(), rc, storage_.directory());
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

void SqliteTable::appendNumber(std::string& to, int64_t v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  to.append(buf, end);
}

const std::string& SqliteTable::cacheKey(std::string_view kind, std::span<const int> columns) {
  key_.assign(kind);
  for (int c : columns) {
    appendNumber(key_, c);
    key_ += ',';
  }
  return key_;
}

bool SqliteTable::readRow(sqlite3_stmt* s, std::span<const int> columns, Row& out) const {
  out.id = sqlite3_column_int64(s, 0);
  out.version = sqlite3_column_int64(s, 1);
  // In place: a row read again into the same Row reuses its texts' storage.
  out.values.resize(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    const int index = int(i) + 2;
    ColumnType type = def_.columns[columns[i]].type;
    if (!storedAs(sqlite3_column_type(s, index), type)) {
      out.values.resize(i);  // the fields before the wrong one, for the message
      return false;
    }
    Datum& d = out.values[i];
    switch (type) {
      case ColumnType::Text: {
        const unsigned char* p = sqlite3_column_text(s, index);
        const size_t n = size_t(sqlite3_column_bytes(s, index));
        const char* text = p ? reinterpret_cast<const char*>(p) : "";
        if (auto* str = std::get_if<std::string>(&d)) {
          str->assign(text, n);
        } else {
          d.emplace<std::string>(text, n);
        }
        break;
      }
      case ColumnType::Real:
        d = sqlite3_column_double(s, index);
        break;
      default:
        d = sqlite3_column_int64(s, index);
        break;
    }
  }
  return true;
}

Status SqliteTable::wrongValue(const Row& row, std::span<const int> columns) const {
  storage_.markDamaged(def_.label);
  const ColumnDef& c = def_.columns[columns[row.values.size()]];
  return Status{kKeysDamaged,
                {},
                "record " + std::to_string(row.id) + " of " + def_.label +
                    " holds a value of the wrong kind in " + c.name};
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
  const std::string& key = cacheKey(expectedVersion ? "update-watched:" : "update:", cols);
  Status status;
  sqlite3_stmt* s = nullptr;
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    s = it->second->get();
  } else {
    const std::string cacheKey = key;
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
  const std::string& key = cacheKey("fetch:", columns);
  sqlite3_stmt* s = nullptr;
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    s = it->second->get();
  } else {
    const std::string cacheKey = key;
    s = statement(cacheKey,
                  "SELECT " + selectList(columns) + " FROM " + table_ + " WHERE \"_id\"=?",
                  &status);
    if (!s) return status;
  }
  Use use(s);
  sqlite3_bind_int64(s, 1, id);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE) return Status::of(kNoRecord);
  if (rc != SQLITE_ROW) return failure(rc);
  if (!readRow(s, columns, out)) return wrongValue(out, columns);
  return {};
}

Status SqliteTable::scan(const Scan& sc, std::vector<Row>& out) {
  return scanThroughScanInto(sc, out);
}

Status SqliteTable::scanInto(const Scan& sc, std::vector<Row>& rows, size_t& n) {
  n = 0;
  std::span<const int> columns =
      sc.columns.empty() ? std::span<const int>(allColumns_) : sc.columns;
  const bool fileOrder = sc.key == kFileOrder;
  const std::vector<int> none;
  const std::vector<int>& comps = fileOrder ? none : def_.keys[sc.key].components;
  const size_t prefix = std::min(sc.prefix.size(), comps.size());

  std::string& key = key_;
  key.assign("scan:");
  appendNumber(key, sc.key);
  key += ':';
  for (int c : columns) {
    appendNumber(key, c);
    key += ',';
  }
  key += ':';
  appendNumber(key, int64_t(prefix));
  key += sc.hasBound ? (sc.inclusive ? 'I' : 'X') : '-';
  key += sc.descending ? 'D' : 'A';
  Status status;
  sqlite3_stmt* s = nullptr;
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    s = it->second->get();
  } else {
    const std::string cacheKey = key;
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
      if (isCorrupt(rc) && !fileOrder) f.code = kKeysDamaged;
      return f;
    }
    if (n == rows.size()) rows.emplace_back();
    if (!readRow(s, columns, rows[n])) {
      // The read ends here: the records before the wrong one stay readable.
      return wrongValue(rows[n], columns);
    }
    ++n;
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

void SqliteStorage::markDamaged(const std::string& label) {
  readThrough_.erase(label);
  std::ofstream mark(markPath(label), std::ios::trunc);
  mark << "damage was met while " << label << " was in use; its keys must be rebuilt\n";
  mark.flush();
  // Where not even the mark can be written, this station remembers it until it ends.
  if (!mark) damaged_.insert(label);
}

bool SqliteStorage::marked(const std::string& label) const {
  std::error_code ec;
  return damaged_.count(label) != 0 || std::filesystem::exists(markPath(label), ec);
}

void SqliteStorage::clearMark(const std::string& label) {
  damaged_.erase(label);
  std::error_code ec;
  std::filesystem::remove(markPath(label), ec);
}

bool SqliteStorage::takeSalvage(const TableDef& def, Salvage& out) {
  auto it = salvaged_.find(def.label);
  if (it == salvaged_.end()) return false;
  out = it->second;
  salvaged_.erase(it);
  return true;
}

Status SqliteStorage::open(const TableDef& def, Access access, std::unique_ptr<Table>& out) {
  if (!refusal_.empty()) return refused();
  auto lock = std::make_unique<FileLock>();
  std::string error;
  if (!lock->tryLock(lockPath(def), access == Access::Exclusive, &error)) {
    if (!error.empty()) return Status{kDriverError, "lock", error};
    return Status::of(kAccessDenied);
  }
  Status s = checkLayout(def);
  if (!s.ok()) return s;
  if (marked(def.label))
    return Status{kKeysDamaged, {}, "damage was met while " + def.label + " was being read"};
  out = std::make_unique<SqliteTable>(*this, def, access, std::move(lock));
  return {};
}

std::string tableSql(const TableDef& def, const std::string& name) {
  std::string sql = "CREATE TABLE " + quote(name) +
                    " (\"_id\" INTEGER PRIMARY KEY AUTOINCREMENT,"
                    " \"_version\" INTEGER NOT NULL DEFAULT 0";
  for (const auto& c : def.columns) {
    sql += ", " + quote(c.name) + " " + columnKindName(c) + " NOT NULL DEFAULT ";
    sql += c.type == ColumnType::Text ? "'' COLLATE NOCASE" : "0";
  }
  return sql + ")";
}

Status SqliteStorage::create(const TableDef& def) {
  if (!refusal_.empty()) return refused();
  FileLock lock;
  Status s = lockAlone(def, lock);
  if (!s.ok()) return s;
  s = atomically([&]() -> Status {
    Status st = exec("DROP TABLE IF EXISTS " + quote(def.label));
    if (!st.ok()) return st;
    st = exec(tableSql(def, def.label));
    if (!st.ok()) return st;
    return buildKeys(def);
  });
  return s;
}

Status SqliteStorage::rebuildKeys(const TableDef& def) {
  if (!refusal_.empty()) return refused();
  FileLock lock;
  Status s = lockAlone(def, lock);
  if (!s.ok()) return s;
  return buildKeys(def);
}

// Puts every value of another storage type back into its column's type, so that the keys built
// next order them as the program reads them: texts made valid UTF-8, a fraction in a
// whole-number column rounded, anything unreadable as a number zero.
Status SqliteStorage::repairValues(const TableDef& def, const std::string& table) {
  if (def.columns.empty()) return {};
  std::string set = "\"_version\"=(random() & 9223372036854775807) | 1", where;
  for (const auto& c : def.columns) {
    const std::string q = quote(c.name);
    std::string value, wrong = wrongType(c);
    switch (c.type) {
      case ColumnType::Text:
        value = "quorvane_text(" + q + ")";
        wrong += " OR quorvane_text(" + q + ")<>" + q + " COLLATE BINARY";
        break;
      case ColumnType::Real:
        value = "CASE WHEN typeof(" + q + ") IN ('real','integer') THEN " + q +
                " ELSE coalesce(CAST(" + q + " AS REAL),0.0) END";
        break;
      default:
        value = "CASE typeof(" + q + ") WHEN 'integer' THEN " + q + " WHEN 'null' THEN 0 ELSE " +
                "CAST(round(CAST(" + q + " AS REAL)) AS INTEGER) END";
        break;
    }
    set += "," + q + "=" + value;
    where += (where.empty() ? "" : " OR ") + std::string("(") + wrong + ")";
  }
  return exec("UPDATE " + quote(table) + " SET " + set + " WHERE " + where);
}

Status SqliteStorage::createKeys(const TableDef& def) {
  Status st = repairValues(def, def.label);
  if (!st.ok()) return st;
  for (const auto& k : def.keys) {
    std::string sql = std::string(k.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                      quote(k.name) + " ON " + quote(def.label) + " (";
    for (size_t i = 0; i < k.components.size(); ++i) {
      if (i) sql += ",";
      sql += quote(def.columns[k.components[i]].name);
    }
    sql += ")";
    st = exec(sql);
    if (!st.ok()) return st;
  }
  return {};
}

Status SqliteStorage::buildKeys(const TableDef& def) {
  readThrough_.erase(def.label);
  bool damagedPages = false;
  Status s = atomically([&]() -> Status {
    for (const auto& k : def.keys) {
      Status st = exec("DROP INDEX IF EXISTS " + quote(k.name));
      damagedPages = isCorrupt(sqlite3_extended_errcode(db_));
      if (!st.ok()) return st;
    }
    Status st = createKeys(def);
    damagedPages = !st.ok() && isCorrupt(sqlite3_extended_errcode(db_));
    return st;
  });
  if (s.ok()) clearMark(def.label);
  if (!damagedPages || inTransaction_) return s;

  // A key whose pages are damaged cannot be dropped: the engine would have to walk them to free
  // them. Its entry is taken out of the schema instead, the keys are built afresh, and the
  // database is then rewritten so that the damaged pages are no longer part of it.
  bool tableDamaged = false;
  s = atomically([&]() -> Status {
    Status st = exec("PRAGMA writable_schema=ON");
    if (!st.ok()) return st;
    for (const auto& k : def.keys) {
      Statement del;
      int rc = del.prepare(db_, "DELETE FROM sqlite_schema WHERE type='index' AND name=?1");
      if (rc != SQLITE_OK) return fromSqlite(db_, rc, dir_);
      sqlite3_bind_text(del.get(), 1, k.name.data(), int(k.name.size()), SQLITE_STATIC);
      rc = sqlite3_step(del.get());
      if (rc != SQLITE_DONE) return fromSqlite(db_, rc, dir_);
    }
    // RESET makes the engine read the schema again, now without the removed keys.
    st = exec("PRAGMA writable_schema=RESET");
    if (!st.ok()) return st;
    st = createKeys(def);
    // Building the keys reads every record: damage now is in the records themselves.
    tableDamaged = !st.ok() && isCorrupt(sqlite3_extended_errcode(db_));
    return st;
  });
  if (tableDamaged) s = salvage(def);
  if (!s.ok()) return s;
  clearMark(def.label);
  return exec("VACUUM");
}

// Copies the database as it is now (with its log) beside it, under a name that says what it is
// and when it was kept, before anything of a damaged file is given up.
Status SqliteStorage::keepCopy(std::string& copy) {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  std::filesystem::path target;
  std::error_code ec;
  for (int n = 1;; ++n) {
    std::string name = std::string("quorvane-damaged-") + stamp +
                       (n > 1 ? "-" + std::to_string(n) : std::string()) + ".db";
    target = dir_ / name;
    if (!std::filesystem::exists(target, ec)) break;
  }
  const std::filesystem::path file = dir_ / kDatabaseFileName;
  const std::filesystem::path wal = dir_ / (std::string(kDatabaseFileName) + "-wal");
  auto failed = [&](const std::error_code& e) {
    return Status{kDriverError, "copy",
                  "a copy of the damaged data file could not be kept as " + target.string() + ": " +
                      e.message()};
  };
  if (!std::filesystem::copy_file(file, target, ec)) return failed(ec);
  if (std::filesystem::file_size(wal, ec) > 0 && !ec) {
    std::filesystem::path walCopy = target;
    walCopy += "-wal";
    if (!std::filesystem::copy_file(wal, walCopy, ec)) return failed(ec);
  }
  copy = target.string();
  return {};
}

// Saves what can still be read of a file whose records are damaged: a copy of the database is
// kept first, then every record that reads is copied, id and all, into a new table (by ranges of
// ids, a range that meets damage split until only the unreadable records are left out), which
// takes the old table's place with fresh keys.
Status SqliteStorage::salvage(const TableDef& def) {
  std::string copy;
  Status s = keepCopy(copy);
  if (!s.ok()) return s;
  const std::string fresh = def.label + "~salvage";
  int64_t saved = 0, last = 0;
  s = atomically([&]() -> Status {
    Status st = exec("DROP TABLE IF EXISTS " + quote(fresh));
    if (!st.ok()) return st;
    return exec(tableSql(def, fresh));
  });
  if (!s.ok()) return s;

  // The highest id given out: from the engine's counter, or the table itself if that reads.
  {
    Statement q;
    if (q.prepare(db_, "SELECT seq FROM sqlite_sequence WHERE name=?1") == SQLITE_OK) {
      sqlite3_bind_text(q.get(), 1, def.label.data(), int(def.label.size()), SQLITE_STATIC);
      if (sqlite3_step(q.get()) == SQLITE_ROW) last = sqlite3_column_int64(q.get(), 0);
    }
    Statement m;
    if (m.prepare(db_, "SELECT max(\"_id\") FROM " + quote(def.label) + " NOT INDEXED") ==
            SQLITE_OK &&
        sqlite3_step(m.get()) == SQLITE_ROW)
      last = std::max<int64_t>(last, sqlite3_column_int64(m.get(), 0));
  }

  // Each range is read whole outside any write, then written in a transaction of its own: a
  // write transaction in which a read met damage can no longer commit. Nobody else writes the
  // file meanwhile: the rebuild has it to itself.
  const int width = int(def.columns.size()) + 2;
  Statement read, put;
  int rc = read.prepare(
      db_, "SELECT * FROM " + quote(def.label) + " NOT INDEXED WHERE \"_id\" BETWEEN ?1 AND ?2");
  if (rc != SQLITE_OK) return fromSqlite(db_, rc, dir_);
  std::string marks = "?";
  for (int i = 1; i < width; ++i) marks += ",?";
  rc = put.prepare(db_, "INSERT INTO " + quote(fresh) + " VALUES (" + marks + ")");
  if (rc != SQLITE_OK) return fromSqlite(db_, rc, dir_);
  struct Values {
    std::vector<sqlite3_value*> v;
    ~Values() {
      for (sqlite3_value* x : v) sqlite3_value_free(x);
    }
  };
  std::function<Status(int64_t, int64_t, bool)> range = [&](int64_t from, int64_t to,
                                                            bool split) -> Status {
    Values rows;
    sqlite3_bind_int64(read.get(), 1, from);
    sqlite3_bind_int64(read.get(), 2, to);
    int r;
    while ((r = sqlite3_step(read.get())) == SQLITE_ROW) {
      for (int i = 0; i < width; ++i)
        rows.v.push_back(sqlite3_value_dup(sqlite3_column_value(read.get(), i)));
    }
    sqlite3_reset(read.get());
    if (r != SQLITE_DONE) {
      if (!isCorrupt(r)) return fromSqlite(db_, r, dir_);
      if (from == to || !split) return {};  // these records cannot be read
      int64_t mid = from + (to - from) / 2;
      Status h = range(from, mid, true);
      if (!h.ok()) return h;
      return range(mid + 1, to, true);
    }
    if (rows.v.empty()) return {};
    Status w = atomically([&]() -> Status {
      for (size_t at = 0; at < rows.v.size(); at += size_t(width)) {
        for (int i = 0; i < width; ++i)
          sqlite3_bind_value(put.get(), i + 1, rows.v[at + size_t(i)]);
        int done = sqlite3_step(put.get());
        sqlite3_reset(put.get());
        if (done != SQLITE_DONE) return fromSqlite(db_, done, dir_);
      }
      return {};
    });
    if (w.ok()) saved += int64_t(rows.v.size()) / width;
    return w;
  };
  // Ids are given out from 1 up to the last; records outside that range (only an outside tool
  // makes them) are saved when their range reads as a whole.
  constexpr int64_t kStep = 4096;
  for (int64_t from = 1; s.ok() && from <= last; from += kStep)
    s = range(from, std::min(last, from + kStep - 1), true);
  if (s.ok()) s = range(std::numeric_limits<int64_t>::min(), 0, false);
  if (s.ok()) s = range(std::max<int64_t>(last, 0) + 1, std::numeric_limits<int64_t>::max(), false);
  if (!s.ok()) return s;
  s = atomically([&]() -> Status {
    // The damaged table leaves the schema without being walked (its pages are freed by the
    // rewrite after commit); its ids are never given out again.
    Status st = exec("PRAGMA writable_schema=ON");
    if (!st.ok()) return st;
    int rc = SQLITE_OK;
    for (const char* sql : {"DELETE FROM sqlite_schema WHERE tbl_name=?1",
                            "DELETE FROM sqlite_sequence WHERE name=?1"}) {
      Statement del;
      rc = del.prepare(db_, sql);
      if (rc != SQLITE_OK) return fromSqlite(db_, rc, dir_);
      sqlite3_bind_text(del.get(), 1, def.label.data(), int(def.label.size()), SQLITE_STATIC);
      rc = sqlite3_step(del.get());
      if (rc != SQLITE_DONE) return fromSqlite(db_, rc, dir_);
    }
    st = exec("PRAGMA writable_schema=RESET");
    if (!st.ok()) return st;
    st = exec("ALTER TABLE " + quote(fresh) + " RENAME TO " + quote(def.label));
    if (!st.ok()) return st;
    {
      Statement seq;
      rc = seq.prepare(db_, "UPDATE sqlite_sequence SET seq=max(seq,?2) WHERE name=?1");
      if (rc != SQLITE_OK) return fromSqlite(db_, rc, dir_);
      sqlite3_bind_text(seq.get(), 1, def.label.data(), int(def.label.size()), SQLITE_STATIC);
      sqlite3_bind_int64(seq.get(), 2, last);
      rc = sqlite3_step(seq.get());
      if (rc != SQLITE_DONE) return fromSqlite(db_, rc, dir_);
      if (sqlite3_changes(db_) == 0 && last > 0) {
        Statement ins;
        rc = ins.prepare(db_, "INSERT INTO sqlite_sequence(name,seq) VALUES(?1,?2)");
        if (rc != SQLITE_OK) return fromSqlite(db_, rc, dir_);
        sqlite3_bind_text(ins.get(), 1, def.label.data(), int(def.label.size()), SQLITE_STATIC);
        sqlite3_bind_int64(ins.get(), 2, last);
        rc = sqlite3_step(ins.get());
        if (rc != SQLITE_DONE) return fromSqlite(db_, rc, dir_);
      }
    }
    return createKeys(def);
  });
  if (!s.ok()) return s;
  salvaged_[def.label] = Salvage{saved, copy};
  return {};
}

// The whole check sees one state of the database: a read transaction taken before its first
// statement and ended after its last, so that another station's commit in between can never make
// counts and probes disagree. Inside the station's own transaction that transaction is the
// snapshot already.
Status SqliteStorage::checkLayout(const TableDef& def) {
  if (!sqlite3_get_autocommit(db_)) return checkTable(def);
  Status s = exec("BEGIN DEFERRED");
  if (!s.ok()) return s;
  s = checkTable(def);
  if (!sqlite3_get_autocommit(db_)) exec(s.ok() ? "COMMIT" : "ROLLBACK");
  return s;
}

Status SqliteStorage::checkTable(const TableDef& def) {
  Statement info;
  int rc = info.prepare(db_, "SELECT name, type FROM pragma_table_info(?1)");
  if (rc != SQLITE_OK) return fromSqlite(db_, rc, dir_);
  sqlite3_bind_text(info.get(), 1, def.label.data(), int(def.label.size()), SQLITE_STATIC);
  std::vector<std::pair<std::string, std::string>> columns;
  while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
    auto text = [&](int i) {
      const unsigned char* p = sqlite3_column_text(info.get(), i);
      return std::string(p ? reinterpret_cast<const char*>(p) : "");
    };
    columns.emplace_back(text(0), text(1));
  }
  if (rc != SQLITE_DONE) return fromSqlite(db_, rc, dir_);
  if (columns.empty()) return Status::of(kNoSuchFile);
  if (columns.size() != def.columns.size() + 2) return Status::of(kBadLayout);
  if (!sameIgnoringCase(columns[0].first, "_id") || !sameIgnoringCase(columns[1].first, "_version"))
    return Status::of(kBadLayout);
  for (size_t i = 0; i < def.columns.size(); ++i) {
    if (!sameIgnoringCase(columns[i + 2].first, def.columns[i].name) ||
        !sameIgnoringCase(columns[i + 2].second, columnKindName(def.columns[i])))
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
    if (rc != SQLITE_OK) return fromSqlite(db_, rc, dir_);
    sqlite3_bind_text(list.get(), 1, def.label.data(), int(def.label.size()), SQLITE_STATIC);
    while ((rc = sqlite3_step(list.get())) == SQLITE_ROW) {
      const unsigned char* n = sqlite3_column_text(list.get(), 0);
      present[n ? reinterpret_cast<const char*>(n) : ""] = sqlite3_column_int(list.get(), 1) != 0;
    }
    if (rc != SQLITE_DONE) return fromSqlite(db_, rc, dir_);
  }
  int64_t maxId = 0;
  {
    Statement m;
    int rc = m.prepare(db_, "SELECT coalesce(max(\"_id\"),0) FROM " + quote(def.label));
    if (rc != SQLITE_OK) return fromSqlite(db_, rc, dir_);
    rc = sqlite3_step(m.get());
    if ((rc & 0xff) == SQLITE_CORRUPT) return damaged();
    if (rc != SQLITE_ROW) return fromSqlite(db_, rc, dir_);
    maxId = sqlite3_column_int64(m.get(), 0);
  }
  int64_t records = -1;
  int64_t version = -1;
  if (maxId <= kFullKeyCheckLimit) {
    Statement c;
    int rc = c.prepare(db_, "SELECT count(*) FROM " + quote(def.label) + " NOT INDEXED");
    if (rc != SQLITE_OK) return fromSqlite(db_, rc, dir_);
    rc = sqlite3_step(c.get());
    if ((rc & 0xff) == SQLITE_CORRUPT) return damaged();
    if (rc != SQLITE_ROW) return fromSqlite(db_, rc, dir_);
    records = sqlite3_column_int64(c.get(), 0);
    // A small file is read through for values of another storage type anywhere (a fraction
    // among whole numbers does not show at a key's ends), unless this connection did so since the
    // last commit of any other. The version is asked for after the reads above, which began this
    // transaction's snapshot, so it counts every commit the snapshot sees.
    version = dataVersion();
    auto known = readThrough_.find(def.label);
    bool clean = version >= 0 && known != readThrough_.end() && known->second == version;
    readThrough_.erase(def.label);
    if (records > 0 && !def.columns.empty() && !clean) {
      std::string where;
      for (const auto& col : def.columns) where += (where.empty() ? "" : " OR ") + wrongType(col);
      Statement w;
      rc = w.prepare(
          db_, "SELECT 1 FROM " + quote(def.label) + " NOT INDEXED WHERE " + where + " LIMIT 1");
      if (rc != SQLITE_OK) return fromSqlite(db_, rc, dir_);
      rc = sqlite3_step(w.get());
      if (isCorrupt(rc) || rc == SQLITE_ROW) return damaged();
      if (rc != SQLITE_DONE) return fromSqlite(db_, rc, dir_);
    }
  }

  for (const auto& k : def.keys) {
    auto it = present.find(k.name);
    if (it == present.end() || it->second != k.unique) return damaged();
    Statement xi;
    int rc =
        xi.prepare(db_, "SELECT cid, coll FROM pragma_index_xinfo(?1) WHERE key=1 ORDER BY seqno");
    if (rc != SQLITE_OK) return fromSqlite(db_, rc, dir_);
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
    if (rc != SQLITE_DONE) return fromSqlite(db_, rc, dir_);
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
      if (rc != SQLITE_ROW) return fromSqlite(db_, rc, dir_);
      int nc = int(k.components.size());
      // The engine orders numbers before texts before blobs, so a value of another storage type
      // in a key's first column shows at one of its ends.
      for (int i = 0; i < nc; ++i)
        if (!storedAs(sqlite3_column_type(end.get(), i), def.columns[k.components[i]].type))
          return damaged();
      int64_t id = sqlite3_column_int64(end.get(), nc);
      Statement rec;
      rc = rec.prepare(db_, "SELECT " + comps + "1 FROM " + quote(def.label) + " WHERE \"_id\"=?1");
      if (rc != SQLITE_OK) return fromSqlite(db_, rc, dir_);
      sqlite3_bind_int64(rec.get(), 1, id);
      rc = sqlite3_step(rec.get());
      if ((rc & 0xff) == SQLITE_CORRUPT || rc == SQLITE_DONE) return damaged();
      if (rc != SQLITE_ROW) return fromSqlite(db_, rc, dir_);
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
      if (rc != SQLITE_ROW) return fromSqlite(db_, rc, dir_);
      if (sqlite3_column_int64(c.get(), 0) != records) return damaged();
    }
  }
  if (records >= 0 && version >= 0) readThrough_[def.label] = version;
  return {};
}

int64_t SqliteStorage::dataVersion() {
  Statement v;
  if (v.prepare(db_, "PRAGMA data_version") != SQLITE_OK) return -1;
  return sqlite3_step(v.get()) == SQLITE_ROW ? sqlite3_column_int64(v.get(), 0) : -1;
}

Status SqliteStorage::begin(int waitSeconds) {
  if (!refusal_.empty()) return refused();
  if (inTransaction_) return Status::of(kTransactionActive);
  sqlite3_busy_timeout(db_, std::max(0, waitSeconds) * 1000);
  int rc = step(kBegin);
  Status s = fromSqlite(db_, rc, dir_);
  sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
  if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return Status::of(kFilesLocked);
  if (!s.ok()) return s;
  inTransaction_ = true;
  return {};
}

Status SqliteStorage::commit() {
  if (!inTransaction_) return Status::of(kNoTransaction);
  Status s = run(kCommit);
  if (!s.ok()) {
    // A commit that could not finish is undone, so that the station never keeps the other
    // stations out indefinitely.
    (void)run(kRollback);
  }
  inTransaction_ = false;
  return s;
}

Status SqliteStorage::rollback() {
  if (!inTransaction_) return Status::of(kNoTransaction);
  inTransaction_ = false;
  if (sqlite3_get_autocommit(db_)) return {};  // the engine already rolled back
  return run(kRollback);
}

}  // namespace

namespace {

// Marks a database as this program's (PRAGMA application_id), so that another program's database
// is never taken for a set of data files.
constexpr int32_t kApplicationId = 0x51564442;  // "QVDB"

// quorvane_text(x): x as a valid, trimmed UTF-8 text whatever it holds: a blob's or a damaged
// text's bytes with every byte that begins no valid character replaced by U+FFFD, a number as
// its digits, NULL as the empty text.
void textFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_value* v = argv[0];
  const unsigned char* p = nullptr;
  int n = 0;
  if (sqlite3_value_type(v) == SQLITE_BLOB) {
    p = static_cast<const unsigned char*>(sqlite3_value_blob(v));
  } else if (sqlite3_value_type(v) != SQLITE_NULL) {
    p = sqlite3_value_text(v);
  }
  n = p ? sqlite3_value_bytes(v) : 0;
  std::string out;
  out.reserve(size_t(n));
  for (int i = 0; i < n;) {
    unsigned char c = p[i];
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    bool valid = len > 0 && i + len <= n && c != 0;
    for (int k = 1; valid && k < len; ++k) valid = (p[i + k] & 0xC0) == 0x80;
    if (valid && len > 1) {
      uint32_t cp = c & (0xFF >> (len + 1));
      for (int k = 1; k < len; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
      const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
      valid = cp >= least[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    if (valid) {
      out.append(reinterpret_cast<const char*>(p + i), size_t(len));
      i += len;
    } else {
      if (c != 0) out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

// Why the database cannot be taken as this program's data, "" when it can. A database without
// the mark that holds only tables of this program's shape (made before the mark existed) gets
// the mark now.
std::string ownership(sqlite3* db, const std::filesystem::path& file) {
  const std::string other = "the data file " + file.string() + " belongs to another program";
  Statement id;
  int rc = id.prepare(db, "PRAGMA application_id");
  if (rc == SQLITE_OK) rc = sqlite3_step(id.get());
  if (rc != SQLITE_ROW) return {};  // the first use reports what is wrong, with its cause
  int64_t mark = sqlite3_column_int64(id.get(), 0);
  if (mark == kApplicationId) return {};
  if (mark != 0) return other;
  Statement tables;
  rc = tables.prepare(db,
                      "SELECT count(*) FROM sqlite_schema s WHERE s.type IN ('table','view')"
                      " AND s.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
                      " AND (s.type='view' OR (SELECT group_concat(name, ',') FROM"
                      " (SELECT name FROM pragma_table_info(s.name) ORDER BY cid LIMIT 2))"
                      " IS NOT '_id,_version')");
  if (rc == SQLITE_OK) rc = sqlite3_step(tables.get());
  if (rc != SQLITE_ROW) return {};
  if (sqlite3_column_int64(tables.get(), 0) != 0) return other;
  // A database that cannot be written keeps working unmarked; its writes fail with their cause.
  sqlite3_exec(db, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str(), nullptr,
               nullptr, nullptr);
  return {};
}

bool emptyFile(const std::filesystem::path& p) {
  std::error_code ec;
  auto size = std::filesystem::file_size(p, ec);
  return !ec && size == 0;
}

}  // namespace

Status openStorage(const std::filesystem::path& dataDirectory, std::unique_ptr<Storage>& out,
                   const Options& options) {
  std::error_code ec;
  std::filesystem::create_directories(dataDirectory, ec);
  std::filesystem::path file = dataDirectory / kDatabaseFileName;
  std::filesystem::path wal = dataDirectory / (std::string(kDatabaseFileName) + "-wal");
  // A data file of no bytes whose log holds nothing either is not taken as a new, empty set of
  // data: something emptied it. Another station that is making the database this moment writes
  // its first page at once, so the test waits a moment for that first.
  std::string refusal;
  auto noData = [&] {
    std::error_code e;
    return emptyFile(file) && (!std::filesystem::exists(wal, e) || emptyFile(wal));
  };
  for (int tries = 0; noData() && tries < 10; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (noData()) refusal = "the data file " + file.string() + " is empty (0 bytes)";

  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(file.string().c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    Status s = driverError(db, rc, dataDirectory);
    sqlite3_close_v2(db);
    return s;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, options.busyTimeoutMs);
  sqlite3_create_function_v2(db, "quorvane_text", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                             textFunction, nullptr, nullptr, nullptr);
  // WAL lets stations read while another writes; NORMAL synchronisation keeps every committed
  // transaction through a killed process (a power cut can lose the last ones, never consistency).
  // The log is cut back to a few megabytes once a large transaction has been checkpointed, and
  // the page cache holds what a pass over several files and their keys touches, at most
  // kPageCacheKiB whatever the size of the files. Nothing is written to a file that is refused.
  if (refusal.empty()) {
    const std::string cacheSize = "PRAGMA cache_size=-" + std::to_string(kPageCacheKiB);
    const std::string logLimit = "PRAGMA journal_size_limit=" + std::to_string(kLogLimitBytes);
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                               cacheSize.c_str(), logLimit.c_str()}) {
      rc = sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
      if ((rc & 0xff) == SQLITE_NOTADB) {
        refusal = plainCause(db, rc, dataDirectory);
        break;
      }
      if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
        Status s = driverError(db, rc, dataDirectory);
        sqlite3_close_v2(db);
        return s;
      }
    }
  }
  if (refusal.empty()) refusal = ownership(db, file);
  out = std::make_unique<SqliteStorage>(dataDirectory, db, options, std::move(refusal));
  return {};
}

}  // namespace qv::files::sqlite
