// The file driver against SQLite itself, at 1 000, 100 000 and 1 000 000 customers: a browse
// page fill (20 records from a key position through a view, read ahead as the browse reads a
// page), a one-record scroll, and a reading
// pass that changes every record it reads. Each driver benchmark has a Direct twin doing the same
// work with hand-written SQL on the same database.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "bench/bench_data.h"
#include "bench/direct_sqlite.h"
#include "data/dictionary.h"
#include "platform/files/sqlite/sqlite_storage.h"
#include "platform/files/transaction.h"
#include "platform/files/view.h"

namespace {

using qv::data::CUS;
using qv::data::CUSTOMER;
namespace files = qv::files;

using qv::bench::customerNumber;

// One database per size, built on first use and kept for the whole run; CUSTOMER open.
qv::bench::Databases& databases() {
  static qv::bench::Databases d(
      "bench",
      [](int64_t n) {
        CUSTOMER.create();
        CUSTOMER.open();
        qv::bench::addScattered(n, {&CUSTOMER}, qv::bench::addCustomer);
      },
      [] { CUSTOMER.open(); });
  return d;
}

// A key position somewhere in the file, different on every call.
std::string somewhere(int64_t n, std::mt19937_64& rng) {
  return customerNumber(int64_t(rng() % uint64_t(std::max<int64_t>(1, n - 20))));
}

void browseView(files::View& v) {
  v.setOrder(CUSTOMER.key("CUS:KEYCUSTNUMBER"));
  v.project({"CUS:CUSTNUMBER", "CUS:COMPANY", "CUS:PDSALES", "CUS:DEDUCT", "CUS:TAX1", "CUS:TAX2",
             "CUS:TOTALSALES"});
  v.open();
}

void BM_PageFill_Driver(benchmark::State& state) {
  const int64_t n = state.range(0);
  databases().use(n);
  files::View v(CUSTOMER);
  browseView(v);
  std::mt19937_64 rng(1);
  for (auto _ : state) {
    CUS->CUSTNUMBER = somewhere(n, rng);
    v.setAtValue();
    // As the browse reads a page: in one query.
    v.readAhead(20);
    int rows = 0;
    while (rows < 20 && v.next() == files::kOk) ++rows;
    v.readAhead(0);
    benchmark::DoNotOptimize(rows);
  }
}

void BM_PageFill_Direct(benchmark::State& state) {
  const int64_t n = state.range(0);
  qv::bench::Direct direct(databases().use(n) / qv::files::sqlite::kDatabaseFileName);
  std::mt19937_64 rng(1);
  for (auto _ : state) benchmark::DoNotOptimize(direct.pageFill(somewhere(n, rng)));
}

void BM_ScrollOne_Driver(benchmark::State& state) {
  const int64_t n = state.range(0);
  databases().use(n);
  files::View v(CUSTOMER);
  browseView(v);
  std::mt19937_64 rng(2);
  CUS->CUSTNUMBER = somewhere(n, rng);
  v.setAtValue();
  for (auto _ : state) {
    if (v.next() != files::kOk) v.set();
  }
}

void BM_ScrollOne_Direct(benchmark::State& state) {
  const int64_t n = state.range(0);
  qv::bench::Direct direct(databases().use(n) / qv::files::sqlite::kDatabaseFileName);
  std::mt19937_64 rng(2);
  std::string number = somewhere(n, rng);
  int64_t id = INT64_MIN;
  for (auto _ : state) {
    if (!direct.nextAfter(number, id)) {
      number.clear();
      id = INT64_MIN;
    }
  }
}

void BM_PassWithChange_Driver(benchmark::State& state) {
  databases().use(state.range(0));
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

void BM_PassWithChange_Direct(benchmark::State& state) {
  qv::bench::Direct direct(databases().use(state.range(0)) / qv::files::sqlite::kDatabaseFileName);
  for (auto _ : state) {
    if (!direct.passStep()) {
      direct.restartPass();
      direct.passStep();
    }
  }
}

#define QV_SIZES ->Arg(1000)->Arg(100000)->Arg(1000000)

BENCHMARK(BM_PageFill_Driver) QV_SIZES;
BENCHMARK(BM_PageFill_Direct) QV_SIZES;
BENCHMARK(BM_ScrollOne_Driver) QV_SIZES;
BENCHMARK(BM_ScrollOne_Direct) QV_SIZES;
BENCHMARK(BM_PassWithChange_Driver) QV_SIZES;
BENCHMARK(BM_PassWithChange_Direct) QV_SIZES;

}  // namespace

BENCHMARK_MAIN();
