// The memory a piece of work takes, at growing file sizes: it must stay flat, whatever the size
// of the files, apart from the engine's page cache (a fixed size per station) and the one entry
// per page of a report's page-image queue. Each benchmark reports, over the whole of the work:
//   heap       the peak of the program's own heap in use above what was in use before it
//              (every operator new and delete of this program is counted),
//   sqlite     the peak of the storage engine's heap above what it held before (its page cache
//              and statements; bounded by the page cache's size),
//   rss        the growth of the peak resident size of the process above its size before,
//              after the allocator gave back what it held free.
// The works: a browse page fill and a one-line scroll at 1 000 to 1 000 000 customers, the
// customer list from its start to its preview at 10 000 and 100 000 customers (its pages wait
// on disk; the page-image queue is reported apart, with its bytes per page), the statements of
// 1 000 and 10 000 customers to the printer, and the sales posting of 10 000 and 100 000 lines.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <new>
#include <random>
#include <string>

#include "bench/bench_data.h"
#include "bench/bench_runs.h"
#include "data/dictionary.h"
#include "data/file_use.h"
#include "data/standard_services.h"
#include "platform/print/spool.h"
#include "reports/statements.h"
#include "shell/globals.h"

// The program's heap, counted at every allocation and release of this program: the bytes in use
// and their peak since the last reset.
namespace {

std::atomic<size_t> gInUse{0};
std::atomic<size_t> gPeak{0};

void* counted(void* p) {
  if (!p) throw std::bad_alloc();
  size_t now =
      gInUse.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
  size_t peak = gPeak.load(std::memory_order_relaxed);
  while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return p;
}

void release(void* p) noexcept {
  if (!p) return;
  gInUse.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
  std::free(p);
}

void* alignedAlloc(size_t n, std::align_val_t a) {
  size_t align = static_cast<size_t>(a);
  return std::aligned_alloc(align, (n + align - 1) / align * align);
}

}  // namespace

