#pragma once

// Timer events as the window system delivers them: a timer of 10 ms that falls due 10 ms after
// it last fell due, or at once when that time passed while the program was busy; the run-time
// then queues a timer event for every window whose interval has passed, and the threads run.
// What a run costs through the windows, beside its timers fired one after the other.

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/runtime/runtime.h"
#include "platform/ui_headless/headless.h"

namespace qv::bench {

class WindowTimer {
 public:
  void fire(rt::Runtime& rt, ui::Headless& ui) {
    due_ = std::max(due_ + std::chrono::milliseconds(10), Clock::now());
    std::this_thread::sleep_until(due_);
    rt.tick(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began_).count() /
            10);
    ui.run();
  }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point began_ = Clock::now();
  Clock::time_point due_ = began_;
};

}  // namespace qv::bench
