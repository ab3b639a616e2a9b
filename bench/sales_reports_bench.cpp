// The sales report at 1 000 and 10 000 invoices of two lines each: the whole report as the user
// runs it (the progress window's ticks, the amounts of every line, the invoice groups with their
// totals, each finished page stored in the spool, the preview then cancelled), beside the same
// reads written directly against SQLite (every invoice in file order with its customer, its lines
// and their items), and the reads alone through the file driver's joined view.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/bench_data.h"
#include "data/dictionary.h"
#include "data/file_use.h"
#include "data/standard_services.h"
#include "engines/report_preview.h"
#include "platform/files/sqlite/sqlite_storage.h"
#include "platform/files/view.h"
#include "platform/runtime/runtime.h"
#include "platform/ui_headless/headless.h"
#include "reports/sales_reports.h"
#include "shell/globals.h"

namespace {

using namespace qv::data;
namespace files = qv::files;

constexpr int kCustomers = 500;

// One database per size: n invoices of two lines each, 500 customers with three taxes, two items.
qv::bench::Databases& databases() {
  static qv::bench::Databases d(
      "sales-reports-bench",
      [](int64_t n) {
        for (files::DataFile* f : {&CUSTOMER, &QVINV, &SALES, &DTSALES}) {
          f->create();
          f->open();
        }
        qv::bench::addScattered(kCustomers, {&CUSTOMER}, [](int64_t k) {
          CUSTOMER.clear();
          CUS->CUSTNUMBER = qv::bench::customerNumber(k);
          CUS->COMPANY = "Customer " + std::to_string(k);
          CUS->DEDUCTDESC = "Discount";
          CUS->TAX1DESC = "State Tax";
          CUS->TAX1 = 0.0625;
          CUS->TAX2DESC = "County Tax";
          CUS->TAX2 = 0.01;
          CUS->TAX3DESC = "City Tax";
          CUS->TAX3 = 0.0025;
          CUS->AREC = "Y";
          (void)CUSTOMER.add();
        });
        for (const char* item : {"BOLT", "ROPE"}) {
          QVINV.clear();
          INV->NUM = item;
          INV->DESC = std::string(item) + ", per unit";
          INV->UNIT = "EA";
          (void)QVINV.add();
        }
        qv::bench::addScattered(n, {&SALES, &DTSALES}, [](int64_t k) {
          SALES.clear();
          SAL->INVOICENUMBER = static_cast<int32_t>(k + 1);
          SAL->CUSTNUMBER = qv::bench::customerNumber(k % kCustomers);
          SAL->INVOICEDATE = *qv::Date::fromYmd(2026, 11, 30);
          SAL->CONO = "1";
          (void)SALES.add();
          for (int line = 0; line < 2; ++line) {
            DTSALES.clear();
            DTS->INVOICENUMBER = static_cast<int32_t>(k + 1);
            DTS->NUM = line ? "ROPE" : "BOLT";
            DTS->QUANTITY = 3;
            DTS->UNITPRICE = 19.99;
            DTS->DEDUCT = 0.1;
            (void)DTSALES.add();
          }
        });
        for (files::DataFile* f : {&CUSTOMER, &QVINV, &SALES, &DTSALES}) f->close();
      },
      [] { BindAllFieldNames(); });
  return d;
}

// SALESREPORT from its start to its preview, which is then cancelled: what the user waits for.
void BM_SalesReport(benchmark::State& state) {
  const int64_t n = state.range(0);
  databases().use(n);
  qv::initGlobals();
  resetFileUseCounts();
  InstallStandardServices();
  int pages = 0, ticks = 0;
  for (auto _ : state) {
    qv::rt::Runtime rt;
    qv::ui::Headless ui(rt);
    bool ended = false;
    rt.start([&] {
      qv::reports::SALESREPORT();
      ended = true;
    });
    ui.run();
    ticks = 0;
    while (qv::rt::Window* w = ui.find("SALESREPORT$PROGRESSWINDOW")) {
      ui.fireTimer(*w);
      ++ticks;
    }
    pages = qv::PreviewQueue ? qv::PreviewQueue->records() : 0;
    if (ui.find("Print Preview")) ui.chooseMenu("?PREVIEWCANCEL");
    if (!ended || pages == 0) state.SkipWithError("the sales report did not reach its preview");
  }
  state.counters["pages"] = pages;
  state.counters["ticks"] = ticks;
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(2 * n) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

// The report's reads alone: SALES in file order joined to its customer, its lines and their
// items, read ahead.
void BM_SalesReportReadsThroughTheDriver(benchmark::State& state) {
  const int64_t n = state.range(0);
  databases().use(n);
  for (files::DataFile* f : {&CUSTOMER, &DTSALES, &QVINV, &SALES}) f->open();
  for (auto _ : state) {
    for (files::DataFile* f : {&SALES, &CUSTOMER, &QVINV}) f->send("QUICKSCAN=on");
    files::View view(SALES);
    view.setFileOrder();
    view.join(CUSTOMER, CUSTOMER.key("CUS:KEYCUSTNUMBER"), {SALES.field("SAL:CUSTNUMBER")->cell});
    view.join(DTSALES, DTSALES.key("DTS:KEYSALESNUMBER"), {SALES.field("SAL:INVOICENUMBER")->cell});
    view.join(QVINV, QVINV.key("INV:INVNDX"), {DTSALES.field("DTS:NUM")->cell});
    view.open();
    view.set();
    int64_t rows = 0;
    while (view.next() == files::kOk) ++rows;
    for (files::DataFile* f : {&SALES, &CUSTOMER, &QVINV}) f->send("QUICKSCAN=off");
    if (rows != 2 * n) state.SkipWithError("the view did not read every line");
    benchmark::DoNotOptimize(rows);
  }
  for (files::DataFile* f : {&CUSTOMER, &DTSALES, &QVINV, &SALES}) f->close();
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(2 * n) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

// The same reads straight from SQLite: every column of every invoice, customer, line and item,
// one row per line, in the invoices' file order and each invoice's lines in key order.
void BM_SalesReportReadsDirect(benchmark::State& state) {
  const int64_t n = state.range(0);
  std::filesystem::path db = databases().use(n) / files::sqlite::kDatabaseFileName;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.string().c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the database");
    return;
  }
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(h,
                         "SELECT * FROM SALES s"
                         " LEFT JOIN CUSTOMER c ON c.CUSTNUMBER = s.CUSTNUMBER"
                         " LEFT JOIN DTSALES d ON d.INVOICENUMBER = s.INVOICENUMBER"
                         " LEFT JOIN QVINV i ON i.NUM = d.NUM"
                         " ORDER BY s._id, d._id",
                         -1, &s, nullptr) != SQLITE_OK) {
    state.SkipWithError(sqlite3_errmsg(h));
    sqlite3_close_v2(h);
    return;
  }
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
    if (rows != 2 * n) state.SkipWithError("the query did not read every line");
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(s);
  sqlite3_close_v2(h);
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(2 * n) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SalesReport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesReportReadsThroughTheDriver)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesReportReadsDirect)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
