// The scheduler over a long day of work: one scheduling round (a waiting thread is given
// something to do, runs, and waits again) after 0, 1 000 and 100 000 threads have been started
// and have ended. The round must cost what the live threads cost, the same at every size.

#include <benchmark/benchmark.h>

#include "platform/runtime/runtime.h"

namespace {

namespace rt = qv::rt;

void BM_RoundAfterEndedThreads(benchmark::State& state) {
  rt::Runtime runtime;
  long wanted = 0;
  long served = 0;
  runtime.start([&] {
    for (;;) {
      runtime.waitUntil([&] { return served < wanted; });
      ++served;
    }
  });
  runtime.runUntilIdle();
  for (long i = 0; i < state.range(0); ++i) runtime.start([] {});
  runtime.runUntilIdle();

  for (auto _ : state) {
    ++wanted;
    runtime.runUntilIdle();
  }
  if (served != wanted) state.SkipWithError("the waiting thread was not scheduled");
  state.counters["live"] = static_cast<double>(runtime.threads().size());
}

}  // namespace

BENCHMARK(BM_RoundAfterEndedThreads)->Arg(0)->Arg(1000)->Arg(100000);

BENCHMARK_MAIN();
