// The sales posting of 100 000 invoice lines of 10 000 invoices: Process and Purge as the user
// runs it (the three runs' progress windows ticked to their end, each tick one transaction of as
// many batches as fit the tick budget that also records how far the posting got, then the
// purge), beside the same reads and writes done directly against SQLite in transactions cut by
// the same rule. The posting runs twice: its timers fired one after the other (the engine's own
// time) and through a timer of a hundredth of a second, as the window system delivers it. Each
// iteration posts a fresh copy of the database; the copy is not timed.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "bench/bench_data.h"
#include "bench/bench_runs.h"
#include "data/dictionary.h"
#include "data/file_use.h"
#include "data/standard_services.h"
#include "engines/run_core.h"
#include "platform/files/sqlite/sqlite_storage.h"
#include "platform/runtime/procedures.h"
#include "platform/runtime/runtime.h"
#include "platform/ui_headless/headless.h"
#include "posting/posting_state.h"
#include "shell/globals.h"

namespace {

using namespace qv::data;
namespace fs = std::filesystem;

qv::bench::Databases& databases() {
  static qv::bench::Databases d("posting-bench", qv::bench::addSalesToPost);
  return d;
}

// A fresh copy of the database of `lines` lines; its folder.
fs::path freshCopy(int64_t lines) { return qv::bench::freshCopy(databases(), lines, "posted"); }

void postAll(benchmark::State& state, qv::bench::Timer timer) {
  const int64_t lines = state.range(0);
  int ticks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path dir = freshCopy(lines);
    connectDataDirectory(dir);
    qv::initGlobals();
    resetFileUseCounts();
    InstallStandardServices();
    state.ResumeTiming();
    qv::bench::PostingRun run = qv::bench::postSales(timer);
    if (!run.said.empty()) state.SkipWithError(("the posting said: " + run.said).c_str());
    ticks = run.ticks;
    state.PauseTiming();
    DTSALES.open();
    if (DTSALES.records() != 0) state.SkipWithError("lines were left unposted");
    DTSALES.close();
    disconnectDataDirectory();
    state.ResumeTiming();
  }
  state.counters["ticks"] = ticks;
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

void BM_SalesPosting(benchmark::State& state) { postAll(state, qv::bench::Timer::Fired); }
void BM_SalesPostingThroughTimer(benchmark::State& state) {
  postAll(state, qv::bench::Timer::Hundredth);
}

// The yardstick: the same reads (each line with its invoice and customer, or its item) and the
// same writes (a charge per invoice on account, the item and the customer written back per line,
// the line deleted, the posting's state per transaction) in transactions cut as the program cuts
// them (whole batches until the tick budget has passed), then both invoice files emptied.
struct Db {
  sqlite3* h = nullptr;
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &s, nullptr);
    return s;
  }
  void exec(const char* sql) { sqlite3_exec(h, sql, nullptr, nullptr, nullptr); }
};

double money(double v) { return std::round(v * 100) / 100; }

// A transaction that began at `began` ends after this batch.
bool budgetSpent(std::chrono::steady_clock::time_point began) {
  return std::chrono::steady_clock::now() - began >= qv::engines::kTickBudget;
}

