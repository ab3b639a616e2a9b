#pragma once

#include <functional>
#include <string>

#include "platform/runtime/runtime.h"

namespace qv {

// How the program runs on this platform, step by step:
//  - the operating system has already made the process: there is no task to register;
//  - the limit on open files is raised to at least 255 (the data files and their lock files);
//  - a write beyond the system's limit on file size fails (and is reported) instead of ending
//    the program in the middle of a save;
//  - floating point needs no emulation library here;
//  - the run-time and its front-end are made by the caller (desktop or headless);
//  - event queues grow as needed, so there is no message-queue size to set;
//  - there is no first-copy initialisation: every station is its own process;
//  - every global gets its initial value, and the data directory is connected with the standard
//    open routine in place (a file that cannot be used is reported when first opened);
//  - the help is named once;
//  - the main procedure runs on the first thread until the user closes it and every thread ends.
struct Startup {
  // The front-end's own event loop: it returns when every thread has ended (or the program
  // halted). The headless driver simply runs the threads until they wait.
  std::function<void(rt::Runtime&)> eventLoop;
  std::function<void()> mainProcedure;
  std::string helpFile = "QUORVANW.HLP";
  // Where the data files live: the current directory unless the program was told another
  // folder or a database server (files/location/data_location.h).
  std::string dataDirectory = ".";
};

// Returns the process exit code: 0 after a normal end, 1 after a halt.
int runProgram(rt::Runtime& rt, const Startup& s);

// A write that would make a file larger than the process may have fails with EFBIG instead of
// the signal that would end the program.
void ignoreFileSizeSignal();

// Raises the soft limit on open files to at least `wanted` (within the hard limit).
bool raiseFileLimit(long wanted);

}  // namespace qv
