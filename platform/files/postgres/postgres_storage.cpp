#include "platform/files/postgres/postgres_storage.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv::files::postgres {
namespace {

// Type numbers of the server's built-in types, as libpq is told them for parameters.
constexpr Oid kInt4 = 23;
constexpr Oid kInt8 = 20;
constexpr Oid kFloat8 = 701;
constexpr Oid kText = 25;

// Advisory lock classes (the first of the two 32-bit keys): one for the data files, one for the
// lock over all data that transactions take. The second key is a hash of the schema and label.
constexpr int32_t kFileLockClass = 0x51564631;  // "QVF1"
constexpr int32_t kGateLockClass = 0x51564731;  // "QVG1"

constexpr const char* kTableMark = "Quorvane data file";

// The mark a key's index carries: its definition as this program makes it, so that an index
// someone made differently under the same name reads as a damaged key.
std::string keyMark(const std::string& columns, bool unique) {
  return std::string("Quorvane key ") + (unique ? "unique " : "") + "(" + columns + ")";
}

int32_t lockKey(const std::string& schema, const std::string& label) {
  // FNV-1a over "schema.label": two sets of data in two schemas of one database never share a
  // lock, and a label's lock is the same number on every station.
  uint32_t h = 2166136261u;
  for (char c : schema + "." + label) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return static_cast<int32_t>(h);
}

// The column's type as the server names it (format_type).
std::string serverType(const ColumnDef& c) {
  switch (c.type) {
    case ColumnType::Text:
      return "character varying(" + std::to_string(c.width) + ")";
    case ColumnType::Long:
    case ColumnType::Date:
      return "integer";
    case ColumnType::Decimal:
      return "bigint";
    case ColumnType::Real:
      return "double precision";
  }
  return "";
}

std::string declaredType(const ColumnDef& c) {
  switch (c.type) {
    case ColumnType::Text:
      return "varchar(" + std::to_string(c.width) + ") COLLATE \"C\" NOT NULL DEFAULT ''";
    case ColumnType::Long:
    case ColumnType::Date:
      return "integer NOT NULL DEFAULT 0";
    case ColumnType::Decimal:
      return "bigint NOT NULL DEFAULT 0";
    case ColumnType::Real:
      return "double precision NOT NULL DEFAULT 0";
  }
  return "";
}

// Key text as the keys hold it: trailing blanks dropped, ASCII letters folded to lower case.
std::string keyText(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A message of the server or of libpq as one line: libpq breaks its own over several, with tabs.
std::string oneLine(std::string_view m) {
  std::string out;
  for (char c : m) {
    const bool blank = c == '\n' || c == '\t' || c == '\r' || c == ' ';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The values of one statement's parameters, in the text form the server reads.
class Params {
 public:
  void add(int64_t v) { push(std::to_string(v), kInt8); }
  void add32(int32_t v) { push(std::to_string(v), kInt4); }
  void add(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    push(buf, kFloat8);
  }
  void add(std::string v) { push(std::move(v), kText); }
  void add(const Datum& d) {
    if (const auto* i = std::get_if<int64_t>(&d)) {
      add(*i);
    } else if (const auto* r = std::get_if<double>(&d)) {
      add(*r);
    } else {
      add(std::get<std::string>(d));
    }
  }
  // A field's value, sent as its column's type whichever kind of number the driver holds it in,
  // so that every call of one prepared statement sends the same types.
  void addValue(const Datum& d, ColumnType type) {
    if (type == ColumnType::Text) {
      add(d);
    } else if (type == ColumnType::Real) {
      const auto* r = std::get_if<double>(&d);
      const auto* i = std::get_if<int64_t>(&d);
      add(r ? *r : i ? double(*i) : 0.0);
    } else {
      const auto* i = std::get_if<int64_t>(&d);
      const auto* r = std::get_if<double>(&d);
      add(i ? *i : r ? int64_t(*r) : int64_t{0});
    }
  }
  // A key component as the key compares it.
  void addKey(const Datum& d, ColumnType type) {
    if (type != ColumnType::Text) return addValue(d, type);
    const auto* t = std::get_if<std::string>(&d);
    add(keyText(t ? *t : std::string()));
  }
  int size() const { return int(values_.size()); }
  const Oid* types() const { return types_.data(); }
  std::vector<const char*> pointers() const {
    std::vector<const char*> p;
    p.reserve(values_.size());
    for (const auto& v : values_) p.push_back(v.c_str());
    return p;
  }

 private:
  void push(std::string v, Oid t) {
    values_.push_back(std::move(v));
    types_.push_back(t);
  }
  std::vector<std::string> values_;
  std::vector<Oid> types_;
};

std::string field(const PGresult* r, int row, int col) {
  return PQgetisnull(r, row, col) ? std::string() : std::string(PQgetvalue(r, row, col));
}

class PgStorage;

class PgTable final : public Table {
 public:
  // holdsUse: the table is an open of the file, whose use it gives up when it is destroyed.
  PgTable(PgStorage& storage, const TableDef& def, Access access, bool holdsUse = false);
  ~PgTable() override;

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

  // The text a key component is ordered by: lower(column) for texts, the column otherwise.
  std::string keyExpr(int column, const std::string& qualifier = {}) const;

 private:
  std::string selectList(std::span<const int> columns) const;
  std::string gate() const;
  // The records of a result into rows kept by the caller (see scanInto): rows[0..n).
  void readRows(const PGresult* r, std::span<const int> columns, std::vector<Row>& rows,
                size_t& n) const;
  const std::string& sqlFor(const std::string& cacheKey, const std::function<std::string()>& make);

  PgStorage& storage_;
  TableDef def_;
  std::string table_;                 // quoted label
  std::vector<std::string> columns_;  // quoted field names
  Access access_;
  bool holdsUse_;
  std::vector<int> allColumns_;
  std::unordered_map<std::string, std::string> sql_;
};

class PgStorage final : public Storage {
 public:
  PgStorage(PGconn* conn, const Options& options) : conn_(conn), options_(options) {
    std::random_device rd;
    random_.seed((uint64_t(rd()) << 32) ^ rd());
  }
  ~PgStorage() override { PQfinish(conn_); }

  Status connect();

  Status open(const TableDef& def, Access access, std::unique_ptr<Table>& out) override;
  Status create(const TableDef& def) override;
  Status rebuildKeys(const TableDef& def) override;
  Status begin(int waitSeconds) override;
  Status commit() override;
  Status rollback() override;
  bool inTransaction() const override { return inTransaction_; }
  std::string location() const override { return location_; }

  // Runs a statement with parameters, prepared once per connection and text.
  Result run(const std::string& sql, const Params& params);
  // Runs a statement that takes no values (the definitions of tables and keys).
  Result runPlain(const std::string& sql);
  Status failure(const PGresult* r, const std::string& label = {});
  Status check(const Result& r, const std::string& label = {}) {
    ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return {};
    return failure(r.get(), label);
  }
  std::string ident(const std::string& name) const;
  std::string literal(const std::string& text) const;
  int64_t freshVersion() {
    int64_t v = int64_t(random_() & uint64_t(std::numeric_limits<int64_t>::max()));
    return v == 0 ? 1 : v;
  }
  void addGate(Params& p) const {
    p.add32(kGateLockClass);
    p.add32(gateKey_);
  }
  void release(const std::string& label);
  Status buildKeys(const TableDef& def);

 private:
  struct Use {
    int shared = 0;
    bool exclusive = false;
  };
  // Takes the server's lock of a data file for this station, without waiting.
  Status lockFile(const std::string& label, bool exclusive);
  Status unlockFile(const std::string& label, bool exclusive);
  Status checkLayout(const TableDef& def);
  Status createTable(const TableDef& def);
  template <typename Body>
  Status atomically(Body body) {
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) return body();
    Status s = check(runPlain("BEGIN"));
    if (!s.ok()) return s;
    s = body();
    if (s.ok()) {
      s = check(runPlain("COMMIT"));
    } else {
      [[maybe_unused]] Result r = runPlain("ROLLBACK");
    }
    return s;
  }
  void retryUnlocks();
  bool usable();
  static Status lostTransaction() {
    return Status{kDriverError, "PostgreSQL connection",
                  "the connection to the server was lost during a transaction, which the server "
                  "undid"};
  }

  PGconn* conn_;
  Options options_;
  std::string schema_;
  std::string location_;
  int32_t gateKey_ = 0;
  bool inTransaction_ = false;
  bool reconnecting_ = false;
  Status lost_;     // why the station cannot go on on this server
  Status pending_;  // why the last connection attempt failed
  std::map<std::string, Use> uses_;
  // Locks whose release failed inside a failed transaction; released once it ends.
  std::vector<std::pair<std::string, bool>> pendingUnlocks_;
  std::set<std::string> damaged_;
  std::unordered_map<std::string, std::string> prepared_;
  std::mt19937_64 random_;

  friend class PgTable;
};

// ---- PgStorage ----

std::string PgStorage::ident(const std::string& name) const {
  char* q = PQescapeIdentifier(conn_, name.c_str(), name.size());
  std::string out = q ? q : "\"\"";
  PQfreemem(q);
  return out;
}

std::string PgStorage::literal(const std::string& text) const {
  char* q = PQescapeLiteral(conn_, text.c_str(), text.size());
  std::string out = q ? q : "''";
  PQfreemem(q);
  return out;
}

// A connection the server or the network ended is made again before the next statement, unless a
// transaction was under way: that one is gone with the connection (the server undid it), and
// fails until the program rolls it back. The station's uses of its files are taken again with
// the new connection; where another station took a file meanwhile, the station cannot go on.
bool PgStorage::usable() {
  if (!lost_.ok()) return false;
  if (PQstatus(conn_) == CONNECTION_OK || reconnecting_) return true;
  if (inTransaction_) {
    pending_ = lostTransaction();
    return false;
  }
  PQreset(conn_);
  if (PQstatus(conn_) != CONNECTION_OK) {
    std::string m = oneLine(PQerrorMessage(conn_));
    pending_ = Status{kDriverError, "PostgreSQL connection", m};
    return false;
  }
  reconnecting_ = true;
  prepared_.clear();
  pendingUnlocks_.clear();
  Status s = connect();
  for (auto it = uses_.begin(); s.ok() && it != uses_.end(); ++it) {
    if (it->second.shared == 0 && !it->second.exclusive) continue;  // an open still under way
    s = lockFile(it->first, it->second.exclusive);
    if (s.code == kAccessDenied)
      s = Status{kDriverError, "PostgreSQL connection",
                 "the connection to the server was lost, and another station has taken " +
                     it->first + " since"};
  }
  reconnecting_ = false;
  if (!s.ok()) {
    lost_ = s;
    return false;
  }
  return true;
}

Result PgStorage::run(const std::string& sql, const Params& params) {
  if (!usable()) return nullptr;
  auto it = prepared_.find(sql);
  if (it == prepared_.end()) {
    std::string name = "qv" + std::to_string(prepared_.size() + 1);
    Result prep(PQprepare(conn_, name.c_str(), sql.c_str(), params.size(), params.types()));
    if (!prep || PQresultStatus(prep.get()) != PGRES_COMMAND_OK) return prep;
    it = prepared_.emplace(sql, std::move(name)).first;
  }
  std::vector<const char*> values = params.pointers();
  return Result(
      PQexecPrepared(conn_, it->second.c_str(), params.size(), values.data(), nullptr, nullptr, 0));
}

Result PgStorage::runPlain(const std::string& sql) {
  if (!usable()) return nullptr;
  return Result(PQexecParams(conn_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
}

Status PgStorage::failure(const PGresult* r, const std::string& label) {
  if (!r && !lost_.ok()) return lost_;
  if (!r && !pending_.ok()) return std::exchange(pending_, Status{});
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  std::string code = state ? state : "connection";
  std::string message = oneLine(primary ? primary : PQerrorMessage(conn_));
  if (code == "23505") return Status::of(kDuplicateKey);
  // The server's own report of a damaged page of a table or an index: the keys are rebuilt
  // (which rewrites every index from the records), and meanwhile the file is not used.
  if (code == "XX001" || code == "XX002") {
    if (!label.empty()) damaged_.insert(label);
    return Status{kKeysDamaged, "PostgreSQL " + code, message};
  }
  return Status{kDriverError, "PostgreSQL " + code, message};
}

Status PgStorage::connect() {
  if (PQstatus(conn_) != CONNECTION_OK) {
    std::string m = oneLine(PQerrorMessage(conn_));
    return Status{kDriverError, "PostgreSQL connection", m};
  }
  Result r = runPlain("SELECT current_schema(), current_database()");
  Status s = check(r);
  if (!s.ok()) return s;
  if (PQgetisnull(r.get(), 0, 0))
    return Status{kDriverError, "PostgreSQL schema",
                  "the connection's search path names no schema that exists to keep the data "
                  "files in"};
  schema_ = field(r.get(), 0, 0);
  const std::string database = field(r.get(), 0, 1);
  const char* host = PQhost(conn_);
  std::string where = host && *host ? std::string(host) : std::string("the local server");
  location_ = "database " + database + " (schema " + schema_ + ") on " + where;
  if (const char* port = PQport(conn_); port && *port) location_ += " port " + std::string(port);
  gateKey_ = lockKey(schema_, "");
  // An ordinary write waits this long for another station's transaction.
  Params p;
  p.add(std::to_string(std::max(1, options_.busyTimeoutMs)) + "ms");
  return check(run("SELECT set_config('lock_timeout', $1, false)", p));
}

Status PgStorage::lockFile(const std::string& label, bool exclusive) {
  Params p;
  p.add32(kFileLockClass);
  p.add32(lockKey(schema_, label));
  Result r = run(exclusive ? "SELECT pg_try_advisory_lock($1, $2)"
                           : "SELECT pg_try_advisory_lock_shared($1, $2)",
                 p);
  Status s = check(r);
  if (!s.ok()) return s;
  return field(r.get(), 0, 0) == "t" ? Status{} : Status::of(kAccessDenied);
}

Status PgStorage::unlockFile(const std::string& label, bool exclusive) {
  Params p;
  p.add32(kFileLockClass);
  p.add32(lockKey(schema_, label));
  return check(run(
      exclusive ? "SELECT pg_advisory_unlock($1, $2)" : "SELECT pg_advisory_unlock_shared($1, $2)",
      p));
}

void PgStorage::release(const std::string& label) {
  auto it = uses_.find(label);
  if (it == uses_.end()) return;
  bool exclusive = it->second.exclusive;
  if (exclusive) {
    it->second.exclusive = false;
  } else if (--it->second.shared > 0) {
    return;
  }
  uses_.erase(it);
  if (!unlockFile(label, exclusive).ok()) pendingUnlocks_.emplace_back(label, exclusive);
}

void PgStorage::retryUnlocks() {
  auto pending = std::move(pendingUnlocks_);
  pendingUnlocks_.clear();
  for (auto& [label, exclusive] : pending)
    if (!uses_.count(label) && !unlockFile(label, exclusive).ok())
      pendingUnlocks_.emplace_back(label, exclusive);
}

Status PgStorage::open(const TableDef& def, Access access, std::unique_ptr<Table>& out) {
  // This station's own uses exclude each other as another station's would: the server never
  // refuses a session a lock it holds already.
  Use& use = uses_[def.label];
  const bool exclusive = access == Access::Exclusive;
  if (use.exclusive || (exclusive && use.shared > 0)) return Status::of(kAccessDenied);
  if (use.shared == 0) {
    Status s = lockFile(def.label, exclusive);
    if (!s.ok()) {
      uses_.erase(def.label);
      return s;
    }
  }
  if (exclusive) {
    use.exclusive = true;
  } else {
    ++use.shared;
  }
  Status s = checkLayout(def);
  if (s.ok() && damaged_.count(def.label))
    s = Status{kKeysDamaged, {}, "damage was met while " + def.label + " was being read"};
  if (!s.ok()) {
    release(def.label);
    return s;
  }
  out = std::make_unique<PgTable>(*this, def, access, true);
  return {};
}

// The table must be this program's, with the columns and keys as declared (names, server types,
// field kinds, uniqueness, definitions), each index usable. The server's catalogue changes only
// under the file's exclusive lock, which no station can take while this one holds the file.
Status PgStorage::checkLayout(const TableDef& def) {
  Params p;
  p.add(def.label);
  Result t = run(
      "SELECT c.oid, c.relkind, coalesce(obj_description(c.oid, 'pg_class'), '') FROM pg_class c"
      " WHERE c.relnamespace = (SELECT n.oid FROM pg_namespace n WHERE n.nspname ="
      " current_schema()) AND c.relname = $1",
      p);
  Status s = check(t);
  if (!s.ok()) return s;
  if (PQntuples(t.get()) == 0) return Status::of(kNoSuchFile);
  const std::string foreign =
      "the table " + def.label + " in schema " + schema_ + " belongs to another program";
  if (field(t.get(), 0, 1) != "r" || field(t.get(), 0, 2) != kTableMark)
    return Status{kBadLayout, {}, foreign};
  const int64_t oid = std::strtoll(PQgetvalue(t.get(), 0, 0), nullptr, 10);

  Params q;
  q.add(oid);
  Result c =
      run("SELECT a.attname, format_type(a.atttypid, a.atttypmod),"
          " coalesce(col_description(a.attrelid, a.attnum), ''), a.attnotnull FROM pg_attribute a"
          " WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
          q);
  s = check(c);
  if (!s.ok()) return s;
  const std::string unlike = "the table " + def.label + " in schema " + schema_ +
                             " does not have the fields this program declares";
  if (PQntuples(c.get()) != int(def.columns.size()) + 2) return Status{kBadLayout, {}, unlike};
  if (field(c.get(), 0, 0) != "_id" || field(c.get(), 0, 1) != "bigint" ||
      field(c.get(), 1, 0) != "_version" || field(c.get(), 1, 1) != "bigint")
    return Status{kBadLayout, {}, unlike};
  for (size_t i = 0; i < def.columns.size(); ++i) {
    const int row = int(i) + 2;
    const ColumnDef& col = def.columns[i];
    if (field(c.get(), row, 0) != col.name || field(c.get(), row, 1) != serverType(col) ||
        field(c.get(), row, 2) != columnKindName(col) || field(c.get(), row, 3) != "t")
      return Status{kBadLayout, {}, unlike};
  }

  Result k =
      run("SELECT ic.relname, i.indisunique, i.indisvalid AND i.indisready,"
          " coalesce(obj_description(ic.oid, 'pg_class'), '') FROM pg_index i"
          " JOIN pg_class ic ON ic.oid = i.indexrelid WHERE i.indrelid = $1::oid",
          q);
  s = check(k);
  if (!s.ok()) return s;
  std::map<std::string, int> present;
  for (int i = 0; i < PQntuples(k.get()); ++i) present[field(k.get(), i, 0)] = i;
  PgTable shape(*this, def, Access::Shared);
  for (const auto& key : def.keys) {
    auto it = present.find(key.name);
    if (it == present.end())
      return Status{kKeysDamaged, {}, "the key " + key.name + " of " + def.label + " is missing"};
    std::string cols;
    for (int comp : key.components) cols += shape.keyExpr(comp) + ",";
    if (!key.unique) cols += "\"_id\",";
    cols.pop_back();
    if (field(k.get(), it->second, 1) != (key.unique ? "t" : "f") ||
        field(k.get(), it->second, 2) != "t" ||
        field(k.get(), it->second, 3) != keyMark(cols, key.unique))
      return Status{
          kKeysDamaged,
          {},
          "the key " + key.name + " of " + def.label + " is not as this program makes it"};
  }
  return {};
}

Status PgStorage::createTable(const TableDef& def) {
  const std::string table = ident(def.label);
  std::string sql = "CREATE TABLE " + table +
                    " (\"_id\" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
                    " \"_version\" bigint NOT NULL DEFAULT 0";
  for (const auto& c : def.columns) sql += ", " + ident(c.name) + " " + declaredType(c);
  sql += ")";
  Status s = check(runPlain(sql));
  if (!s.ok()) return s;
  s = check(runPlain("COMMENT ON TABLE " + table + " IS " + literal(kTableMark)));
  for (size_t i = 0; s.ok() && i < def.columns.size(); ++i)
    s = check(runPlain("COMMENT ON COLUMN " + table + "." + ident(def.columns[i].name) + " IS " +
                       literal(columnKindName(def.columns[i]))));
  return s;
}

Status PgStorage::buildKeys(const TableDef& def) {
  PgTable shape(*this, def, Access::Shared);
  Status s = atomically([&]() -> Status {
    for (const auto& key : def.keys) {
      Status st = check(runPlain("DROP INDEX IF EXISTS " + ident(key.name)));
      if (!st.ok()) return st;
    }
    for (const auto& key : def.keys) {
      std::string cols;
      for (int comp : key.components) cols += shape.keyExpr(comp) + ",";
      if (!key.unique) cols += "\"_id\",";
      cols.pop_back();
      Status st =
          check(runPlain(std::string(key.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                         ident(key.name) + " ON " + ident(def.label) + " (" + cols + ")"));
      if (!st.ok()) return st;
      st = check(runPlain("COMMENT ON INDEX " + ident(key.name) + " IS " +
                          literal(keyMark(cols, key.unique))));
      if (!st.ok()) return st;
    }
    return {};
  });
  if (s.ok()) damaged_.erase(def.label);
  return s;
}

Status PgStorage::create(const TableDef& def) {
  if (uses_.count(def.label)) return Status::of(kAccessDenied);
  Status s = lockFile(def.label, true);
  if (!s.ok()) return s;
  s = atomically([&]() -> Status {
    Status st = check(runPlain("DROP TABLE IF EXISTS " + ident(def.label)));
    if (st.ok()) st = createTable(def);
    if (st.ok()) st = buildKeys(def);
    return st;
  });
  if (!unlockFile(def.label, true).ok()) pendingUnlocks_.emplace_back(def.label, true);
  return s;
}

Status PgStorage::rebuildKeys(const TableDef& def) {
  if (uses_.count(def.label)) return Status::of(kAccessDenied);
  Status s = lockFile(def.label, true);
  if (!s.ok()) return s;
  s = buildKeys(def);
  if (!unlockFile(def.label, true).ok()) pendingUnlocks_.emplace_back(def.label, true);
  return s;
}

Status PgStorage::begin(int waitSeconds) {
  if (inTransaction_) return Status::of(kTransactionActive);
  Status s = check(runPlain("BEGIN"));
  if (!s.ok()) return s;
  Params p;
  addGate(p);
  Result r;
  if (waitSeconds <= 0) {
    r = run("SELECT pg_try_advisory_xact_lock($1, $2)", p);
  } else {
    Params t;
    t.add(std::to_string(waitSeconds * 1000) + "ms");
    s = check(run("SELECT set_config('lock_timeout', $1, true)", t));
    if (s.ok()) r = run("SELECT pg_advisory_xact_lock($1, $2)", p);
  }
  if (s.ok()) s = check(r);
  const bool locked = s.ok() && (waitSeconds > 0 || field(r.get(), 0, 0) == "t");
  if (!locked) {
    [[maybe_unused]] Result undo = runPlain("ROLLBACK");
    if (s.ok() || s.driverCode == "PostgreSQL 55P03") return Status::of(kFilesLocked);
    return s;
  }
  inTransaction_ = true;
  return {};
}

Status PgStorage::commit() {
  if (!inTransaction_) return Status::of(kNoTransaction);
  inTransaction_ = false;
  // Never a commit on a new connection: the transaction went with the old one.
  if (PQstatus(conn_) != CONNECTION_OK) return lostTransaction();
  Result r = runPlain("COMMIT");
  Status s = check(r);
  // The server answers a commit of a transaction that an earlier failure ended with a rollback.
  if (s.ok() && std::strcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
    s = Status{kDriverError, "PostgreSQL 25P02",
               "the transaction was rolled back after an earlier failure"};
  if (PQtransactionStatus(conn_) != PQTRANS_IDLE) {
    [[maybe_unused]] Result undo = runPlain("ROLLBACK");
  }
  retryUnlocks();
  return s;
}

Status PgStorage::rollback() {
  if (!inTransaction_) return Status::of(kNoTransaction);
  inTransaction_ = false;
  if (PQstatus(conn_) != CONNECTION_OK) {
    // The server undid the transaction when its connection went; the next statement connects
    // again.
    return {};
  }
  Status s = check(runPlain("ROLLBACK"));
  retryUnlocks();
  return s;
}

// ---- PgTable ----

PgTable::PgTable(PgStorage& storage, const TableDef& def, Access access, bool holdsUse)
    : storage_(storage),
      def_(def),
      table_(storage.ident(def.label)),
      access_(access),
      holdsUse_(holdsUse) {
  for (int i = 0; i < int(def_.columns.size()); ++i) {
    allColumns_.push_back(i);
    columns_.push_back(storage.ident(def_.columns[size_t(i)].name));
  }
}

PgTable::~PgTable() {
  if (holdsUse_) storage_.release(def_.label);
}

std::string PgTable::keyExpr(int column, const std::string& qualifier) const {
  const std::string q = qualifier + columns_[size_t(column)];
  return def_.columns[size_t(column)].type == ColumnType::Text ? "lower(" + q + ")" : q;
}

std::string PgTable::selectList(std::span<const int> columns) const {
  std::string s = "\"_id\",\"_version\"";
  for (int c : columns) s += "," + columns_[size_t(c)];
  return s;
}

std::string PgTable::gate() const {
  return "WITH gate AS MATERIALIZED (SELECT pg_advisory_xact_lock_shared($1, $2)) ";
}

const std::string& PgTable::sqlFor(const std::string& cacheKey,
                                   const std::function<std::string()>& make) {
  auto it = sql_.find(cacheKey);
  if (it == sql_.end()) it = sql_.emplace(cacheKey, make()).first;
  return it->second;
}

void PgTable::readRows(const PGresult* r, std::span<const int> columns, std::vector<Row>& rows,
                       size_t& n) const {
  n = size_t(PQntuples(r));
  if (rows.size() < n) rows.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const int at = int(i);
    Row& row = rows[i];
    row.id = std::strtoll(PQgetvalue(r, at, 0), nullptr, 10);
    row.version = std::strtoll(PQgetvalue(r, at, 1), nullptr, 10);
    row.values.resize(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
      const int field = int(c) + 2;
      const char* v = PQgetvalue(r, at, field);
      Datum& d = row.values[c];
      switch (def_.columns[size_t(columns[c])].type) {
        case ColumnType::Text: {
          // Into the text the row held before, so that a kept row allocates nothing.
          std::string* t = std::get_if<std::string>(&d);
          if (!t) t = &d.emplace<std::string>();
          t->assign(v, size_t(PQgetlength(r, at, field)));
          break;
        }
        case ColumnType::Real:
          d = std::strtod(v, nullptr);
          break;
        default:
          d = int64_t(std::strtoll(v, nullptr, 10));
          break;
      }
    }
  }
}

Status PgTable::insert(Row& row) {
  const std::string& sql = sqlFor("insert", [&] {
    std::string cols = "\"_version\"", values = "$3";
    for (size_t i = 0; i < columns_.size(); ++i) {
      cols += "," + columns_[i];
      values += ",$" + std::to_string(i + 4);
    }
    // A value that a unique key holds already adds nothing, without ending the transaction
    // around the write as an error would.
    return gate() + "INSERT INTO " + table_ + " (" + cols + ") SELECT " + values +
           " FROM gate ON CONFLICT DO NOTHING RETURNING \"_id\"";
  });
  Params p;
  storage_.addGate(p);
  const int64_t version = storage_.freshVersion();
  p.add(version);
  for (size_t i = 0; i < def_.columns.size(); ++i) p.addValue(row.values[i], def_.columns[i].type);
  Result r = storage_.run(sql, p);
  Status s = storage_.check(r, def_.label);
  if (!s.ok()) return s;
  if (PQntuples(r.get()) == 0) return Status::of(kDuplicateKey);
  row.id = std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
  row.version = version;
  return {};
}

Status PgTable::update(Row& row, const int64_t* expectedVersion, const std::vector<int>* columns) {
  // Only the columns that changed are written; a unique key whose value would then be held twice
  // is tested in the same statement, so that the write fails without an error that would end
  // the station's transaction.
  const std::vector<int>& cols = columns ? *columns : allColumns_;
  std::vector<const KeyDef*> guarded;
  for (const auto& k : def_.keys) {
    if (!k.unique) continue;
    for (int c : k.components)
      if (std::find(cols.begin(), cols.end(), c) != cols.end()) {
        guarded.push_back(&k);
        break;
      }
  }
  std::string cacheKey = expectedVersion ? "update-watched:" : "update:";
  for (int c : cols) cacheKey += std::to_string(c) + ",";
  const std::string& sql = sqlFor(cacheKey, [&] {
    int n = 3;
    std::string s = gate() + "UPDATE " + table_ + " t SET \"_version\"=$" + std::to_string(n++);
    for (int c : cols) s += "," + columns_[size_t(c)] + "=$" + std::to_string(n++);
    s += " FROM gate WHERE t.\"_id\"=$" + std::to_string(n++);
    if (expectedVersion) s += " AND t.\"_version\"=$" + std::to_string(n++);
    for (const KeyDef* k : guarded) {
      s += " AND NOT EXISTS (SELECT 1 FROM " + table_ + " o WHERE o.\"_id\"<>t.\"_id\"";
      for (int c : k->components) {
        s += " AND " + keyExpr(c, "o.") + "=$" + std::to_string(n++);
        if (def_.columns[size_t(c)].type == ColumnType::Text) s += " COLLATE \"C\"";
      }
      s += ")";
    }
    return s;
  });
  Params p;
  storage_.addGate(p);
  const int64_t version = storage_.freshVersion();
  p.add(version);
  for (int c : cols) p.addValue(row.values[size_t(c)], def_.columns[size_t(c)].type);
  p.add(row.id);
  if (expectedVersion) p.add(*expectedVersion);
  for (const KeyDef* k : guarded)
    for (int c : k->components) p.addKey(row.values[size_t(c)], def_.columns[size_t(c)].type);
  Result r = storage_.run(sql, p);
  Status s = storage_.check(r, def_.label);
  if (!s.ok()) return s;
  if (std::strcmp(PQcmdTuples(r.get()), "0") == 0) {
    // Nothing written: the record is gone, another station wrote it, or a key refused the value.
    Params q;
    q.add(row.id);
    Result v = storage_.run("SELECT \"_version\" FROM " + table_ + " WHERE \"_id\"=$1", q);
    s = storage_.check(v, def_.label);
    if (!s.ok()) return s;
    if (PQntuples(v.get()) == 0) return Status::of(expectedVersion ? kChangedByOther : kNoRecord);
    if (expectedVersion && std::strtoll(PQgetvalue(v.get(), 0, 0), nullptr, 10) != *expectedVersion)
      return Status::of(kChangedByOther);
    return Status::of(guarded.empty() ? kNoRecord : kDuplicateKey);
  }
  row.version = version;
  return {};
}

Status PgTable::remove(int64_t id, const int64_t* expectedVersion) {
  const std::string& sql = sqlFor(expectedVersion ? "delete-watched" : "delete", [&] {
    std::string s = gate() + "DELETE FROM " + table_ + " t USING gate WHERE t.\"_id\"=$3";
    if (expectedVersion) s += " AND t.\"_version\"=$4";
    return s;
  });
  Params p;
  storage_.addGate(p);
  p.add(id);
  if (expectedVersion) p.add(*expectedVersion);
  Result r = storage_.run(sql, p);
  Status s = storage_.check(r, def_.label);
  if (!s.ok()) return s;
  if (std::strcmp(PQcmdTuples(r.get()), "0") == 0)
    return Status::of(expectedVersion ? kChangedByOther : kNoRecord);
  return {};
}

Status PgTable::fetch(int64_t id, std::span<const int> columns, Row& out) {
  if (columns.empty()) columns = allColumns_;
  std::string cacheKey = "fetch:";
  for (int c : columns) cacheKey += std::to_string(c) + ",";
  const std::string& sql = sqlFor(cacheKey, [&] {
    return "SELECT " + selectList(columns) + " FROM " + table_ + " WHERE \"_id\"=$1";
  });
  Params p;
  p.add(id);
  Result r = storage_.run(sql, p);
  Status s = storage_.check(r, def_.label);
  if (!s.ok()) return s;
  if (PQntuples(r.get()) == 0) return Status::of(kNoRecord);
  std::vector<Row> rows;
  size_t n = 0;
  readRows(r.get(), columns, rows, n);
  out = std::move(rows.front());
  return {};
}

Status PgTable::scan(const Scan& sc, std::vector<Row>& out) { return scanThroughScanInto(sc, out); }

Status PgTable::scanInto(const Scan& sc, std::vector<Row>& rows, size_t& n) {
  n = 0;
  std::span<const int> columns =
      sc.columns.empty() ? std::span<const int>(allColumns_) : sc.columns;
  const bool fileOrder = sc.key == kFileOrder;
  const std::vector<int> none;
  const std::vector<int>& comps = fileOrder ? none : def_.keys[size_t(sc.key)].components;
  const size_t prefix = std::min(sc.prefix.size(), comps.size());

  std::string cacheKey = "scan:" + std::to_string(sc.key) + ":";
  for (int c : columns) cacheKey += std::to_string(c) + ",";
  cacheKey += ":" + std::to_string(prefix) + (sc.hasBound ? (sc.inclusive ? "I" : "X") : "-") +
              (sc.descending ? "D" : "A") + std::to_string(sc.limit);
  const std::string& sql = sqlFor(cacheKey, [&] {
    int next = 1;
    auto param = [&](int column) {
      std::string s = "$" + std::to_string(next++);
      if (def_.columns[size_t(column)].type == ColumnType::Text) s += " COLLATE \"C\"";
      return s;
    };
    std::string s = "SELECT " + selectList(columns) + " FROM " + table_;
    std::string where;
    for (size_t i = 0; i < prefix; ++i) {
      if (!where.empty()) where += " AND ";
      where += keyExpr(comps[i]) + "=" + param(comps[i]);
    }
    if (sc.hasBound) {
      std::string lhs, rhs;
      for (size_t i = prefix; i < comps.size(); ++i) {
        lhs += keyExpr(comps[i]) + ",";
        rhs += param(comps[i]) + ",";
      }
      lhs += "\"_id\"";
      rhs += "$" + std::to_string(next++);
      const char* op = sc.descending ? (sc.inclusive ? "<=" : "<") : (sc.inclusive ? ">=" : ">");
      if (!where.empty()) where += " AND ";
      where += prefix == comps.size() ? lhs + op + rhs : "(" + lhs + ")" + op + "(" + rhs + ")";
    }
    if (!where.empty()) s += " WHERE " + where;
    s += " ORDER BY ";
    const char* dir = sc.descending ? " DESC," : ",";
    for (size_t i = prefix; i < comps.size(); ++i) s += keyExpr(comps[i]) + dir;
    // The read-ahead size is the driver's own number, not a value: written into the statement,
    // it lets the server keep one plan for it instead of planning every read afresh.
    s += std::string("\"_id\"") + (sc.descending ? " DESC" : "") + " LIMIT " +
         std::to_string(std::max(1, sc.limit));
    return s;
  });
  Params p;
  for (size_t i = 0; i < prefix; ++i) p.addKey(sc.prefix[i], def_.columns[size_t(comps[i])].type);
  if (sc.hasBound) {
    for (size_t i = prefix; i < comps.size(); ++i)
      p.addKey(sc.boundKey[i], def_.columns[size_t(comps[i])].type);
    p.add(sc.boundId);
  }
  Result r = storage_.run(sql, p);
  Status s = storage_.check(r, def_.label);
  if (!s.ok()) return s;
  readRows(r.get(), columns, rows, n);
  return {};
}

Status PgTable::count(int64_t& records) {
  Result r = storage_.run(sqlFor("count", [&] { return "SELECT count(*) FROM " + table_; }), {});
  Status s = storage_.check(r, def_.label);
  if (!s.ok()) return s;
  records = std::strtoll(PQgetvalue(r.get(), 0, 0), nullptr, 10);
  return {};
}

Status PgTable::empty() {
  if (access_ != Access::Exclusive) return Status::of(kAccessDenied);
  Params p;
  storage_.addGate(p);
  return storage_.check(
      storage_.run(
          sqlFor("empty", [&] { return gate() + "DELETE FROM " + table_ + " USING gate"; }), p),
      def_.label);
}

Status PgTable::rebuildKeys() {
  if (access_ != Access::Exclusive) return Status::of(kAccessDenied);
  return storage_.buildKeys(def_);
}

}  // namespace

bool isConnectionText(std::string_view location) {
  if (location.starts_with("postgresql://") || location.starts_with("postgres://")) return true;
  if (location.find('=') == std::string_view::npos) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::path(location), ec)) return false;
  char* error = nullptr;
  PQconninfoOption* opts = PQconninfoParse(std::string(location).c_str(), &error);
  PQfreemem(error);
  if (!opts) return false;
  PQconninfoFree(opts);
  return true;
}

std::string describeConnection(const std::string& connection) {
  char* error = nullptr;
  PQconninfoOption* opts = PQconninfoParse(connection.c_str(), &error);
  PQfreemem(error);
  if (!opts) return "a database server (the connection text cannot be read)";
  std::map<std::string, std::string> v;
  for (PQconninfoOption* o = opts; o->keyword; ++o)
    if (o->val && *o->val) v[o->keyword] = o->val;
  PQconninfoFree(opts);
  std::string out = v.count("service")  ? "the database service " + v["service"]
                    : v.count("dbname") ? "the database " + v["dbname"]
                                        : std::string("the default database");
  if (v.count("host")) out += " on host " + v["host"];
  if (v.count("port")) out += " port " + v["port"];
  if (v.count("user")) out += " as " + v["user"];
  return out;
}

Status openStorage(const std::string& connection, std::unique_ptr<Storage>& out,
                   const Options& options) {
  char* error = nullptr;
  PQconninfoOption* opts = PQconninfoParse(connection.c_str(), &error);
  if (!opts) {
    std::string m = oneLine(error ? error : "the connection text cannot be read");
    PQfreemem(error);
    return Status{kDriverError, "PostgreSQL connection", m};
  }
  bool password = false;
  for (PQconninfoOption* o = opts; o->keyword; ++o)
    if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) password = true;
  PQconninfoFree(opts);
  if (password)
    return Status{kDriverError, "PostgreSQL connection",
                  "the connection text holds a password; keep it in the password file "
                  "(~/.pgpass) or the service file instead"};

  // The connection text is expanded by libpq itself (URI, keywords, service file); the program
  // adds only its name and the encoding it works in.
  const char* keywords[] = {"dbname", "fallback_application_name", "client_encoding", nullptr};
  const char* values[] = {connection.c_str(), "quorvane", "UTF8", nullptr};
  PGconn* conn = PQconnectdbParams(keywords, values, 1);
  if (!conn)
    return Status{kDriverError, "PostgreSQL connection", "out of memory for the connection"};
  // The server's notices ("index does not exist, skipping") are no failure and the program
  // keeps no log: they are dropped rather than printed.
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  auto storage = std::make_unique<PgStorage>(conn, options);
  Status s = storage->connect();
  if (!s.ok()) return s;
  out = std::move(storage);
  return {};
}

}  // namespace qv::files::postgres