void directPosting(Db& db) {
  constexpr int kRunOneBatch = 25;
  constexpr int kLineBatch = 11;  // lines of 98 bytes in a batch of 1000
  using Clock = std::chrono::steady_clock;
  sqlite3_stmt* state = db.prepare("UPDATE POSTSTATE SET STAGE=?, INVOICE=?, LINE=?");
  auto saveState = [&](int stage, int64_t invoice, int64_t line) {
    sqlite3_bind_int(state, 1, stage);
    sqlite3_bind_int64(state, 2, invoice);
    sqlite3_bind_int64(state, 3, line);
    sqlite3_step(state);
    sqlite3_reset(state);
  };
  // Receivables.
  {
    sqlite3_stmt* read = db.prepare(
        "SELECT d.INVOICENUMBER, s.CUSTNUMBER, s.INVOICEDATE, s.INVOICEAMOUNT, c.TAX1, c.TAX2, "
        "c.TAX3, c.AREC FROM DTSALES d LEFT JOIN SALES s ON s.INVOICENUMBER = d.INVOICENUMBER "
        "LEFT JOIN CUSTOMER c ON c.CUSTNUMBER = s.CUSTNUMBER ORDER BY d.INVOICENUMBER, d._id");
    sqlite3_stmt* charge = db.prepare(
        "INSERT INTO RECEIVE (CUSTNUMBER, INVOICEDATE, INVOICENUMBER, CHARGES, TYPE) "
        "VALUES (?, ?, ?, ?, 'C')");
    int64_t last = 0;
    int n = 0;
    db.exec("BEGIN IMMEDIATE");
    Clock::time_point began = Clock::now();
    while (sqlite3_step(read) == SQLITE_ROW) {
      int64_t invoice = sqlite3_column_int64(read, 0);
      if (invoice != last &&
          std::string(reinterpret_cast<const char*>(sqlite3_column_text(read, 7))) != "N") {
        double amount = sqlite3_column_int64(read, 3) / 100.0;
        double taxes = (sqlite3_column_int64(read, 4) + sqlite3_column_int64(read, 5) +
                        sqlite3_column_int64(read, 6)) /
                       10000.0;
        sqlite3_bind_value(charge, 1, sqlite3_column_value(read, 1));
        sqlite3_bind_value(charge, 2, sqlite3_column_value(read, 2));
        sqlite3_bind_text(charge, 3, std::to_string(invoice).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(charge, 4, std::llround(money(amount * (1 + taxes)) * 100));
        sqlite3_step(charge);
        sqlite3_reset(charge);
      }
      last = invoice;
      if (++n % kRunOneBatch == 0 && budgetSpent(began)) {
        saveState(0, last, 0);
        db.exec("COMMIT");
        db.exec("BEGIN IMMEDIATE");
        began = Clock::now();
      }
    }
    saveState(1, last, 0);
    db.exec("COMMIT");
    sqlite3_finalize(read);
    sqlite3_finalize(charge);
  }
  // Inventory, then customers: a line at a time in file order, its related record read and
  // written back.
  for (int run = 2; run <= 3; ++run) {
    sqlite3_stmt* read = db.prepare(
        "SELECT _id, NUM, INVOICENUMBER, QUANTITY, UNITPRICE, DEDUCT FROM DTSALES "
        "ORDER BY _id");
    sqlite3_stmt* item = db.prepare("SELECT _id, ONHAND, TOTCOS FROM QVINV WHERE NUM = ?");
    sqlite3_stmt* putItem = db.prepare(
        "UPDATE QVINV SET _version = _version + 1, PDQSAL = PDQSAL + ?1, YRQSAL = YRQSAL + ?1, "
        "PDSAL = PDSAL + ?2, YRSAL = YRSAL + ?2, ONHAND = ONHAND - ?1, TOTCOS = TOTCOS - ?3, "
        "PDCOST = PDCOST + ?3, YRCOST = YRCOST + ?3 WHERE _id = ?4");
    sqlite3_stmt* customer = db.prepare(
        "SELECT c._id, c.TAX1, c.TAX2, c.TAX3 FROM SALES s JOIN CUSTOMER c ON c.CUSTNUMBER = "
        "s.CUSTNUMBER WHERE s.INVOICENUMBER = ?");
    sqlite3_stmt* putCustomer = db.prepare(
        "UPDATE CUSTOMER SET _version = _version + 1, PDSALES = PDSALES + ?1 / 100.0, "
        "TOTALSALES = TOTALSALES + ?1 / 100.0, CURRREC = CURRREC + ?1, "
        "PDTAX1 = PDTAX1 + ?1 * ?2, PDTAX2 = PDTAX2 + ?1 * ?3, PDTAX3 = PDTAX3 + ?1 * ?4 "
        "WHERE _id = ?5");
    sqlite3_stmt* drop = db.prepare("DELETE FROM DTSALES WHERE _id = ?");
    int n = 0;
    int64_t line = 0;
    db.exec("BEGIN IMMEDIATE");
    Clock::time_point began = Clock::now();
    while (sqlite3_step(read) == SQLITE_ROW) {
      line = sqlite3_column_int64(read, 0);
      double q = sqlite3_column_double(read, 3);
      double gross = money(sqlite3_column_int64(read, 4) / 100.0 * q);
      double net = money(gross - gross * sqlite3_column_int64(read, 5) / 10000.0);
      if (run == 2) {
        sqlite3_bind_value(item, 1, sqlite3_column_value(read, 1));
        if (sqlite3_step(item) == SQLITE_ROW) {
          double onhand = sqlite3_column_double(item, 1);
          double unit = onhand != 0 ? money(sqlite3_column_double(item, 2) / onhand) : 0;
          sqlite3_bind_double(putItem, 1, q);
          sqlite3_bind_double(putItem, 2, net);
          sqlite3_bind_double(putItem, 3, q * unit);
          sqlite3_bind_int64(putItem, 4, sqlite3_column_int64(item, 0));
          sqlite3_step(putItem);
          sqlite3_reset(putItem);
        }
        sqlite3_reset(item);
      } else {
        sqlite3_bind_int64(customer, 1, sqlite3_column_int64(read, 2));
        if (sqlite3_step(customer) == SQLITE_ROW) {
          sqlite3_bind_int64(putCustomer, 1, std::llround(net * 100));
          for (int t = 0; t < 3; ++t)
            sqlite3_bind_int(putCustomer, 2 + t, sqlite3_column_int64(customer, 1 + t) != 0);
          sqlite3_bind_int64(putCustomer, 5, sqlite3_column_int64(customer, 0));
          sqlite3_step(putCustomer);
          sqlite3_reset(putCustomer);
        }
        sqlite3_reset(customer);
        sqlite3_bind_int64(drop, 1, line);
        sqlite3_step(drop);
        sqlite3_reset(drop);
      }
      if (++n % kLineBatch == 0 && budgetSpent(began)) {
        saveState(run - 1, 0, line);
        db.exec("COMMIT");
        db.exec("BEGIN IMMEDIATE");
        began = Clock::now();
      }
    }
    saveState(run, 0, line);
    db.exec("COMMIT");
    for (sqlite3_stmt* s : {read, item, putItem, customer, putCustomer, drop}) sqlite3_finalize(s);
  }
  db.exec("DELETE FROM DTSALES");
  db.exec("DELETE FROM SALES");
  saveState(0, 0, 0);
  sqlite3_finalize(state);
}

void BM_SalesPostingDirect(benchmark::State& state) {
  const int64_t lines = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path db = freshCopy(lines) / qv::files::sqlite::kDatabaseFileName;
    Db d;
    sqlite3_open_v2(db.string().c_str(), &d.h, SQLITE_OPEN_READWRITE, nullptr);
    d.exec("PRAGMA journal_mode=WAL");
    d.exec("PRAGMA synchronous=NORMAL");
    state.ResumeTiming();
    directPosting(d);
    state.PauseTiming();
    sqlite3_close_v2(d.h);
    state.ResumeTiming();
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SalesPosting)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SalesPostingThroughTimer)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SalesPostingDirect)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
