#include "posting/period_run.h"

#include <chrono>
#include <thread>

#include "data/dictionary.h"
#include "platform/files/data_file.h"
#include "platform/files/error.h"
#include "posting/posting_parts.h"

namespace qv::posting {

const char* const kPeriodRunElsewhere =
    "Another period-end run (a posting, the new period or a reset) is under way at this or "
    "another station. Nothing was done: try again when it has ended.";

namespace {

struct PeriodRunRecord {
  qv::Long RUN = 0;
};
PeriodRunRecord programPRN;

// Never written: only its exclusive use counts.
files::DataFile PERIODRUN("PERIODRUN", "PRN", 4,
                          {files::Field{"PRN:RUN", qv::cellOf(programPRN.RUN)}},
                          {files::KeySpec{"PRN:KEYRUN", {"PRN:RUN"}, false}});

int openAlone() {
  // The hold lives with the books it guards.
  PERIODRUN.attach(data::DTSALES.storage());
  int rc = PERIODRUN.open(files::kOpenExclusive);
  if (rc == files::kNoSuchFile) {
    // Two stations may make it at once: the one that loses is refused as if it were held.
    rc = PERIODRUN.create();
    if (rc == files::kOk) rc = PERIODRUN.open(files::kOpenExclusive);
  }
  return rc;
}

// A station killed mid-run lets go of the hold as its connection to the data closes, which a
// database server notices a moment later: a held file is asked for again for as long as a
// transaction waits for another station's, before the user is told a run is under way.
constexpr auto kHoldWait = std::chrono::seconds(2);
constexpr auto kHoldRetry = std::chrono::milliseconds(50);

int openAloneWaiting() {
  int rc = openAlone();
  const auto until = std::chrono::steady_clock::now() + kHoldWait;
  while (rc == files::kAccessDenied && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(kHoldRetry);
    rc = openAlone();
  }
  return rc;
}

}  // namespace

PeriodRunHold::~PeriodRunHold() { release(); }

bool PeriodRunHold::take(const std::string& caption) {
  if (held_) return true;
  // Opened already: another window of this station is running one.
  const int rc = PERIODRUN.isOpen() ? files::kAccessDenied : openAloneWaiting();
  if (rc == files::kOk) {
    held_ = true;
    return true;
  }
  if (rc == files::kAccessDenied) {
    say(kPeriodRunElsewhere, caption);
  } else {
    say("The run cannot start: the books cannot be held for it (" + lastErrorText() + ").",
        caption);
  }
  return false;
}

void PeriodRunHold::release() {
  if (!held_) return;
  (void)PERIODRUN.close();
  held_ = false;
}

}  // namespace qv::posting