void* operator new(size_t n) { return counted(std::malloc(n ? n : 1)); }
void* operator new[](size_t n) { return counted(std::malloc(n ? n : 1)); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  void* p = std::malloc(n ? n : 1);
  return p ? counted(p) : nullptr;
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  void* p = std::malloc(n ? n : 1);
  return p ? counted(p) : nullptr;
}
void* operator new(size_t n, std::align_val_t a) { return counted(alignedAlloc(n ? n : 1, a)); }
void* operator new[](size_t n, std::align_val_t a) { return counted(alignedAlloc(n ? n : 1, a)); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { release(p); }

namespace {

using namespace qv::data;
namespace engines = qv::engines;
namespace fs = std::filesystem;

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 where there is none.
int64_t statusBytes(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atoll(line.c_str() + field.size() + 1) * 1024;
  }
  return 0;
}

// What a piece of work takes: started just before it, reported just after it.
class MemoryWatch {
 public:
  MemoryWatch() {
    malloc_trim(0);
    // The peak resident size starts again from the present one.
    std::ofstream("/proc/self/clear_refs") << "5";
    rss_ = statusBytes("VmRSS");
    sqlite3_memory_highwater(1);
    sqlite_ = sqlite3_memory_used();
    heap_ = gInUse.load();
    gPeak.store(heap_);
  }

  int64_t heap() const { return static_cast<int64_t>(gPeak.load()) - static_cast<int64_t>(heap_); }

  void report(benchmark::State& state) const {
    auto bytes = [](double v) {
      return benchmark::Counter(v, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    };
    state.counters["heap"] = bytes(static_cast<double>(heap()));
    state.counters["sqlite"] = bytes(static_cast<double>(sqlite3_memory_highwater(0) - sqlite_));
    state.counters["rss"] = bytes(static_cast<double>(statusBytes("VmHWM") - rss_));
  }

 private:
  size_t heap_ = 0;
  int64_t sqlite_ = 0;
  int64_t rss_ = 0;
};

constexpr int kRows = 20;

qv::bench::Databases& browseData() {
  static qv::bench::Databases d("memory-bench-browse", qv::bench::addCustomersAndPhones,
                                qv::bench::openCustomersAndPhones);
  return d;
}

qv::bench::Databases& listData() {
  static qv::bench::Databases d("memory-bench-list", qv::bench::addCustomerAddresses);
  return d;
}

qv::bench::Databases& statementData() {
  static qv::bench::Databases d("memory-bench-statements", qv::bench::addStatementCustomers);
  return d;
}

qv::bench::Databases& postingData() {
  static qv::bench::Databases d("memory-bench-posting", qv::bench::addSalesToPost);
  return d;
}

void runServices() {
  qv::initGlobals();
  resetFileUseCounts();
  InstallStandardServices();
}

// Page fills (locate a key value, then 20 rows) at random places of the file, with the list
// opened and closed inside the work.
void pageFills(benchmark::State& state, bool quickScan) {
  const int64_t n = state.range(0);
  browseData().use(n);
  std::mt19937_64 rng(1);
  engines::BrowseConfig config = qv::bench::customerBrowse();
  config.quickScan = quickScan;
  MemoryWatch watch;
  qv::bench::withList(config, kRows, [&](engines::BrowseList& list) {
    list.SortOrder = 1;
    for (auto _ : state) {
      CUS->CUSTNUMBER =
          qv::bench::customerNumber(int64_t(rng() % uint64_t(std::max<int64_t>(1, n - kRows))));
      list.LocateRecord();
      if (list.RowCount != kRows) state.SkipWithError("short page");
    }
  });
  watch.report(state);
}

void BM_BrowsePageFill(benchmark::State& state) { pageFills(state, false); }
void BM_BrowsePageFillQuickScan(benchmark::State& state) { pageFills(state, true); }

// One-line scrolls down from a page at a random place, back to the top at the end of the file.
void BM_BrowseScrollOne(benchmark::State& state) {
  const int64_t n = state.range(0);
  browseData().use(n);
  std::mt19937_64 rng(2);
  MemoryWatch watch;
  qv::bench::withList(qv::bench::customerBrowse(), kRows, [&](engines::BrowseList& list) {
    list.SortOrder = 1;
    CUS->CUSTNUMBER =
        qv::bench::customerNumber(int64_t(rng() % uint64_t(std::max<int64_t>(1, n - kRows))));
    list.LocateRecord();
    list.CurrentRow = list.RowCount;
    for (auto _ : state) {
      list.TakeScroll(qv::rt::EVENT_SCROLLDOWN);
      if (list.ItemsToFill > 0) {
        list.TakeScroll(qv::rt::EVENT_SCROLLTOP);
        list.CurrentRow = list.RowCount;
      }
    }
  });
  watch.report(state);
}

// A report's page-image queue holds one entry per page, in one block that doubles as it fills:
// at its peak the queue holds the block of bit_ceil(pages) entries and, while it moves into it,
// the block of half as many. Reported apart: `queue/page` is an entry's bytes, `queue` that
// peak, `heap-queue` the rest of the heap's peak, which must not grow with the pages.
void reportQueue(benchmark::State& state, const MemoryWatch& watch, int pages) {
  const size_t entries = std::bit_ceil(static_cast<size_t>(std::max(pages, 1)));
  const double queue =
      static_cast<double>(entries + entries / 2) * sizeof(qv::print::PageImageEntry);
  auto bytes = [](double v) {
    return benchmark::Counter(v, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  };
  state.counters["pages"] = pages;
  state.counters["queue/page"] = sizeof(qv::print::PageImageEntry);
  state.counters["queue"] = bytes(queue);
  state.counters["heap-queue"] = bytes(static_cast<double>(watch.heap()) - queue);
}

// CUSTOMERLIST from its start to its preview, then cancelled.
void BM_CustomerList(benchmark::State& state) {
  const int64_t n = state.range(0);
  listData().use(n);
  runServices();
  qv::bench::ListRun run;
  MemoryWatch watch;
  for (auto _ : state) {
    run = qv::bench::runCustomerList(qv::bench::Timer::Fired);
    if (!run.previewed) state.SkipWithError("the customer list did not reach its preview");
  }
  watch.report(state);
  reportQueue(state, watch, run.pages);
}

// PRSTATEMENTRPT from its start to the job handed to a printer that reads each page in turn and
// keeps none of them.
void BM_Statements(benchmark::State& state) {
  const int64_t n = state.range(0);
  statementData().use(n);
  runServices();
  qv::bench::NullPrinter printer;
  qv::print::setPrintService(&printer);
  MemoryWatch watch;
  for (auto _ : state) {
    if (!qv::bench::runStatements(qv::reports::PRSTATEMENTRPT, "PRSTATEMENTRPT$PROGRESSWINDOW")) {
      state.SkipWithError("the statements did not complete");
    }
  }
  watch.report(state);
  reportQueue(state, watch, printer.printed);
  qv::print::setPrintService(nullptr);
}

// The sales posting, Process and Purge, of a fresh copy of the data.
void BM_SalesPosting(benchmark::State& state) {
  const int64_t lines = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path dir = qv::bench::freshCopy(postingData(), lines, "posted");
    connectDataDirectory(dir);
    runServices();
    state.ResumeTiming();
    MemoryWatch watch;
    qv::bench::PostingRun run = qv::bench::postSales(qv::bench::Timer::Fired);
    watch.report(state);
    if (!run.said.empty()) state.SkipWithError(("the posting said: " + run.said).c_str());
    state.PauseTiming();
    DTSALES.open();
    if (DTSALES.records() != 0) state.SkipWithError("lines were left unposted");
    DTSALES.close();
    disconnectDataDirectory();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_BrowsePageFill)->Arg(1000)->Arg(100000)->Arg(1000000)->Iterations(2000);
BENCHMARK(BM_BrowsePageFillQuickScan)->Arg(1000)->Arg(100000)->Arg(1000000)->Iterations(2000);
BENCHMARK(BM_BrowseScrollOne)->Arg(1000)->Arg(100000)->Arg(1000000)->Iterations(20000);
BENCHMARK(BM_CustomerList)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Statements)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesPosting)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
