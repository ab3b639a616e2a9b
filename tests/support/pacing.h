#pragma once

// Runs that step batch by batch: while one of these lives, every timer tick of a report or batch
// run does exactly one batch, so that a test can count rows per tick and act between batches.
// Runs are otherwise paced by time (engines/run_core.h), which no test can count on.

#include <chrono>

#include "engines/run_core.h"

namespace qv::testing {

class OneBatchPerTick {
 public:
  OneBatchPerTick() : before_(engines::setTickBudget(std::chrono::nanoseconds::zero())) {}
  ~OneBatchPerTick() { (void)engines::setTickBudget(before_); }
  OneBatchPerTick(const OneBatchPerTick&) = delete;
  OneBatchPerTick& operator=(const OneBatchPerTick&) = delete;

 private:
  std::chrono::nanoseconds before_;
};

// The same with any budget, for the tests of pacing by time.
class TickBudget {
 public:
  explicit TickBudget(std::chrono::nanoseconds budget) : before_(engines::setTickBudget(budget)) {}
  ~TickBudget() { (void)engines::setTickBudget(before_); }
  TickBudget(const TickBudget&) = delete;
  TickBudget& operator=(const TickBudget&) = delete;

 private:
  std::chrono::nanoseconds before_;
};

}  // namespace qv::testing
