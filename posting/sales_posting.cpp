// The sales posting: its prompt and its three processes, each a configuration of the batch
// process engine. What a row does follows the posting's rules and roundings: gross = price x
// quantity as a real stored to 2 places, net = gross - gross x discount exactly, stored to 2
// places; these stored values go into every later step.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "data/item_cost.h"
#include "data/line_amounts.h"
#include "engines/process_run.h"
#include "platform/files/error.h"
#include "platform/files/transaction.h"
#include "platform/runtime/procedures.h"
#include "platform/values/decimal.h"
#include "posting/period_run.h"
#include "posting/posting.h"
#include "posting/posting_parts.h"
#include "posting/posting_state.h"
#include "shell/globals.h"
#include "shell/procedure.h"

namespace qv::posting {

namespace {

using data::CUS;
using data::CUSTOMER;
using data::DTS;
using data::DTSALES;
using data::INV;
using data::QVINV;
using data::REC;
using data::RECEIVE;
using data::SAL;
using data::SALES;
using engines::ProcessConfig;
using engines::ProcessRun;
using engines::ProgressKind;
using engines::RowOutcome;

std::string customerText() { return "customer " + CUS->CUSTNUMBER.str(); }
std::string itemText() { return "item " + INV->NUM.str(); }
std::string lineText() {
  return "the line of item " + DTS->NUM.str() + " on invoice " + std::to_string(DTS->INVOICENUMBER);
}

// PostGross and PostNet of the current line.
bool lineAmounts(std::string& why) {
  if (!store(PostGross, Number::fromReal(DTS->UNITPRICE.toNumber().toReal() * DTS->QUANTITY),
             lineText(), "gross amount", why)) {
    return false;
  }
  return store(PostNet, PostGross - PostGross * DTS->DEDUCT, lineText(), "net amount", why);
}

// Whether the current line is one of this posting's: on file when it began. The lines entered
// since wait, whole, for the next posting: their invoice was not charged by this one.
bool ofThisPosting() { return DTSALES.currentPosition().id <= PST->LASTLINE; }

RowOutcome saveState(ProcessRun& run, int stageAtEnd) {
  if (run.RecordStatus == 1) PST->STAGE = stageAtEnd;
  if (savePostState() != files::kOk) return RowOutcome::refused(writeFailed("the posting state"));
  return RowOutcome::done();
}

// Without its state a run cannot tell what is posted already: it does not start.
RowOutcome readState(ProcessRun&) {
  if (openPostState() == files::kOk) return RowOutcome::done();
  return RowOutcome::refused("the posting's state cannot be read (" + lastErrorText() + ").");
}

ProcessConfig receivablesRun() {
  ProcessConfig c;
  c.procedure = "PROCESSSALES";
  c.primary = &DTSALES;
  c.order = "DTS:KEYSALESNUMBER";
  c.joins = {{&SALES, "SAL:KEYSALESNUMBER", {"DTS:INVOICENUMBER"}},
             {&CUSTOMER, "CUS:KEYCUSTNUMBER", {"SAL:CUSTNUMBER"}}};
  c.files = {&CUSTOMER, &DTSALES, &RECEIVE, &SALES};
  c.quickScan = {&DTSALES, &SALES, &CUSTOMER};
  c.alsoWritten = {&POSTSTATE};
  c.progress = ProgressKind::RecordCount;
  c.batch = 25;
  c.userText = "Processing Receivables...";
  c.fileText = "Sales";
  c.beforeStart = [](ProcessRun& run) {
    RowOutcome r = readState(run);
    PostUnitCost = 0;
    // The invoices charged by an earlier, interrupted run are not charged again.
    InvoiceNumber = PST->INVOICE;
    return r;
  };
  c.row = [](ProcessRun&) {
    if (!ofThisPosting()) return RowOutcome::done();
    // Lines come in invoice order: an invoice at or below the last one charged is done.
    if (DTS->INVOICENUMBER <= InvoiceNumber) return RowOutcome::done();
    if (CUS->AREC.str() != "N") {
      RECEIVE.clear();
      REC->CUSTNUMBER = SAL->CUSTNUMBER;
      REC->INVOICEDATE = SAL->INVOICEDATE;
      REC->INVOICENUMBER = std::to_string(SAL->INVOICENUMBER);
      const auto& amount = SAL->INVOICEAMOUNT;
      std::string why;
      if (!store(REC->CHARGES,
                 amount * CUS->TAX1 + amount + amount * CUS->TAX2 + amount * CUS->TAX3,
                 "the charge of invoice " + std::to_string(SAL->INVOICENUMBER) + " to " +
                     customerText(),
                 "REC:CHARGES", why)) {
        return RowOutcome::refused(why);
      }
      REC->TYPE = "C";
      if (RECEIVE.add() != files::kOk) {
        return RowOutcome::refused(
            writeFailed("the charge of invoice " + std::to_string(SAL->INVOICENUMBER)));
      }
    }
    InvoiceNumber = DTS->INVOICENUMBER;
    return RowOutcome::done();
  };
  c.beforeCommit = [](ProcessRun& run) {
    PST->INVOICE = InvoiceNumber;
    return saveState(run, kReceivablesDone);
  };
  return c;
}

ProcessConfig inventoryRun() {
  ProcessConfig c;
  c.procedure = "PROCESSSALES2";
  c.primary = &DTSALES;
  c.joins = {{&QVINV, "INV:INVNDX", {"DTS:NUM"}}};
  c.files = {&DTSALES, &QVINV};
  c.quickScan = {&DTSALES, &QVINV};
  c.alsoWritten = {&POSTSTATE};
  c.progress = ProgressKind::ByteSize;
  c.batch = 1000;
  c.userText = "Processing Inventory...";
  c.fileText = "QVINV";
  c.beforeStart = readState;
  c.row = [](ProcessRun&) {
    // Lines come in file order: one at or before the last one posted is done.
    int64_t line = DTSALES.currentPosition().id;
    if (line <= PST->LINE || !ofThisPosting()) return RowOutcome::done();
    PST->LINE = static_cast<Long>(line);
    std::string why;
    if (!lineAmounts(why)) return RowOutcome::refused(why);
    // A line whose item is not on file has nothing to post to.
    if (INV->NUM.str() != DTS->NUM.str() || DTS->NUM.str().empty()) {
      PostUnitCost = 0;
      return RowOutcome::done();
    }
    // The average unit cost before the sale.
    if (!store(PostUnitCost, Number::fromReal(data::averageUnitCost(INV->TOTCOS, INV->ONHAND)),
               itemText(), "average unit cost", why)) {
      return RowOutcome::refused(why);
    }
    double q = DTS->QUANTITY;
    double net = PostNet.toNumber().toReal();
    double cost = q * PostUnitCost.toNumber().toReal();
    const std::string item = itemText();
    bool ok = store(INV->PDQSAL, INV->PDQSAL + q, item, "INV:PDQSAL", why) &&
              store(INV->YRQSAL, INV->YRQSAL + q, item, "INV:YRQSAL", why) &&
              store(INV->PDSAL, INV->PDSAL + net, item, "INV:PDSAL", why) &&
              store(INV->YRSAL, INV->YRSAL + net, item, "INV:YRSAL", why) &&
              store(INV->ONHAND, INV->ONHAND - q, item, "INV:ONHAND", why) &&
              store(INV->TOTCOS, INV->TOTCOS - cost, item, "INV:TOTCOS", why) &&
              store(INV->PDCOST, INV->PDCOST + cost, item, "INV:PDCOST", why) &&
              store(INV->YRCOST, INV->YRCOST + cost, item, "INV:YRCOST", why);
    if (!ok) return RowOutcome::refused(why);
    if (QVINV.change() != files::kOk) return RowOutcome::refused(writeFailed(item));
    return RowOutcome::done();
  };
  c.beforeCommit = [](ProcessRun& run) { return saveState(run, kInventoryDone); };
  return c;
}

ProcessConfig customersRun() {
  ProcessConfig c;
  c.procedure = "PROCESSSALES3";
  c.primary = &DTSALES;
  c.joins = {{&SALES, "SAL:KEYSALESNUMBER", {"DTS:INVOICENUMBER"}},
             {&CUSTOMER, "CUS:KEYCUSTNUMBER", {"SAL:CUSTNUMBER"}}};
  c.files = {&CUSTOMER, &DTSALES, &SALES};
  c.quickScan = {&DTSALES, &SALES, &CUSTOMER};
  c.alsoWritten = {&POSTSTATE};
  c.progress = ProgressKind::ByteSize;
  c.batch = 1000;
  c.userText = "Processing Customers...";
  c.fileText = "Sales";
  c.beforeStart = readState;
  c.row = [](ProcessRun&) {
    if (!ofThisPosting()) return RowOutcome::done();
    std::string why;
    if (!lineAmounts(why)) return RowOutcome::refused(why);
    // A line of an invoice or customer not on file has no customer to post to; it goes all the
    // same, with its line posted to the item.
    bool haveCustomer =
        !SAL->CUSTNUMBER.str().empty() && CUS->CUSTNUMBER.str() == SAL->CUSTNUMBER.str();
    if (haveCustomer) {
      const std::string who = customerText();
      double net = PostNet.toNumber().toReal();
      bool ok = store(CUS->PDSALES, CUS->PDSALES + net, who, "CUS:PDSALES", why) &&
                store(CUS->TOTALSALES, CUS->TOTALSALES + net, who, "CUS:TOTALSALES", why) &&
                store(CUS->CURRREC, CUS->CURRREC + PostNet, who, "CUS:CURRREC", why);
      if (ok && !CUS->TAX1.toNumber().isZero())
        ok = store(CUS->PDTAX1, CUS->PDTAX1 + PostNet, who, "CUS:PDTAX1", why);
      if (ok && !CUS->TAX2.toNumber().isZero())
        ok = store(CUS->PDTAX2, CUS->PDTAX2 + PostNet, who, "CUS:PDTAX2", why);
      if (ok && !CUS->TAX3.toNumber().isZero())
        ok = store(CUS->PDTAX3, CUS->PDTAX3 + PostNet, who, "CUS:PDTAX3", why);
      if (!ok) return RowOutcome::refused(why);
      if (CUSTOMER.change() != files::kOk) return RowOutcome::refused(writeFailed(who));
    }
    // Deleted in the same transaction as its posting: a line on file is a line not posted.
    if (DTSALES.remove() != files::kOk) return RowOutcome::refused(writeFailed(lineText()));
    return RowOutcome::done();
  };
  c.beforeCommit = [](ProcessRun& run) { return saveState(run, kCustomersDone); };
  return c;
}

void say(const std::string& text) { posting::say(text, "Process Sales"); }

// What a stopped posting has posted and what not, from its state.
std::string notPosted() {
  switch (PST->STAGE) {
    case 0:
      if (PST->INVOICE > 0) {
        return "Receivables were posted up to invoice " + std::to_string(PST->INVOICE) +
               "; the later invoices, inventory and customers were not";
      }
      return "Nothing was posted to receivables, inventory or customers";
    case kReceivablesDone:
      return "Receivables were posted; inventory and customers were not";
    default:
      return "Receivables and inventory were posted; customers were not";
  }
}

// The last line on file when a posting begins, by its place in file order (0 with none): the
// lines the posting posts. False when it cannot be read.
bool fixLastLine() {
  DTSALES.setFileOrder();
  const int rc = DTSALES.previous();
  if (rc != files::kOk && rc != files::kNoRecord) return false;
  PST->LASTLINE = rc == files::kOk ? static_cast<Long>(DTSALES.currentPosition().id) : 0;
  return savePostState() == files::kOk;
}

struct Purge {
  Purged outcome = Purged::Done;
  const files::DataFile* busy = nullptr;
  int64_t linesLeft = 0;  // entered while the posting ran: not posted
  int64_t totalsCut = 0;  // charged headers kept, their totals brought to the lines left
};

// The header in the buffer was charged, yet lines entered while the posting ran stay under it:
// its total becomes theirs, by the invoice form's rule, so that the next posting charges those
// lines alone and not the posted ones again. A total its lines do not fit stays as it was, as in
// the form. False when the lines cannot be read or the header written.
bool chargeOnlyLinesLeft(Purge& p) {
  const Long invoice = SAL->INVOICENUMBER;
  DTS->INVOICENUMBER = invoice;
  if (DTSALES.setAtValue(DTSALES.key("DTS:KEYSALESNUMBER")) != files::kOk) return false;
  Number sum;
  bool fits = true;
  int rc;
  while ((rc = DTSALES.next()) == files::kOk && DTS->INVOICENUMBER == invoice) {
    const std::optional<Decimal<9, 2>> line = data::saleLineTotal();
    if (!line) fits = false;
    sum = sum + line.value_or(Decimal<9, 2>{}).toNumber();
  }
  if (rc != files::kOk && rc != files::kNoRecord) return false;
  const files::SaveArea stored = SALES.save();
  if (!fits || !data::storeSaleTotal(sum) || SALES.sameAs(stored)) return true;
  ++p.totalsCut;
  return SALES.change() == files::kOk;
}

// The posted invoices go: every header the posting charged (numbered at most its last invoice)
// of which no line is left. The lines left were entered while it ran and wait for the next
// posting, with their headers. Both files are held for this alone meanwhile, so that no line is
// entered for a header that is about to go.
Purge purgePosted() {
  Purge p;
  std::vector<files::DataFile*> opened;
  for (files::DataFile* f : {&DTSALES, &SALES}) {
    int rc = data::useCountOf(*f) > 0 || f->isOpen() ? files::kAccessDenied
                                                     : f->open(files::kOpenExclusive);
    if (rc != files::kOk) {
      p.outcome = rc == files::kAccessDenied ? Purged::InUse : Purged::Failed;
      p.busy = f;
      break;
    }
    opened.push_back(f);
  }
  if (p.outcome == Purged::Done) {
    p.linesLeft = DTSALES.records();
    if (p.linesLeft < 0 || files::beginTransaction({&SALES, &DTSALES}, 5) != files::kOk) {
      p.outcome = Purged::Failed;
    } else {
      const Long lastCharged = PST->INVOICE;
      bool ok = SALES.setFileOrder() == files::kOk;
      int rc = files::kOk;
      while (ok && (rc = SALES.next()) == files::kOk) {
        if (SAL->INVOICENUMBER > lastCharged) continue;
        if (p.linesLeft > 0) {
          DTS->INVOICENUMBER = SAL->INVOICENUMBER;
          const int found = DTSALES.get(DTSALES.key("DTS:KEYSALESNUMBER"));
          if (found == files::kOk) {
            ok = chargeOnlyLinesLeft(p);
            continue;
          }
          ok = found == files::kRecordNotFound;
        }
        ok = ok && SALES.remove() == files::kOk;
      }
      ok = ok && rc == files::kNoRecord;
      const files::Status why = files::lastError();
      if (ok && files::commitTransaction() == files::kOk) {
        (void)SALES.rebuildKeys();
        (void)DTSALES.rebuildKeys();
      } else {
        if (files::inTransaction()) (void)files::rollbackTransaction();
        files::setLastError(ok ? files::lastError() : why);
        p.outcome = Purged::Failed;
      }
    }
  }
  const files::Status why = files::lastError();
  for (files::DataFile* f : opened) (void)f->close();
  files::setLastError(why);  // the close does not hide why the records stayed
  return p;
}

// The three runs and the purge, from where an earlier posting stopped. Runs with the prompt's
// hold on DTSALES, which the purge lets go.
void post(PromptHold& hold) {
  PeriodRunHold books;
  if (!books.take("Process Sales")) return;
  auto stateLost = [] {
    say("The posting stopped: its state cannot be read or written (" + lastErrorText() +
        "). Nothing more was posted; Process again to go on from where it stopped.");
  };
  if (openPostState() != files::kOk) return stateLost();
  if (PST->STAGE == 0 && PST->LASTLINE == 0 && !fixLastLine()) return stateLost();
  void (*runs[])() = {PROCESSSALES, PROCESSSALES2, PROCESSSALES3};
  int stage = PST->STAGE;
  while (stage < kCustomersDone) {
    bool nothing = PST->LASTLINE == 0;
    int32_t response = nothing ? ResponseCompleted : ProcedureFrame::call(runs[stage], RequestNone);
    if (openPostState() != files::kOk) return stateLost();
    if (nothing) {
      PST->STAGE = stage + 1;
      if (savePostState() != files::kOk) return stateLost();
    }
    if (response != ResponseCompleted || PST->STAGE <= stage) {
      say("The posting stopped before its end. " + notPosted() +
          ", and the invoice files were not purged. Process again to post the rest: what was "
          "posted is not posted twice.");
      return;
    }
    stage = PST->STAGE;
  }
  // Every line posted: the posted invoices go, the prompt's own hold let go for it.
  hold.release();
  const Purge purged = purgePosted();
  hold.retake();
  if (purged.outcome == Purged::InUse) {
    say("The sales were posted, but the invoice files were not purged: " + purged.busy->name() +
        " is in use by another window or station. Process again when it is free to purge them.");
    return;
  }
  if (purged.outcome == Purged::Failed) {
    say("The sales were posted, but the invoice files were not purged (" + lastErrorText() +
        "). Process again to purge them.");
    return;
  }
  PST->STAGE = PST->INVOICE = PST->LINE = PST->LASTLINE = 0;
  if (savePostState() != files::kOk) return stateLost();
  if (purged.linesLeft > 0) {
    const int64_t n = purged.linesLeft;
    const int64_t cut = purged.totalsCut;
    std::string charged;
    if (cut == 1) {
      charged =
          "; the sales total of an invoice already charged now counts only its lines not "
          "yet posted";
    } else if (cut > 1) {
      charged = "; the sales totals of " + std::to_string(cut) +
                " invoices already charged now count only their lines not yet posted";
    }
    say(std::to_string(n) +
        (n == 1 ? " invoice line was entered while the posting ran: not posted, it stays with its "
                  "invoice for the next posting"
                : " invoice lines were entered while the posting ran: not posted, they stay with "
                  "their invoices for the next posting") +
        charged + ".");
  }
}

}  // namespace

void PROCESSSALES() { engines::RunProcess(receivablesRun()); }
void PROCESSSALES2() { engines::RunProcess(inventoryRun()); }
void PROCESSSALES3() { engines::RunProcess(customersRun()); }

void SALPROCESSPR() {
  runPrompt(
      promptWindow("SALPROCESSPR", "PROCESS SALES",
                   {"This procedure will process invoice sales to the",
                    "inventory and customer files.  It will also purge the", "sales transactions.",
                    "Make sure you have printed invoices and all ",
                    "needed invoice sales reports before proceeding", "with this procedure."}),
      DTSALES, post, closePostState);
}

QV_PROCEDURE(SALPROCESSPR);
QV_PROCEDURE(PROCESSSALES);
QV_PROCEDURE(PROCESSSALES2);
QV_PROCEDURE(PROCESSSALES3);

}  // namespace qv::posting
