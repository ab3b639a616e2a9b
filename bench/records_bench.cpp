// Switching between threads that each work on record buffers of their own. Every thread touches
// the buffer of every data file, so each holds twelve records; one thread is woken and waits
// again per iteration while the others wait. The same switches with the buffers shared by every
// thread (no per-thread records) run beside, for 1, 10 and 100 threads: a switch must cost the
// same whatever the number of threads and files, and next to nothing more than a shared buffer.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "data/dictionary.h"
#include "platform/runtime/runtime.h"

namespace {

namespace data = qv::data;
namespace rt = qv::rt;

void touchEveryRecord() {
  for (qv::files::DataFile* f : data::dataFiles()) benchmark::DoNotOptimize(f->buffer());
}

void Switch(benchmark::State& state, bool ownRecords) {
  const int threads = int(state.range(0));
  auto dir = std::filesystem::temp_directory_path() /
             ("quorvane-bench-records-" + std::to_string(::getpid()));
  if (!data::connectDataDirectory(dir).ok()) {
    state.SkipWithError("no data directory");
    return;
  }
  if (!ownRecords) rt::Runtime::setThreadStates(nullptr);
  {
    rt::Runtime runtime;
    long tick = 0;
    bool stop = false;
    auto waiter = [&] {
      runtime.start([&] {
        // Started by a thread, as the frame starts its procedures.
        runtime.start([&] {
          touchEveryRecord();
          runtime.waitUntil([&] { return stop; });
        });
        runtime.waitUntil([&] { return stop; });
      });
    };
    for (int i = 1; i < threads; ++i) waiter();
    runtime.start([&] {
      runtime.start([&] {
        long seen = 0;
        while (!stop) {
          runtime.waitUntil([&] { return stop || tick != seen; });
          seen = tick;
          data::CUS->PDSALES += 1;
          touchEveryRecord();
        }
      });
      runtime.waitUntil([&] { return stop; });
    });
    runtime.runUntilIdle();
    for (auto _ : state) {
      ++tick;
      runtime.runUntilIdle();
    }
    stop = true;
    runtime.runUntilIdle();
  }
  data::disconnectDataDirectory();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void OwnRecords(benchmark::State& state) { Switch(state, true); }
void SharedRecords(benchmark::State& state) { Switch(state, false); }

BENCHMARK(OwnRecords)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(SharedRecords)->Arg(1)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
