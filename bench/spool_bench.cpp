// The spool: storing a report's finished pages and then discarding them (a preview cancelled),
// and reading them back (a preview paging through them), 1 000 pages of a customer list (a
// heading and 50 lines of five texts) at a time, beside the same pages kept the way a spool of
// one file per page keeps them (a new file and a rename for each page, an unlink for each), in
// the same run; and the encoding alone that both ways share.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/print/page.h"
#include "platform/print/spool.h"

namespace {

namespace print = qv::print;
namespace fs = std::filesystem;

constexpr int kPages = 1000;

// A page as the customer list prints it.
print::Page customerPage(int n) {
  print::Page p;
  print::Font heading{"Arial", 12, true};
  print::Font body{"Arial", 9};
  p.text(500, 400, "Customer List", heading);
  p.text(8000, 400, "Page " + std::to_string(n), body, print::Align::Right);
  p.line(500, 700, 8000, 700, 10);
  for (int i = 0; i < 50; ++i) {
    int y = 800 + i * 190;
    std::string k = std::to_string(n * 50 + i);
    p.text(500, y, "C" + k, body);
    p.text(1400, y, "Customer " + k, body);
    p.text(3600, y, std::to_string((n * 50 + i) % 997) + " Main Street", body);
    p.text(5600, y, "Springfield, KY 40069", body);
    p.text(8000, y, "0.0625", body, print::Align::Right);
  }
  return p;
}

const std::vector<print::Page>& pages() {
  static const std::vector<print::Page> all = [] {
    std::vector<print::Page> v;
    for (int i = 1; i <= kPages; ++i) v.push_back(customerPage(i));
    return v;
  }();
  return all;
}

void counters(benchmark::State& state) {
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(kPages) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

// What both ways share: each page encoded, and nothing kept.
void BM_EncodeOnly(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const print::Page& p : pages()) bytes += print::encodePage(p).size();
    benchmark::DoNotOptimize(bytes);
  }
  counters(state);
  state.counters["bytes/page"] = static_cast<double>(bytes) / kPages;
}

// The spool's own way: each page appended to the spool file, all let go in one pass.
void BM_SpoolStoreAndDiscard(benchmark::State& state) {
  print::Spool spool;
  for (auto _ : state) {
    print::PageImageQueue queue;
    for (const print::Page& p : pages()) {
      print::PageImageEntry e;
      if (!spool.store(p, e, nullptr)) state.SkipWithError("a page could not be stored");
      queue.add(e);
    }
    spool.discard(queue);
  }
  counters(state);
}

// One file per page: written through a temporary name and a rename, deleted one by one.
void BM_PageFilesWriteAndRemove(benchmark::State& state) {
  print::Spool spool;  // for its private folder
  long next = 0;
  for (auto _ : state) {
    std::vector<fs::path> files;
    files.reserve(kPages);
    for (const print::Page& p : pages()) {
      fs::path f = spool.folder() / ("p" + std::to_string(++next) + ".qvp");
      if (!print::writePageFile(f, p, nullptr)) state.SkipWithError("a page could not be written");
      files.push_back(std::move(f));
    }
    for (const fs::path& f : files) {
      std::error_code ec;
      fs::remove(f, ec);
    }
  }
  counters(state);
}

// Every page read back from the spool.
void BM_SpoolLoad(benchmark::State& state) {
  print::Spool spool;
  std::vector<std::string> entries;
  for (const print::Page& p : pages()) {
    print::PageImageEntry e;
    if (!spool.store(p, e, nullptr)) state.SkipWithError("a page could not be stored");
    entries.push_back(e.str());
  }
  for (auto _ : state) {
    for (const std::string& e : entries) {
      print::Page p;
      if (!spool.load(e, p, nullptr)) state.SkipWithError("a page could not be loaded");
      benchmark::DoNotOptimize(p);
    }
  }
  counters(state);
}

// Every page read back from its own file.
void BM_PageFilesRead(benchmark::State& state) {
  print::Spool spool;
  std::vector<fs::path> files;
  for (size_t i = 0; i < pages().size(); ++i) {
    fs::path f = spool.folder() / ("p" + std::to_string(i + 1) + ".qvp");
    if (!print::writePageFile(f, pages()[i], nullptr)) {
      state.SkipWithError("a page could not be written");
    }
    files.push_back(std::move(f));
  }
  for (auto _ : state) {
    for (const fs::path& f : files) {
      print::Page p;
      if (!print::readPageFile(f, p, nullptr)) state.SkipWithError("a page could not be read");
      benchmark::DoNotOptimize(p);
    }
  }
  counters(state);
}

}  // namespace

BENCHMARK(BM_EncodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpoolStoreAndDiscard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageFilesWriteAndRemove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpoolLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageFilesRead)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
