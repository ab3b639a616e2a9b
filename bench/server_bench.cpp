// The file driver on a PostgreSQL server beside the same statements sent directly through libpq,
// at 1 000 and 100 000 customers: a browse page fill (20 records from a key position through a
// view), a one-record scroll, and a reading pass that changes every record it reads.
//
// The server is the one named by QV_BENCH_POSTGRES (or else QV_TEST_POSTGRES), a libpq connection
// text; each size gets a schema of its own there, dropped at the end. Without a server the
// program says so and measures nothing.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "bench/bench_data.h"
#include "bench/direct_postgres.h"
#include "data/dictionary.h"
#include "platform/files/view.h"

namespace {

using qv::data::CUS;
using qv::data::CUSTOMER;
namespace files = qv::files;

using qv::bench::customerNumber;

std::string server() {
  for (const char* name : {"QV_BENCH_POSTGRES", "QV_TEST_POSTGRES"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return {};
}

// One schema per size, built on first use and kept for the whole run; CUSTOMER open.
class ServerData {
 public:
  ~ServerData() {
    qv::data::disconnectDataDirectory();
    for (auto& [n, schema] : schemas_)
      qv::bench::runOnServer(server(), "DROP SCHEMA " + schema + " CASCADE");
  }
  // The connection text of the data of size n, the dictionary connected to it.
  std::string use(int64_t n) {
    auto it = schemas_.find(n);
    if (it == schemas_.end()) {
      std::string schema = "qvbench_" + std::to_string(::getpid()) + "_" + std::to_string(n);
      qv::bench::runOnServer(
          server(), "DROP SCHEMA IF EXISTS " + schema + " CASCADE; CREATE SCHEMA " + schema);
      it = schemas_.emplace(n, schema).first;
      qv::data::disconnectDataDirectory();
      qv::data::connectDataDirectory(location(n));
      CUSTOMER.create();
      CUSTOMER.open();
      qv::bench::addScattered(n, {&CUSTOMER}, qv::bench::addCustomer);
      qv::bench::runOnServer(location(n), "ANALYZE \"CUSTOMER\"");
      current_ = n;
    }
    if (current_ != n) {
      qv::data::disconnectDataDirectory();
      qv::data::connectDataDirectory(location(n));
      CUSTOMER.open();
      current_ = n;
    }
    return location(n);
  }

 private:
  std::string location(int64_t n) const {
    return server() + " options='-c search_path=" + schemas_.at(n) + "'";
  }
  std::map<int64_t, std::string> schemas_;
  int64_t current_ = -1;
};

ServerData& data() {
  static ServerData d;
  return d;
}

bool skipped(benchmark::State& state) {
  if (!server().empty()) return false;
  state.SkipWithError("no server: set QV_BENCH_POSTGRES to a libpq connection text");
  return true;
}

std::string somewhere(int64_t n, std::mt19937_64& rng) {
  return customerNumber(int64_t(rng() % uint64_t(std::max<int64_t>(1, n - 20))));
}

void browseView(files::View& v) {
  v.setOrder(CUSTOMER.key("CUS:KEYCUSTNUMBER"));
  v.project({"CUS:CUSTNUMBER", "CUS:COMPANY", "CUS:PDSALES", "CUS:DEDUCT", "CUS:TAX1", "CUS:TAX2",
             "CUS:TOTALSALES"});
  v.open();
}

void BM_Server_PageFill_Driver(benchmark::State& state) {
  if (skipped(state)) return;
  const int64_t n = state.range(0);
  data().use(n);
  files::View v(CUSTOMER);
  browseView(v);
  std::mt19937_64 rng(1);
  for (auto _ : state) {
    CUS->CUSTNUMBER = somewhere(n, rng);
    v.setAtValue();
    // As the browse reads a page: in one statement.
    v.readAhead(20);
    int rows = 0;
    while (rows < 20 && v.next() == files::kOk) ++rows;
    v.readAhead(0);
    benchmark::DoNotOptimize(rows);
  }
}

void BM_Server_PageFill_Direct(benchmark::State& state) {
  if (skipped(state)) return;
  const int64_t n = state.range(0);
  qv::bench::DirectServer direct(data().use(n));
  std::mt19937_64 rng(1);
  for (auto _ : state) {
    std::string from = somewhere(n, rng);
    for (char& c : from)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    benchmark::DoNotOptimize(direct.pageFill(from));
  }
}

void BM_Server_ScrollOne_Driver(benchmark::State& state) {
  if (skipped(state)) return;
  const int64_t n = state.range(0);
  data().use(n);
  files::View v(CUSTOMER);
  browseView(v);
  std::mt19937_64 rng(2);
  CUS->CUSTNUMBER = somewhere(n, rng);
  v.setAtValue();
  for (auto _ : state) {
    if (v.next() != files::kOk) v.set();
  }
}

void BM_Server_ScrollOne_Direct(benchmark::State& state) {
  if (skipped(state)) return;
  const int64_t n = state.range(0);
  qv::bench::DirectServer direct(data().use(n));
  std::mt19937_64 rng(2);
  std::string number = somewhere(n, rng);
  for (char& c : number)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  int64_t id = INT64_MIN;
  for (auto _ : state) {
    if (!direct.nextAfter(number, id)) {
      number.clear();
      id = INT64_MIN;
    }
  }
}

void BM_Server_PassWithChange_Driver(benchmark::State& state) {
  if (skipped(state)) return;
  data().use(state.range(0));
  files::View v(CUSTOMER);
  v.setOrder(CUSTOMER.key("CUS:KEYCUSTNUMBER"));
  CUSTOMER.send("QUICKSCAN=on");
  v.open();
  for (auto _ : state) {
    if (v.next() != files::kOk) {
      v.set();
      v.next();
    }
    CUS->PDSALES = CUS->PDSALES + 1;
    CUSTOMER.change();
  }
  CUSTOMER.send("QUICKSCAN=off");
}

void BM_Server_PassWithChange_Direct(benchmark::State& state) {
  if (skipped(state)) return;
  qv::bench::DirectServer direct(data().use(state.range(0)));
  for (auto _ : state) {
    if (!direct.passStep()) {
      direct.restartPass();
      direct.passStep();
    }
  }
}

#define QV_SIZES ->Arg(1000)->Arg(100000)

BENCHMARK(BM_Server_PageFill_Driver) QV_SIZES;
BENCHMARK(BM_Server_PageFill_Direct) QV_SIZES;
BENCHMARK(BM_Server_ScrollOne_Driver) QV_SIZES;
BENCHMARK(BM_Server_ScrollOne_Direct) QV_SIZES;
BENCHMARK(BM_Server_PassWithChange_Driver) QV_SIZES;
BENCHMARK(BM_Server_PassWithChange_Direct) QV_SIZES;

}  // namespace

BENCHMARK_MAIN();
