// The period resets: three prompts and three processes told by one table. A prompt asks whether
// to clear the period totals (MUSTANS1) and the year or to-date totals (MUSTANS2) of its master
// file; its RESET button runs the process, which writes every record of the file back with the
// chosen totals set to 0, and the prompt stays open for another run. The answers are globals
// shared by the three prompts: one left "Y" by an earlier prompt still counts in a later one
// until the user enters that answer's field, which blanks it.

#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "data/dictionary.h"
#include "engines/process_run.h"
#include "engines/update_form.h"
#include "engines/window_parts.h"
#include "platform/runtime/events.h"
#include "platform/runtime/procedures.h"
#include "platform/runtime/window.h"
#include "posting/period_end.h"
#include "posting/period_run.h"
#include "shell/globals.h"
#include "shell/procedure.h"

namespace qv::posting {

namespace {

using namespace engines::parts;
using engines::ProcessConfig;
using engines::ProcessRun;
using engines::RowOutcome;
using engines::UpdateForm;

struct Reset {
  const char* prompt;
  const char* process;
  void (*run)();
  files::DataFile* file;
  const char* userText;
  const char* fileText;
  // The prompt's window.
  const char* caption;
  const char* lines[4];
  const char* askPeriod;
  const char* askYear;
  // Fields set to 0: when MUSTANS1 is "Y", and when MUSTANS2 is.
  std::vector<const char*> period;
  std::vector<const char*> year;
};

const std::vector<Reset>& resets() {
  static const std::vector<Reset> table = {
      {"CUSTRESETPR",
       "CUSTRESET",
       CUSTRESET,
       &data::CUSTOMER,
       "Customer Resets...",
       "Customer",
       "Customer Resets",
       {"This procedure will reset period sales and tax", "data to zero; and sales to date also.",
        "Make sure your customer sales tax and sales ",
        "reports have been printed before continuing."},
       "Set Period Sales and Tax amounts to zero?  Y/N",
       "Set  Sales To Date amounts to zero?  Y/N",
       {"CUS:PDSALES", "CUS:PDTAX1", "CUS:PDTAX2", "CUS:PDTAX3"},
       {"CUS:TOTALSALES"}},
      {"SUPLRESETPR",
       "RESETSUPPLIER",
       RESETSUPPLIER,
       &data::QVVENDOR,
       "Reset Suppliers...",
       "QVVENDOR",
       "Reset Suppliers",
       {"This procedure will reset Supplier Period Sales", "and Sales To Date to zero.",
        "Make sure all of your Supplier purchase reports ", "have been printed before continuing."},
       "Reset Period purchases?  Y/N",
       "Reset To date purchases?  Y/N",
       {"VEN:PERIOD"},
       {"VEN:TODATE"}},
      {"INVRESETPR",
       "RESETINV",
       RESETINV,
       &data::QVINV,
       "Reset Inventory...",
       "QVINV",
       "RESET INVENTORY",
       {"This option will reset Period and/or Year amounts", "in the inventory file to zero.",
        "Make sure you have printed all needed Sales and", "Purchases reports before continuing."},
       "Reset Period data?  Y/N",
       "Reset Year data?  Y/N",
       {"INV:PDQPUR", "INV:PDPUR", "INV:PDCOST", "INV:PDQSAL", "INV:PDSAL"},
       {"INV:YRQPUR", "INV:YRPUR", "INV:YRQSAL", "INV:YRSAL", "INV:YRCOST"}},
  };
  return table;
}

const Reset& resetOf(std::string_view name) {
  for (const Reset& r : resets()) {
    if (name == r.prompt || name == r.process) return r;
  }
  throw std::invalid_argument(std::string(name) + " is no reset");
}

// Made at each run: the cleared fields are cells of the running thread's record buffer.
ProcessConfig process(const Reset& r) {
  ProcessConfig c;
  c.procedure = r.process;
  c.primary = r.file;
  c.files = {r.file};
  c.quickScan = {r.file};
  c.progress = engines::ProgressKind::ByteSize;
  c.batch = 1000;
  c.userText = r.userText;
  c.fileText = r.fileText;
  // The fields by place, found once: a row clears them in the running thread's record.
  auto places = [&r](const std::vector<const char*>& names) {
    std::vector<size_t> out;
    for (const char* name : names) {
      const int i = r.file->fieldIndex(name);
      if (i < 0) throw std::invalid_argument(std::string(r.process) + " clears no field " + name);
      out.push_back(static_cast<size_t>(i));
    }
    return out;
  };
  c.row = [&r, period = places(r.period), year = places(r.year)](ProcessRun& run) {
    // Exactly "Y": any other answer leaves the totals, and the record is written back all the
    // same.
    const auto fields = r.file->fields();
    if (MUSTANS1.str() == "Y") {
      for (size_t i : period) fields[i].cell.clear();
    }
    if (MUSTANS2.str() == "Y") {
      for (size_t i : year) fields[i].cell.clear();
    }
    (void)run.writeBack();  // a failure has been told (message 31) and ends the run
    return RowOutcome::done();
  };
  return c;
}

void runReset(std::string_view process) { engines::RunProcess(posting::process(resetOf(process))); }

// The answers hold only globals: one configuration per prompt, made once.
engines::UpdateFormConfig promptForm(const Reset& r) {
  engines::UpdateFormConfig c;
  rt::WindowDesc& d = c.window;
  d.name = std::string(r.prompt) + "$FORMWINDOW";
  d.title = r.caption;
  d.at = {0, 0, 214, 112};
  int y = 6;
  for (int i = 0; i < 4; ++i) {
    d.controls.push_back(prompt("?STRING" + std::to_string(i + 2), r.lines[i], {8, y, 200, 10}));
    y += 10;
  }
  y += 6;
  for (auto [name, ask, answer] : {std::tuple{"?MUSTANS1", r.askPeriod, &MUSTANS1},
                                   std::tuple{"?MUSTANS2", r.askYear, &MUSTANS2}}) {
    d.controls.push_back(entry(name, cellOf(*answer), "s1", {182, y, 12, 12}));
    d.controls.push_back(prompt(std::string(name) + ":PROMPT", ask, {8, y + 1, 172, 10}));
    y += 16;
  }
  y += 4;
  d.controls.push_back(button("?OK", "RESET", {48, y, 50, 14}, true));
  d.controls.push_back(button("?CANCEL", "Cancel", {112, y, 50, 14}));

  c.file = r.file;
  c.files = {r.file};
  c.actionMessage.clear();
  for (const auto& field : {std::pair{"?MUSTANS1", &MUSTANS1}, std::pair{"?MUSTANS2", &MUSTANS2}}) {
    const char* name = field.first;
    auto* answer = field.second;
    // Entering an answer blanks it: what the user types then is the answer.
    c.handlers.push_back({name, rt::EVENT_SELECTED, [answer](UpdateForm& f) {
                            *answer = "";
                            f.window().display();
                          }});
    // A "y" means yes as much as a "Y" does.
    c.handlers.push_back({name, rt::EVENT_ACCEPTED, [answer](UpdateForm& f) {
                            if (answer->str() == "y") {
                              *answer = "Y";
                              f.window().display();
                            }
                          }});
  }
  // RESET: the form's OK step has run (with no record request it writes nothing); then the
  // process runs on this thread to its end, and the prompt stays open with its answers.
  c.handlers.push_back({"?OK", rt::EVENT_ACCEPTED, [&r](UpdateForm& f) {
                          f.LocalRequest = RequestNone;
                          PeriodRunHold books;
                          f.LocalResponse = books.take(r.caption)
                                                ? ProcedureFrame::call(r.run, RequestNone)
                                                : ResponseCancelled;
                          f.LocalRequest = f.EntryRequest;
                          f.RefreshWindow();
                        }});
  return c;
}

void runPrompt(std::string_view prompt) {
  static const std::vector<engines::UpdateFormConfig> forms = [] {
    std::vector<engines::UpdateFormConfig> out;
    for (const Reset& r : resets()) out.push_back(promptForm(r));
    return out;
  }();
  const Reset& r = resetOf(prompt);
  engines::RunForm(forms[static_cast<size_t>(&r - resets().data())]);
}

}  // namespace

void CUSTRESETPR() { runPrompt("CUSTRESETPR"); }
void SUPLRESETPR() { runPrompt("SUPLRESETPR"); }
void INVRESETPR() { runPrompt("INVRESETPR"); }
void CUSTRESET() { runReset("CUSTRESET"); }
void RESETSUPPLIER() { runReset("RESETSUPPLIER"); }
void RESETINV() { runReset("RESETINV"); }

QV_PROCEDURE(CUSTRESETPR);
QV_PROCEDURE(SUPLRESETPR);
QV_PROCEDURE(INVRESETPR);
QV_PROCEDURE(CUSTRESET);
QV_PROCEDURE(RESETSUPPLIER);
QV_PROCEDURE(RESETINV);

}  // namespace qv::posting
