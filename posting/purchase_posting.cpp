// The purchase posting: its prompt and its process, a configuration of the batch process engine.
// Every amount is a real and is added unrounded: cost = unit cost x quantity.

#include <cstdint>
#include <string>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "engines/process_run.h"
#include "platform/files/error.h"
#include "platform/runtime/procedures.h"
#include "platform/values/text.h"
#include "posting/period_run.h"
#include "posting/posting.h"
#include "posting/posting_parts.h"
#include "shell/globals.h"
#include "shell/procedure.h"

namespace qv::posting {

namespace {

using data::DTP;
using data::DTPURCHASES;
using data::INV;
using data::PUR;
using data::PURCHASE;
using data::QVINV;
using data::QVVENDOR;
using data::VEN;
using engines::ProcessConfig;
using engines::ProcessRun;
using engines::ProgressKind;
using engines::RowOutcome;

const char* const kCaption = "Process Purchases";

bool sameText(std::string_view a, std::string_view b) { return compareKeyText(a, b) == 0; }

std::string supplierText() { return "supplier " + VEN->VNUM.str(); }
std::string itemText() { return "item " + INV->NUM.str(); }
std::string lineText() {
  return "the line of item " + DTP->NUM.str() + " on purchase " + std::to_string(DTP->INVOICENO);
}

// One purchase line: its cost to the supplier, its quantity and cost to the item, the new price,
// the quantity on order; then the line goes, in the same transaction.
RowOutcome postLine(ProcessRun&) {
  const double q = DTP->QUANTITY;
  const double cost = DTP->UNITCOST * q;
  std::string why;
  // A joined record is there when the row names it and the join did not come back blank (key
  // texts match without regard to case, so comparing the numbers would be no test). A line whose
  // item, invoice or supplier is not on file posts what it can and goes all the same.
  const bool supplier = !PUR->VNUM.blank() && !VEN->VNUM.blank();
  const bool item = !DTP->NUM.blank() && !INV->NUM.blank();
  if (supplier) {
    const std::string who = supplierText();
    if (!store(VEN->PERIOD, VEN->PERIOD + cost, who, "VEN:PERIOD", why) ||
        !store(VEN->TODATE, VEN->TODATE + cost, who, "VEN:TODATE", why)) {
      return RowOutcome::refused(why);
    }
  }
  if (item) {
    const std::string what = itemText();
    bool ok = store(INV->ONHAND, INV->ONHAND + q, what, "INV:ONHAND", why) &&
              store(INV->TOTCOS, INV->TOTCOS + cost, what, "INV:TOTCOS", why) &&
              store(INV->PDPUR, INV->PDPUR + cost, what, "INV:PDPUR", why) &&
              store(INV->YRPUR, INV->YRPUR + cost, what, "INV:YRPUR", why) &&
              store(INV->PDQPUR, INV->PDQPUR + q, what, "INV:PDQPUR", why) &&
              store(INV->YRQPUR, INV->YRQPUR + q, what, "INV:YRQPUR", why);
    // A new price of 0 is no price: the item keeps its own.
    if (ok && !DTP->NEWPRICE.isZero()) INV->PRICE = DTP->NEWPRICE.toReal();
    // The on-order answer was typed at a Y/N prompt: a small y is a yes too.
    if (ok && sameText(DTP->ONORDER.view(), "Y")) {
      ok = store(INV->ONORD, INV->ONORD - q, what, "INV:ONORD", why);
      if (INV->ONORD < 0) INV->ONORD = 0;
    }
    if (!ok) return RowOutcome::refused(why);
  }
  if (supplier && QVVENDOR.change() != files::kOk) {
    return RowOutcome::refused(writeFailed(supplierText()));
  }
  if (item && QVINV.change() != files::kOk) return RowOutcome::refused(writeFailed(itemText()));
  // Deleted with its posting: a line on file is a line not posted.
  if (DTPURCHASES.remove() != files::kOk) return RowOutcome::refused(writeFailed(lineText()));
  return RowOutcome::done();
}

// ---- the purge ----

struct PurgeResult {
  enum { Done, LinesLeft, InUse, Failed } outcome = Done;
  int64_t linesLeft = 0;
  const files::DataFile* busy = nullptr;
  std::string why;
};

// The headers are emptied only while no line is left to post, and with the lines held for this
// alone, so that no line can be entered for a header that is about to go.
PurgeResult purgeInvoices() {
  PurgeResult r;
  auto failed = [&r] {
    r.outcome = PurgeResult::Failed;
    r.why = lastErrorText();
  };
  if (data::useCountOf(DTPURCHASES) > 0 || DTPURCHASES.isOpen()) {
    r.outcome = PurgeResult::InUse;
    r.busy = &DTPURCHASES;
    return r;
  }
  const int rc = DTPURCHASES.open(files::kOpenExclusive);
  if (rc == files::kAccessDenied) {
    r.outcome = PurgeResult::InUse;
    r.busy = &DTPURCHASES;
    return r;
  }
  if (rc != files::kOk) {
    failed();
    return r;
  }
  r.linesLeft = DTPURCHASES.records();
  if (r.linesLeft < 0) {
    failed();
  } else if (r.linesLeft > 0) {
    r.outcome = PurgeResult::LinesLeft;
  } else {
    switch (purgeFile(PURCHASE)) {
      case Purged::Done:
        (void)DTPURCHASES.rebuildKeys();
        break;
      case Purged::InUse:
        r.outcome = PurgeResult::InUse;
        r.busy = &PURCHASE;
        break;
      case Purged::Failed:
        failed();
        break;
    }
  }
  (void)DTPURCHASES.close();
  return r;
}

std::string linesText(int64_t n) {
  return std::to_string(n) + (n == 1 ? " purchase line was" : " purchase lines were");
}

// The end work: the purge, and what the user is told when it was not done.
void purgeAfter(ProcessRun& run) {
  const PurgeResult r = purgeInvoices();
  if (r.outcome == PurgeResult::Done) return;
  // A run that met an empty file ends as cancelled too, having read nothing.
  const bool stopped =
      run.LocalResponse != ResponseCompleted && (run.ProgressCount > 0 || run.readFailed());
  const std::string rerun = " Process again to post the rest: what was posted is not posted twice.";
  if (stopped) {
    say(r.outcome == PurgeResult::LinesLeft
            ? "The posting stopped before its end: " + linesText(r.linesLeft) +
                  " not posted, and the purchase invoices were not purged." + rerun
            : "The posting stopped before its end, and the purchase invoices were not purged." +
                  rerun,
        kCaption);
    return;
  }
  switch (r.outcome) {
    case PurgeResult::LinesLeft:
      say("The purchase invoices were not purged: " + linesText(r.linesLeft) +
              " entered while the posting ran and are not posted yet. Process again to post "
              "them.",
          kCaption);
      break;
    case PurgeResult::InUse:
      say("Every purchase line is posted, but the purchase invoices were not purged: " +
              r.busy->name() +
              " is in use by another window or station. Process again when it is free to purge "
              "them.",
          kCaption);
      break;
    default:
      say("Every purchase line is posted, but the purchase invoices were not purged (" + r.why +
              "). Process again to purge them.",
          kCaption);
      break;
  }
}

ProcessConfig purchaseRun() {
  ProcessConfig c;
  c.procedure = "PROCESSPURCHASES";
  c.primary = &DTPURCHASES;
  c.joins = {{&QVINV, "INV:INVNDX", {"DTP:NUM"}},
             {&PURCHASE, "PUR:KEYPURCHNUMBER", {"DTP:INVOICENO"}},
             {&QVVENDOR, "VEN:VNUMNDX", {"PUR:VNUM"}}};
  c.files = {&DTPURCHASES, &QVINV, &QVVENDOR, &PURCHASE};
  c.quickScan = {&DTPURCHASES, &QVINV, &PURCHASE, &QVVENDOR};
  c.progress = ProgressKind::ByteSize;
  c.batch = 1000;
  c.userText = "Processing Purchases...";
  c.fileText = "Purchase";
  c.row = postLine;
  c.endWork = purgeAfter;
  return c;
}

}  // namespace

void PROCESSPURCHASES() { engines::RunProcess(purchaseRun()); }

void PURCHASEANS() {
  runPrompt(promptWindow("PURCHASEANS$FORMWINDOW", "Process Purchases",
                         {"This procedure will process the purchased items to",
                          "the inventory and will also purge the current purchase", "transactions.",
                          "Make sure you have printed all your needed",
                          "purchase transactions before proceeding with this", "procedure."}),
            PURCHASE, [](PromptHold& hold) {
              PeriodRunHold books;
              if (!books.take(kCaption)) return;
              // The prompt's own hold would keep the headers from the purge: it is let go of
              // while the process runs.
              hold.release();
              (void)ProcedureFrame::call(PROCESSPURCHASES, RequestNone);
              hold.retake();
            });
}

QV_PROCEDURE(PURCHASEANS);
QV_PROCEDURE(PROCESSPURCHASES);

}  // namespace qv::posting
