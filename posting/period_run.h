#pragma once

// The books are closed by one period-end run at a time (a posting, the new period, a reset): two
// at once, here or at two stations, would each read totals the other is changing. A run holds
// the PERIODRUN file opened for itself alone while it runs; every other run tries the same and
// is told plainly that one is under way. The hold is the storage's own exclusive use of a file,
// which the operating system (or the database server, a moment after the connection closes) drops
// with the process, so a station killed mid-run leaves nothing locked behind it.

#include <string>

namespace qv::posting {

class PeriodRunHold {
 public:
  PeriodRunHold() = default;
  ~PeriodRunHold();
  PeriodRunHold(const PeriodRunHold&) = delete;
  PeriodRunHold& operator=(const PeriodRunHold&) = delete;

  // Takes the hold, or tells the user in a message box of `caption` why the run does not start
  // (another run is under way, or the file cannot be opened) and returns false.
  [[nodiscard]] bool take(const std::string& caption);
  void release();

 private:
  bool held_ = false;
};

// What the user is told when another run holds the books.
extern const char* const kPeriodRunElsewhere;

}  // namespace qv::posting
