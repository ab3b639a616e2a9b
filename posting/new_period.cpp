// PROCESSREC: the receivables new period. Per entry, in customer, date and invoice-number order:
// the customer's balance brought forward (CUS:DAY30) += charges - credits, exactly, to 2 places;
// the current receivable (CUS:CURRREC) := that balance; the customer written back, the entry
// deleted. The entries of one customer follow each other, and each reads the customer as the one
// before wrote it, so a customer ends with its old balance plus its charges less its payments.

#include <string>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "engines/process_run.h"
#include "platform/files/error.h"
#include "platform/runtime/procedures.h"
#include "platform/runtime/runtime.h"
#include "posting/period_end.h"
#include "posting/period_run.h"
#include "posting/posting_parts.h"
#include "posting/posting_state.h"
#include "shell/globals.h"

namespace qv::posting {

namespace {

using data::CUS;
using data::CUSTOMER;
using data::REC;
using data::RECEIVE;
using engines::ProcessConfig;
using engines::ProcessRun;
using engines::RowOutcome;

struct NewPeriod {
  // Entries that name no customer on file: left where they are, for the user to put right.
  int strays = 0;
  std::string firstStray;

  ProcessConfig configuration();
  RowOutcome rollIn();
  void rebuildKeys(ProcessRun& run);
};

RowOutcome NewPeriod::rollIn() {
  // Read again inside the tick's transaction: a tick's first row was read before it began, and
  // another station may have changed or deleted the entry or its customer since.
  const std::string at = RECEIVE.position();
  int rc = RECEIVE.reget(at);
  if (rc == files::kNoRecord) return RowOutcome::done();  // deleted elsewhere: nothing to count
  if (rc != files::kOk) {
    return RowOutcome::refused("an entry of customer " + REC->CUSTNUMBER.str() +
                               " cannot be read again (" + lastErrorText() + ").");
  }
  const std::string who = "customer " + REC->CUSTNUMBER.str();
  CUS->CUSTNUMBER = REC->CUSTNUMBER;
  rc = CUSTOMER.get(CUSTOMER.key("CUS:KEYCUSTNUMBER"));
  if (rc == files::kRecordNotFound) {
    // Rolled into no balance and deleted, its amount would be lost.
    if (strays++ == 0) firstStray = REC->CUSTNUMBER.str();
    return RowOutcome::done();
  }
  if (rc != files::kOk) {
    return RowOutcome::refused("the record of " + who + " cannot be read (" + lastErrorText() +
                               ").");
  }
  std::string why;
  if (!store(CUS->DAY30, CUS->DAY30 + (REC->CHARGES - REC->CREDITS), who, "CUS:DAY30", why)) {
    return RowOutcome::refused(why);
  }
  CUS->CURRREC = CUS->DAY30;
  if (CUSTOMER.change() != files::kOk)
    return RowOutcome::refused(writeFailed("the record of " + who));
  // Deleted in the same transaction as the balance it went into: an entry on file is an entry
  // not yet counted.
  if (RECEIVE.remove() != files::kOk) {
    return RowOutcome::refused(writeFailed("the deletion of the entry of " + who + " (invoice " +
                                           REC->INVOICENUMBER.str() + ")"));
  }
  return RowOutcome::done();
}

// The entries were deleted one by one: the keys are rebuilt when no one else, here or at
// another station, has the file open; otherwise they stay as they are, unsaid.
void NewPeriod::rebuildKeys(ProcessRun& run) {
  if (run.LocalResponse == ResponseCompleted && strays > 0) {
    rt::Runtime::current().message(
        std::to_string(strays) + (strays == 1 ? " entry names" : " entries name") +
            " a customer who is not on file (the first: customer " + firstStray +
            "). They were left in the receivables file and went into no balance.",
        "New Period Process", rt::Icon::Exclamation, rt::BUTTON_OK, rt::BUTTON_OK);
  }
  if (data::useCountOf(RECEIVE) > 0 || RECEIVE.isOpen()) return;
  if (RECEIVE.open(files::kOpenExclusive) != files::kOk) return;
  (void)RECEIVE.rebuildKeys();
  (void)RECEIVE.close();
}

ProcessConfig NewPeriod::configuration() {
  ProcessConfig c;
  c.procedure = "PROCESSREC";
  c.primary = &RECEIVE;
  c.order = "REC:RECCUSTNOKEY";
  c.joins = {{&CUSTOMER, "CUS:KEYCUSTNUMBER", {"REC:CUSTNUMBER"}}};
  c.files = {&CUSTOMER, &RECEIVE};
  c.quickScan = {&RECEIVE, &CUSTOMER};
  c.progress = engines::ProgressKind::RecordCount;
  c.batch = 25;
  c.userText = "New Period Process...";
  c.fileText = "Receive";
  c.beforeStart = [](ProcessRun&) {
    bool halfway = false;
    if (salesPostingHalfway(halfway) != files::kOk) {
      return RowOutcome::refused("the state of the sales posting cannot be read (" +
                                 lastErrorText() + ").");
    }
    if (halfway) {
      return RowOutcome::refused(
          "a sales posting stopped partway: its receivables charges are written, but its sales "
          "are not yet added to the customers. Finish it first with Process and Purge on the "
          "Sales menu; rolling the receivables forward now would count those invoices twice.");
    }
    return RowOutcome::done();
  };
  c.row = [this](ProcessRun&) { return rollIn(); };
  c.endWork = [this](ProcessRun& run) { rebuildKeys(run); };
  return c;
}

}  // namespace

void PROCESSREC() {
  PeriodRunHold books;
  if (!books.take("New Period Process")) return;
  NewPeriod run;
  engines::RunProcess(run.configuration());
}

QV_PROCEDURE(PROCESSREC);

}  // namespace qv::posting
