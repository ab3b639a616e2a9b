// The browse list engine at 1 000, 100 000 and 1 000 000 customers: a page fill (locate a key
// value, then 20 rows) and a one-line scroll at the bottom of the page, each beside the same
// reads written directly against SQLite; and the page fill of a ranged list (a customer's
// telephone numbers) in files of as many telephone numbers, which must not grow either.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "bench/bench_data.h"
#include "bench/bench_runs.h"
#include "bench/direct_sqlite.h"
#include "data/dictionary.h"
#include "data/standard_services.h"
#include "engines/browse_list.h"
#include "platform/files/sqlite/sqlite_storage.h"
#include "platform/files/transaction.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "shell/globals.h"

namespace {

using qv::data::CUS;
using qv::data::CUSTOMER;
using qv::data::PHO;
using qv::data::PHONES;
namespace engines = qv::engines;
namespace files = qv::files;
namespace rt = qv::rt;

constexpr int kRows = 20;  // the page, as the direct twins read it

using qv::bench::customerNumber;

// One database per size: n customers, and n telephone numbers, four per customer.
qv::bench::Databases& databases() {
  static qv::bench::Databases d("browse-bench", qv::bench::addCustomersAndPhones,
                                qv::bench::openCustomersAndPhones);
  return d;
}

std::string somewhere(int64_t n, std::mt19937_64& rng) {
  return customerNumber(int64_t(rng() % uint64_t(std::max<int64_t>(1, n - kRows))));
}

engines::BrowseConfig customers() { return qv::bench::customerBrowse(); }
engines::BrowseConfig phones() { return qv::bench::phoneBrowse(); }

void withList(const engines::BrowseConfig& config,
              const std::function<void(engines::BrowseList&)>& body) {
  qv::bench::withList(config, kRows, body);
}

void BM_BrowsePageFill_Engine(benchmark::State& state) {
  const int64_t n = state.range(0);
  databases().use(n);
  std::mt19937_64 rng(1);
  withList(customers(), [&](engines::BrowseList& list) {
    list.SortOrder = 1;
    for (auto _ : state) {
      CUS->CUSTNUMBER = somewhere(n, rng);
      list.LocateRecord();
      if (list.RowCount != kRows) state.SkipWithError("short page");
    }
  });
}

// The same with the page's reads bracketed by QUICKSCAN, as the lists of the sales and purchase
// browses are: the driver then reads the page ahead in one go.
void BM_BrowsePageFill_EngineQuickScan(benchmark::State& state) {
  const int64_t n = state.range(0);
  databases().use(n);
  std::mt19937_64 rng(1);
  engines::BrowseConfig config = customers();
  config.quickScan = true;
  withList(config, [&](engines::BrowseList& list) {
    list.SortOrder = 1;
    for (auto _ : state) {
      CUS->CUSTNUMBER = somewhere(n, rng);
      list.LocateRecord();
      if (list.RowCount != kRows) state.SkipWithError("short page");
    }
  });
}

void BM_BrowsePageFill_Direct(benchmark::State& state) {
  const int64_t n = state.range(0);
  qv::bench::Direct direct(databases().use(n) / files::sqlite::kDatabaseFileName);
  std::mt19937_64 rng(1);
  for (auto _ : state) benchmark::DoNotOptimize(direct.pageFill(somewhere(n, rng)));
}

// Scroll down on the last row: the page drops its first entry and reads one record.
void BM_BrowseScrollOne_Engine(benchmark::State& state) {
  const int64_t n = state.range(0);
  databases().use(n);
  std::mt19937_64 rng(2);
  withList(customers(), [&](engines::BrowseList& list) {
    list.SortOrder = 1;
    CUS->CUSTNUMBER = somewhere(n, rng);
    list.LocateRecord();
    list.CurrentRow = list.RowCount;
    for (auto _ : state) {
      list.TakeScroll(rt::EVENT_SCROLLDOWN);
      if (list.ItemsToFill > 0) {  // the end of the file: start again at the top
        state.PauseTiming();
        list.TakeScroll(rt::EVENT_SCROLLTOP);
        list.CurrentRow = list.RowCount;
        state.ResumeTiming();
      }
    }
  });
}

void BM_BrowseScrollOne_Direct(benchmark::State& state) {
  const int64_t n = state.range(0);
  qv::bench::Direct direct(databases().use(n) / files::sqlite::kDatabaseFileName);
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

// A customer's four telephone numbers in a list of 20 rows: the fill reaches the end of the
// range on every page, which must not cost a walk to the end of the file.
void BM_RangedPageFill_Engine(benchmark::State& state) {
  const int64_t n = state.range(0);
  databases().use(n);
  std::mt19937_64 rng(3);
  withList(phones(), [&](engines::BrowseList& list) {
    list.SortOrder = 1;
    for (auto _ : state) {
      CUS->CUSTNUMBER = customerNumber(int64_t(rng() % uint64_t(std::max<int64_t>(1, n / 4))));
      list.SelectSort();
      if (list.RowCount != 4) state.SkipWithError("not the customer's four numbers");
    }
  });
}

#define QV_SIZES ->Arg(1000)->Arg(100000)->Arg(1000000)

BENCHMARK(BM_BrowsePageFill_Engine) QV_SIZES;
BENCHMARK(BM_BrowsePageFill_EngineQuickScan) QV_SIZES;
BENCHMARK(BM_BrowsePageFill_Direct) QV_SIZES;
BENCHMARK(BM_BrowseScrollOne_Engine) QV_SIZES;
BENCHMARK(BM_BrowseScrollOne_Direct) QV_SIZES;
BENCHMARK(BM_RangedPageFill_Engine) QV_SIZES;

}  // namespace

BENCHMARK_MAIN();
