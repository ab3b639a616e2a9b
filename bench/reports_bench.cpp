// The customer list at 10 000 and 100 000 customers: the whole report as the user runs it (the
// progress window's ticks, the layout, each finished page stored in the spool, the preview
// then cancelled, which discards them), beside the same reads written directly against SQLite
// (every column of every customer in customer-number order), and the reads alone through the file
// driver's view, which tells the driver's share of the difference from the report's own.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "bench/bench_data.h"
#include "bench/bench_runs.h"
#include "data/dictionary.h"
#include "data/file_use.h"
#include "data/standard_services.h"
#include "engines/report_preview.h"
#include "platform/files/sqlite/sqlite_storage.h"
#include "platform/files/transaction.h"
#include "platform/files/view.h"
#include "platform/runtime/runtime.h"
#include "platform/ui_headless/headless.h"
#include "reports/lists.h"
#include "shell/globals.h"

namespace {

using qv::data::CUS;
using qv::data::CUSTOMER;
namespace files = qv::files;

// One database per size: n customers with a full address, a discount and three taxes.
qv::bench::Databases& databases() {
  static qv::bench::Databases d("reports-bench", qv::bench::addCustomerAddresses);
  return d;
}

// CUSTOMERLIST from its start to its preview, which is then cancelled: what the user waits for,
// its timers fired one after the other (the engine's own time) or as the window system would.
void customerList(benchmark::State& state, qv::bench::Timer timer) {
  const int64_t n = state.range(0);
  databases().use(n);
  qv::initGlobals();
  qv::data::resetFileUseCounts();
  qv::data::InstallStandardServices();
  qv::bench::ListRun run;
  for (auto _ : state) {
    run = qv::bench::runCustomerList(timer);
    if (!run.previewed) state.SkipWithError("the customer list did not reach its preview");
  }
  state.counters["pages"] = run.pages;
  state.counters["ticks"] = run.ticks;
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(n) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_CustomerList(benchmark::State& state) { customerList(state, qv::bench::Timer::Fired); }
void BM_CustomerListThroughTimer(benchmark::State& state) {
  customerList(state, qv::bench::Timer::Hundredth);
}

// The report's reads alone: the view over CUSTOMER in customer-number order, read ahead.
void BM_CustomerListReadsThroughTheDriver(benchmark::State& state) {
  const int64_t n = state.range(0);
  databases().use(n);
  CUSTOMER.open();
  qv::data::BindAllFieldNames();
  for (auto _ : state) {
    CUSTOMER.send("QUICKSCAN=on");
    files::View view(CUSTOMER);
    view.setOrder(CUSTOMER.key("CUS:KEYCUSTNUMBER"));
    view.open();
    view.set();
    int64_t rows = 0;
    while (view.next() == files::kOk) ++rows;
    CUSTOMER.send("QUICKSCAN=off");
    if (rows != n) state.SkipWithError("the view did not read every customer");
    benchmark::DoNotOptimize(rows);
  }
  CUSTOMER.close();
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(n) * state.iterations(), benchmark::Counter::kIsRate);
}

// The same reads straight from SQLite: every column of every customer in customer-number order.
void BM_CustomerListReadsDirect(benchmark::State& state) {
  const int64_t n = state.range(0);
  std::filesystem::path db = databases().use(n) / files::sqlite::kDatabaseFileName;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.string().c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the database");
    return;
  }
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(h, "SELECT * FROM CUSTOMER ORDER BY CUSTNUMBER, _id", -1, &s, nullptr);
  for (auto _ : state) {
    int64_t rows = 0;
    size_t bytes = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      int columns = sqlite3_column_count(s);
      for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(s, c) == SQLITE_TEXT) {
          bytes += static_cast<size_t>(sqlite3_column_bytes(s, c));
          benchmark::DoNotOptimize(sqlite3_column_text(s, c));
        } else {
          benchmark::DoNotOptimize(sqlite3_column_int64(s, c));
        }
      }
      ++rows;
    }
    sqlite3_reset(s);
    if (rows != n) state.SkipWithError("the query did not read every customer");
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(s);
  sqlite3_close_v2(h);
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(n) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CustomerList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerListThroughTimer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerListReadsThroughTheDriver)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerListReadsDirect)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
