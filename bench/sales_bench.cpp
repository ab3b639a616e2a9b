// The sales browse at 1 000 and 1 000 000 invoices (each with two lines): the window opened
// (both lists filled, then closed again), and a page down of the invoices, which rebuilds the
// lines below for the newly highlighted invoice. Neither may grow with the file: every fill reads
// from a key position, and the lines of one invoice are read as a range.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/bench_data.h"
#include "data/dictionary.h"
#include "data/standard_services.h"
#include "entry/entry.h"
#include "platform/runtime/events.h"
#include "platform/runtime/runtime.h"
#include "platform/ui_headless/headless.h"
#include "shell/globals.h"

namespace {

using qv::data::DTS;
using qv::data::DTSALES;
using qv::data::SAL;
using qv::data::SALES;
namespace rt = qv::rt;

qv::bench::Databases& databases() {
  static qv::bench::Databases d(
      "sales-bench",
      [](int64_t n) {
        SALES.create();
        DTSALES.create();
        SALES.open();
        DTSALES.open();
        qv::bench::addScattered(n, {&SALES, &DTSALES}, [](int64_t k) {
          SALES.clear();
          SAL->INVOICENUMBER = static_cast<int32_t>(k + 1);
          SAL->CUSTNUMBER = qv::bench::customerNumber(k % 5000);
          SAL->INVOICENOTE = "Customer " + std::to_string(k % 5000);
          SAL->INVOICEAMOUNT = 27.5;
          SAL->CONO = "1";
          (void)SALES.add();
          for (int line = 0; line < 2; ++line) {
            DTSALES.clear();
            DTS->INVOICENUMBER = static_cast<int32_t>(k + 1);
            DTS->NUM = line ? "ROPE" : "BOLT";
            DTS->QUANTITY = 3;
            DTS->UNITPRICE = 10;
            (void)DTSALES.add();
          }
        });
        SALES.close();
        DTSALES.close();
      },
      [] { qv::data::BindAllFieldNames(); });
  return d;
}

// The browse as the user meets it, on a station of its own.
struct Desk {
  Desk() {
    qv::initGlobals();
    qv::data::InstallStandardServices();
  }
  rt::Runtime runtime;
  qv::ui::Headless ui{runtime};
};

void BM_SalesBrowseOpen(benchmark::State& state) {
  databases().use(state.range(0));
  Desk d;
  for (auto _ : state) {
    d.runtime.start(qv::entry::VIEWSALES);
    d.ui.run();
    if (d.ui.rows("?LIST").empty() || d.ui.rows("?LIST:2").size() != 2) {
      state.SkipWithError("the lists are not filled");
    }
    d.ui.press("?CLOSE");
    d.ui.run();
  }
}

void BM_SalesBrowsePageDown(benchmark::State& state) {
  databases().use(state.range(0));
  Desk d;
  d.runtime.start(qv::entry::VIEWSALES);
  d.ui.run();
  const int64_t n = state.range(0);
  for (auto _ : state) {
    d.ui.key("?LIST", rt::KEY_PGDN);
    const auto rows = d.ui.rows("?LIST");
    if (rows.empty() || d.ui.rows("?LIST:2").size() != 2) state.SkipWithError("lists not filled");
    if (std::stoll(rows.back().at(3)) + int64_t(rows.size()) > n) {
      // The end of the file is near: back to the first page, outside the timing.
      state.PauseTiming();
      d.ui.key("?LIST", rt::KEY_HOME);
      state.ResumeTiming();
    }
  }
  d.ui.press("?CLOSE");
  d.ui.run();
}

BENCHMARK(BM_SalesBrowseOpen)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SalesBrowsePageDown)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
