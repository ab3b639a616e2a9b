#pragma once

// Report procedures whose figures belong to their run. A report's configuration is built at each
// start around state of that run: the amounts it computes for each row, and whatever choices of a
// prompt it takes as it starts. Each run is on a thread of its own, so a user can start a second
// report, or the same one again, while the first still prints; with state of their own neither
// run can print a figure or a choice of the other.

#include "engines/report_run.h"

namespace qv::reports {

// The whole procedure of such a report: its state made fresh, the configuration built around it,
// the run, and the state gone with it.
template <class State>
void runReport(engines::ReportConfig (*configure)(State&)) {
  State state;
  engines::RunReport(configure(state));
}

}  // namespace qv::reports
