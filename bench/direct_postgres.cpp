/*
 * Runs the benchmarks' page fill, single-record step and read-and-update pass directly through
 * libpq. The constructor opens one connection and prepares four statements on it, which the
 * methods then execute by name with text parameters. Position in the customer order is a pair of
 * lower-case customer number and _id: the caller holds it for nextAfter, while Impl holds it for
 * passStep together with a queue of records read ahead. runOnServer is separate and opens a
 * connection just for its call.
 */
#include "bench/direct_postgres.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <deque>
#include <random>
#include <stdexcept>
#include <vector>

namespace qv::bench {

namespace {
// The server's built-in type numbers, passed to PQprepare so that the parameter types are stated
// rather than inferred.
constexpr Oid kInt8 = 20;
constexpr Oid kFloat8 = 701;
constexpr Oid kText = 25;
}  // namespace

struct DirectServer::Impl {
  PGconn* conn = nullptr;
  struct Pending {
    int64_t id;
    std::string number;
    double sales;
  };
  std::deque<Pending> ahead;
  // The key of the record passStep last took from the queue; the next batch starts after it.
  std::string passNumber;
  int64_t passId = INT64_MIN;
  // The fixed seed makes the sequence of version numbers the same for each new object.
  std::mt19937_64 random{7};

  void prepare(const char* name, const char* sql, std::vector<Oid> types) {
    PGresult* r = PQprepare(conn, name, sql, int(types.size()), types.data());
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    // The message belongs to the result, so it is copied before PQclear frees it.
    std::string error = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) throw std::runtime_error(error);
  }
  // Sends the values as text and asks for text back. The pointers in p refer to the by-value
  // parameter, which outlives the call. The caller must PQclear the result.
  PGresult* run(const char* name, std::vector<std::string> values) {
    std::vector<const char*> p;
    for (const auto& v : values) p.push_back(v.c_str());
    return PQexecPrepared(conn, name, int(p.size()), p.data(), nullptr, nullptr, 0);
  }
};

DirectServer::DirectServer(const std::string& connection) : impl_(std::make_unique<Impl>()) {
  impl_->conn = PQconnectdb(connection.c_str());
  if (PQstatus(impl_->conn) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(impl_->conn));
  impl_->prepare(
      "page",
      "SELECT \"_id\",\"_version\",\"CUSTNUMBER\",\"COMPANY\",\"PDSALES\",\"DEDUCT\","
      "\"TAX1\",\"TAX2\",\"TOTALSALES\" FROM \"CUSTOMER\" WHERE (lower(\"CUSTNUMBER\"),"
      "\"_id\") >= ($1 COLLATE \"C\",$2) ORDER BY lower(\"CUSTNUMBER\"),\"_id\" LIMIT 20",
      {kText, kInt8});
  impl_->prepare("after",
                 "SELECT \"_id\",\"_version\",\"CUSTNUMBER\",\"COMPANY\",\"PDSALES\",\"DEDUCT\","
                 "\"TAX1\",\"TAX2\",\"TOTALSALES\" FROM \"CUSTOMER\" WHERE (lower(\"CUSTNUMBER\"),"
                 "\"_id\") > ($1 COLLATE \"C\",$2) ORDER BY lower(\"CUSTNUMBER\"),\"_id\" LIMIT 1",
                 {kText, kInt8});
  impl_->prepare("batch",
                 "SELECT \"_id\",\"CUSTNUMBER\",\"PDSALES\" FROM \"CUSTOMER\" WHERE "
                 "(lower(\"CUSTNUMBER\"),\"_id\") > ($1 COLLATE \"C\",$2) ORDER BY "
                 "lower(\"CUSTNUMBER\"),\"_id\" LIMIT 64",
                 {kText, kInt8});
  impl_->prepare("update",
                 "UPDATE \"CUSTOMER\" SET \"_version\"=$1, \"PDSALES\"=$2 WHERE \"_id\"=$3",
                 {kInt8, kFloat8, kInt8});
}

DirectServer::~DirectServer() { PQfinish(impl_->conn); }

// from must already be in lower case: the statement compares it with lower(CUSTNUMBER) in byte
// order, where "C" comes before "c". The lowest possible id lets in all records whose number
// equals from. A failed query has no rows and returns 0.
int DirectServer::pageFill(const std::string& from) {
  PGresult* r = impl_->run("page", {from, std::to_string(INT64_MIN)});
  int n = PQntuples(r);
  // Read every column, as the driver copies each into the record buffer.
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 9; ++c) (void)PQgetvalue(r, i, c);
  PQclear(r);
  return n;
}

bool DirectServer::nextAfter(std::string& number, int64_t& id) {
  PGresult* r = impl_->run("after", {number, std::to_string(id)});
  bool found = PQntuples(r) == 1;
  if (found) {
    id = std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10);
    number = PQgetvalue(r, 0, 2);
    // The number goes back in as the next key, so it must have the lower-case form the index
    // expression yields. At the end of the file number and id stay unchanged.
    for (char& c : number)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  PQclear(r);
  return found;
}

void DirectServer::restartPass() {
  impl_->ahead.clear();
  impl_->passNumber.clear();
  impl_->passId = INT64_MIN;
}

// The queue is refilled only once it is empty, so the saved key is then that of the last record in
// the previous batch. A pass over 130 records reads 64, 64 and 2, and a fourth, empty batch ends
// it. The update leaves the customer number and _id alone, so it cannot move a record within the
// pass.
bool DirectServer::passStep() {
  if (impl_->ahead.empty()) {
    PGresult* r = impl_->run("batch", {impl_->passNumber, std::to_string(impl_->passId)});
    for (int i = 0; i < PQntuples(r); ++i) {
      std::string number = PQgetvalue(r, i, 1);
      for (char& c : number)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      impl_->ahead.push_back({std::strtoll(PQgetvalue(r, i, 0), nullptr, 10), std::move(number),
                              std::strtod(PQgetvalue(r, i, 2), nullptr)});
    }
    PQclear(r);
    if (impl_->ahead.empty()) return false;
  }
  Impl::Pending p = std::move(impl_->ahead.front());
  impl_->ahead.pop_front();
  impl_->passNumber = p.number;
  impl_->passId = p.id;
  // The shift clears the sign bit and the final 1 rules out zero, so the version is a positive odd
  // number.
  int64_t version = int64_t(impl_->random() >> 1) | 1;
  char sales[32];
  // Seventeen significant digits carry a double through text without loss.
  std::snprintf(sales, sizeof sales, "%.17g", p.sales + 1);
  PQclear(impl_->run("update", {std::to_string(version), sales, std::to_string(p.id)}));
  return true;
}

bool runOnServer(const std::string& connection, const std::string& sql) {
  PGconn* conn = PQconnectdb(connection.c_str());
  bool ok = PQstatus(conn) == CONNECTION_OK;
  if (ok) {
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    // PQexec accepts several statements in one string, stops at the first error and returns the
    // last result, so ok covers the whole string. An empty string counts as a failure.
    PGresult* r = PQexec(conn, sql.c_str());
    ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
  }
  PQfinish(conn);
  return ok;
}

}  // namespace qv::bench
