// The inventory reset of 100 000 items: the prompt answered Y and Y, RESET pressed and the
// progress window ticked to its end (each tick one transaction of the items whose bytes make up
// its batch), beside the same reads and writes done directly against SQLite in transactions of
// the same size. Each iteration resets a fresh copy of the database; the copy is not timed.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/bench_data.h"
#include "bench/direct_sqlite.h"
#include "data/dictionary.h"
#include "data/file_use.h"
#include "data/standard_services.h"
#include "platform/files/sqlite/sqlite_storage.h"
#include "platform/runtime/procedures.h"
#include "platform/runtime/runtime.h"
#include "platform/ui_headless/headless.h"
#include "shell/globals.h"

namespace {

using namespace qv::data;
namespace fs = std::filesystem;

// A tick reads items until its 1000 bytes are reached: six items of 192 bytes.
constexpr int kItemsATick = (1000 + 191) / 192;

qv::bench::Databases& databases() {
  static qv::bench::Databases d("resets-bench", [](int64_t items) {
    QVINV.create();
    QVINV.open();
    qv::bench::addScattered(items, {&QVINV}, [](int64_t k) {
      QVINV.clear();
      INV->NUM = "I" + std::to_string(k);
      INV->ONHAND = 100;
      INV->TOTCOS = 250;
      for (double* total : {&INV->PDQPUR, &INV->PDPUR, &INV->PDCOST, &INV->PDQSAL, &INV->PDSAL,
                            &INV->YRQPUR, &INV->YRPUR, &INV->YRQSAL, &INV->YRSAL, &INV->YRCOST})
        *total = static_cast<double>(k % 97 + 1);
      QVINV.add();
    });
    QVINV.close();
  });
  return d;
}

void BM_InventoryReset(benchmark::State& state) {
  const int64_t items = state.range(0);
  int ticks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    connectDataDirectory(qv::bench::freshCopy(databases(), items, "reset"));
    qv::initGlobals();
    resetFileUseCounts();
    InstallStandardServices();
    state.ResumeTiming();
    {
      qv::rt::Runtime rt;
      qv::ui::Headless ui(rt);
      qv::rt::ProcedureFn prompt = qv::rt::findProcedure("INVRESETPR");
      rt.start([prompt] { prompt(); });
      ui.run();
      ui.type("?MUSTANS1", "Y");
      ui.type("?MUSTANS2", "Y");
      ui.press("?OK");
      ticks = 0;
      while (qv::rt::Window* w = ui.find("RESETINV$PROGRESSWINDOW")) {
        if (ui.hasMessage()) {
          state.SkipWithError(("the reset said: " + ui.message().text).c_str());
          ui.answer(qv::rt::BUTTON_OK);
          continue;
        }
        ui.fireTimer(*w);
        ++ticks;
      }
      ui.press("?CANCEL");
    }
    state.PauseTiming();
    QVINV.open();
    QVINV.setFileOrder();
    while (QVINV.next() == 0) {
      if (INV->PDSAL != 0 || INV->YRCOST != 0) {
        state.SkipWithError("an item kept its totals");
        break;
      }
    }
    QVINV.close();
    disconnectDataDirectory();
    state.ResumeTiming();
  }
  state.counters["ticks"] = ticks;
  state.counters["items/s"] = benchmark::Counter(static_cast<double>(items) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

void BM_InventoryResetDirect(benchmark::State& state) {
  const int64_t items = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path db =
        qv::bench::freshCopy(databases(), items, "reset") / qv::files::sqlite::kDatabaseFileName;
    state.ResumeTiming();
    if (qv::bench::resetItemsDirectly(db, kItemsATick) != items)
      state.SkipWithError("not every item was written");
  }
  state.counters["items/s"] = benchmark::Counter(static_cast<double>(items) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

BENCHMARK(BM_InventoryReset)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InventoryResetDirect)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
