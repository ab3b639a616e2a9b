// The statements of 1 000 customers with 20 000 receivables entries between them: PRSTATEMENTRPT
// and STATEMENTRPT as the user runs them (the progress window's tick, the layout, each finished
// page stored in the spool, the job handed to the printer), beside the same reads written directly
// against SQLite: every customer in customer-number order, and for each listed one its entries by
// the receivables key.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "bench/bench_data.h"
#include "bench/bench_runs.h"
#include "data/dictionary.h"
#include "data/file_use.h"
#include "data/standard_services.h"
#include "platform/files/sqlite/sqlite_storage.h"
#include "platform/print/printer.h"
#include "platform/runtime/runtime.h"
#include "platform/ui_headless/headless.h"
#include "reports/statements.h"
#include "shell/globals.h"

namespace {

using qv::data::CUS;
using qv::data::CUSTOMER;
using qv::data::REC;
using qv::data::RECEIVE;
namespace files = qv::files;

using qv::bench::kEntriesPerCustomer;

qv::bench::Databases& databases() {
  static qv::bench::Databases d("statements-bench", qv::bench::addStatementCustomers);
  return d;
}

// A statement run from its start to its end: what the user waits for.
void statementRun(benchmark::State& state, void (*procedure)(), const char* window) {
  const int64_t n = state.range(0);
  databases().use(n);
  qv::initGlobals();
  qv::data::resetFileUseCounts();
  qv::data::InstallStandardServices();
  qv::bench::NullPrinter printer;
  qv::print::setPrintService(&printer);
  for (auto _ : state) {
    if (!qv::bench::runStatements(procedure, window)) {
      state.SkipWithError("the statements did not complete");
    }
  }
  qv::print::setPrintService(nullptr);
  state.counters["entries/s"] =
      benchmark::Counter(static_cast<double>(n * kEntriesPerCustomer) * state.iterations(),
                         benchmark::Counter::kIsRate);
}

void BM_Statements(benchmark::State& state) {
  statementRun(state, qv::reports::PRSTATEMENTRPT, "PRSTATEMENTRPT$PROGRESSWINDOW");
}
void BM_StatementsReport(benchmark::State& state) {
  statementRun(state, qv::reports::STATEMENTRPT, "STATEMENTRPT$PROGRESSWINDOW");
}

// The run's reads alone, through the file driver: the customers in key order, and each one's
// entries from its first by the receivables key, the customers read ahead as the run reads them.
void BM_StatementsReadsThroughTheDriver(benchmark::State& state) {
  const int64_t n = state.range(0);
  databases().use(n);
  CUSTOMER.open();
  RECEIVE.open();
  const files::Key& byNumber = CUSTOMER.key("CUS:KEYCUSTNUMBER");
  const files::Key& byCustomer = RECEIVE.key("REC:RECCUSTNOKEY");
  for (auto _ : state) {
    CUSTOMER.send("QUICKSCAN=on");
    int64_t read = 0;
    CUSTOMER.set(byNumber);
    while (CUSTOMER.next() == files::kOk) {
      RECEIVE.clear();
      REC->CUSTNUMBER = CUS->CUSTNUMBER;
      RECEIVE.setAtValue(byCustomer);
      while (RECEIVE.next() == files::kOk && REC->CUSTNUMBER == CUS->CUSTNUMBER) ++read;
    }
    CUSTOMER.send("QUICKSCAN=off");
    if (read != n * kEntriesPerCustomer) state.SkipWithError("the entries were not all read");
  }
  RECEIVE.close();
  CUSTOMER.close();
  state.counters["entries/s"] =
      benchmark::Counter(static_cast<double>(n * kEntriesPerCustomer) * state.iterations(),
                         benchmark::Counter::kIsRate);
}

// The same reads straight from SQLite: the customers in number order, and every column of each
// listed customer's entries in the receivables key's order.
void BM_StatementsReadsDirect(benchmark::State& state) {
  const int64_t n = state.range(0);
  std::filesystem::path db = databases().use(n) / files::sqlite::kDatabaseFileName;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.string().c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the database");
    return;
  }
  sqlite3_stmt* customers = nullptr;
  sqlite3_stmt* entries = nullptr;
  sqlite3_prepare_v2(h, "SELECT CUSTNUMBER, * FROM CUSTOMER ORDER BY CUSTNUMBER, _id", -1,
                     &customers, nullptr);
  sqlite3_prepare_v2(h,
                     "SELECT * FROM RECEIVE WHERE CUSTNUMBER = ?1 ORDER BY CUSTNUMBER, "
                     "INVOICEDATE, INVOICENUMBER, _id",
                     -1, &entries, nullptr);
  auto readRow = [](sqlite3_stmt* s, size_t& bytes) {
    int columns = sqlite3_column_count(s);
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_type(s, c) == SQLITE_TEXT) {
        bytes += static_cast<size_t>(sqlite3_column_bytes(s, c));
        benchmark::DoNotOptimize(sqlite3_column_text(s, c));
      } else {
        benchmark::DoNotOptimize(sqlite3_column_int64(s, c));
      }
    }
  };
  for (auto _ : state) {
    int64_t read = 0;
    size_t bytes = 0;
    while (sqlite3_step(customers) == SQLITE_ROW) {
      readRow(customers, bytes);
      sqlite3_bind_text(entries, 1,
                        reinterpret_cast<const char*>(sqlite3_column_text(customers, 0)), -1,
                        SQLITE_TRANSIENT);
      while (sqlite3_step(entries) == SQLITE_ROW) {
        readRow(entries, bytes);
        ++read;
      }
      sqlite3_reset(entries);
    }
    sqlite3_reset(customers);
    if (read != n * kEntriesPerCustomer) state.SkipWithError("the entries were not all read");
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(entries);
  sqlite3_finalize(customers);
  sqlite3_close_v2(h);
  state.counters["entries/s"] =
      benchmark::Counter(static_cast<double>(n * kEntriesPerCustomer) * state.iterations(),
                         benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Statements)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementsReport)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementsReadsThroughTheDriver)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementsReadsDirect)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
