/*
 * Does the benchmarks' reads and updates directly through the SQLite C API on an existing database
 * file. Direct keeps one connection and four prepared statements for its lifetime; each method
 * binds, steps and then resets a statement so that it can be used again. passStep works from a
 * queue of up to 64 records and remembers the key of the last one taken, which restartPass clears.
 * resetItemsDirectly uses a connection of its own and walks the item table by _id, committing in
 * groups.
 */
#include "bench/direct_sqlite.h"

#include <sqlite3.h>

#include <cstdint>
#include <deque>
#include <stdexcept>

namespace qv::bench {

struct Direct::Impl {
  sqlite3* db = nullptr;
  sqlite3_stmt* page = nullptr;
  sqlite3_stmt* after = nullptr;
  sqlite3_stmt* batch = nullptr;
  sqlite3_stmt* update = nullptr;
  struct Pending {
    int64_t id;
    std::string number;
    double sales;
  };
  std::deque<Pending> ahead;
  std::string passNumber;
  int64_t passId = INT64_MIN;

  // The persistent flag tells SQLite that the statement will be kept and reused many times.
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
    return s;
  }
};

Direct::Direct(const std::filesystem::path& database) : impl_(std::make_unique<Impl>()) {
  // Without the create flag a missing file is an error instead of a new, empty database.
  if (sqlite3_open_v2(database.string().c_str(), &impl_->db, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK)
    throw std::runtime_error("cannot open " + database.string());
  sqlite3_exec(impl_->db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr,
               nullptr);
  // Waits up to 5000 milliseconds for a lock held by another connection before a statement fails
  // as busy.
  sqlite3_busy_timeout(impl_->db, 5000);
  impl_->page = impl_->prepare(
      "SELECT _id, CUSTNUMBER, COMPANY, PDSALES, DEDUCT, TAX1, TAX2, TOTALSALES FROM CUSTOMER "
      "WHERE CUSTNUMBER >= ?1 ORDER BY CUSTNUMBER, _id LIMIT 20");
  // Comparing the pair (CUSTNUMBER, _id) steps through records that share a customer number one by
  // one; comparing the number alone would skip the rest of them.
  impl_->after = impl_->prepare(
      "SELECT _id, CUSTNUMBER, COMPANY, PDSALES, DEDUCT, TAX1, TAX2, TOTALSALES FROM CUSTOMER "
      "WHERE (CUSTNUMBER, _id) > (?1, ?2) ORDER BY CUSTNUMBER, _id LIMIT 1");
  impl_->batch = impl_->prepare(
      "SELECT _id, CUSTNUMBER, PDSALES FROM CUSTOMER WHERE (CUSTNUMBER, _id) > (?1, ?2) "
      "ORDER BY CUSTNUMBER, _id LIMIT 64");
  impl_->update = impl_->prepare("UPDATE CUSTOMER SET PDSALES = ?1, _version = ?2 WHERE _id = ?3");
}

// The statements are finalized before the connection they belong to is closed; finalizing a null
// statement does nothing.
Direct::~Direct() {
  for (sqlite3_stmt* s : {impl_->page, impl_->after, impl_->batch, impl_->update})
    sqlite3_finalize(s);
  sqlite3_close_v2(impl_->db);
}

int Direct::pageFill(const std::string& from) {
  sqlite3_stmt* s = impl_->page;
  // No copy of the text is needed, since from outlives the stepping and the next call binds its
  // own text before it steps.
  sqlite3_bind_text(s, 1, from.data(), int(from.size()), SQLITE_STATIC);
  int n = 0;
  while (sqlite3_step(s) == SQLITE_ROW) {
    // Read every column, as the driver copies each into the record buffer.
    for (int c = 0; c < 8; ++c) sqlite3_column_value(s, c);
    (void)sqlite3_column_text(s, 2);
    ++n;
  }
  sqlite3_reset(s);
  return n;
}

bool Direct::nextAfter(std::string& number, int64_t& id) {
  sqlite3_stmt* s = impl_->after;
  // SQLite takes its own copy here because number is overwritten below while the statement is
  // still active.
  sqlite3_bind_text(s, 1, number.data(), int(number.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(s, 2, id);
  bool found = sqlite3_step(s) == SQLITE_ROW;
  if (found) {
    id = sqlite3_column_int64(s, 0);
    // The column's text is only valid until the statement is stepped or reset, so it is copied
    // into number before the reset. Unlike on the server, the case is kept, because this statement
    // compares the column itself.
    number = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    (void)sqlite3_column_text(s, 2);
  }
  sqlite3_reset(s);
  return found;
}

// An empty number with the lowest id sorts ahead of the records, so the next passStep reads from
// the start. Queued records are dropped, or the pass would first finish the old batch.
void Direct::restartPass() {
  impl_->ahead.clear();
  impl_->passNumber.clear();
  impl_->passId = INT64_MIN;
}

bool Direct::passStep() {
  if (impl_->ahead.empty()) {
    sqlite3_stmt* s = impl_->batch;
    sqlite3_bind_text(s, 1, impl_->passNumber.data(), int(impl_->passNumber.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, impl_->passId);
    while (sqlite3_step(s) == SQLITE_ROW)
      impl_->ahead.push_back({sqlite3_column_int64(s, 0),
                              reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                              sqlite3_column_double(s, 2)});
    // The reset ends the batch's read before the update below writes. The rows are already copied
    // into the queue.
    sqlite3_reset(s);
    if (impl_->ahead.empty()) return false;
  }
  Impl::Pending p = std::move(impl_->ahead.front());
  impl_->ahead.pop_front();
  impl_->passNumber = p.number;
  impl_->passId = p.id;
  int64_t version = 0;
  sqlite3_randomness(sizeof version, &version);
  sqlite3_stmt* u = impl_->update;
  // With no explicit transaction open on this connection, each update commits by itself.
  sqlite3_bind_double(u, 1, p.sales + 1);
  sqlite3_bind_int64(u, 2, version);
  sqlite3_bind_int64(u, 3, p.id);
  sqlite3_step(u);
  sqlite3_reset(u);
  return true;
}

// Zeroes the period and year figures of the items in _id order and returns the number of updates
// issued. perTransaction must not be zero, as it is used as a divisor. With 2500 items and 1000
// per transaction, commits follow items 1000 and 2000, and the final commit covers the other 500.
int64_t resetItemsDirectly(const std::filesystem::path& database, int perTransaction) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot open " + database.string());
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  auto prepare = [db](const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
    return s;
  };
  sqlite3_stmt* batch = prepare("SELECT * FROM QVINV WHERE _id > ?1 ORDER BY _id LIMIT 64");
  sqlite3_stmt* update = prepare(
      "UPDATE QVINV SET _version = ?1, PDQPUR = 0, PDPUR = 0, PDCOST = 0, PDQSAL = 0, PDSAL = 0, "
      "YRQPUR = 0, YRPUR = 0, YRQSAL = 0, YRSAL = 0, YRCOST = 0 WHERE _id = ?2");
  // The walk asks for ids greater than last, so starting from 0 it covers positive ids.
  int64_t last = 0, written = 0;
  std::deque<int64_t> ahead;
  // Takes the write lock at once, so the reads and updates of a group run in one write
  // transaction.
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (;;) {
    if (ahead.empty()) {
      sqlite3_bind_int64(batch, 1, last);
      while (sqlite3_step(batch) == SQLITE_ROW) {
        // Every column read, as the driver copies each into the record buffer.
        const int columns = sqlite3_column_count(batch);
        for (int c = 0; c < columns; ++c) (void)sqlite3_column_value(batch, c);
        (void)sqlite3_column_text(batch, 2);
        ahead.push_back(sqlite3_column_int64(batch, 0));
      }
      sqlite3_reset(batch);
      // An empty batch marks the end of the table: 100 items are read as 64, 36 and then none.
      if (ahead.empty()) break;
    }
    last = ahead.front();
    ahead.pop_front();
    int64_t version = 0;
    sqlite3_randomness(sizeof version, &version);
    // The mask clears the sign bit of the random value, so the version is never negative.
    sqlite3_bind_int64(update, 1, version & INT64_MAX);
    sqlite3_bind_int64(update, 2, last);
    sqlite3_step(update);
    sqlite3_reset(update);
    if (++written % perTransaction == 0) {
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
  }
  // Commits the last, possibly partial group; when the count is an exact multiple of
  // perTransaction, this transaction holds no updates.
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(batch);
  sqlite3_finalize(update);
  sqlite3_close_v2(db);
  return written;
}

}  // namespace qv::bench
