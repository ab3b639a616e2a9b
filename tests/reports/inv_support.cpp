/*
 * Drives inventory report procedures on a simulated station and turns what they print into text
 * that can be compared. The fixture's constructor installs the keeping printer and opens the
 * files, so records can be added at once. A procedure then runs until it waits for input, and
 * firing its progress window's timer carries the report on until that window is gone or a message
 * appears. Finished pages land in the printer's job list, from which printed() takes the newest
 * job and linesOf() makes lines. Records go in before the run that should read them, and before
 * failReadsAfter(), which gives up the test's hold on the file.
 */
#include "tests/reports/inv_support.h"

#include <algorithm>
#include <map>

#include "data/dictionary.h"
#include "data/file_use.h"
#include "platform/runtime/procedures.h"
#include "platform/runtime/runtime.h"
#include "platform/values/picture.h"
#include "shell/globals.h"

namespace qv::inv_test {

namespace {

// The progress window of a direct report, and of a previewed one.
rt::Window* progressWindow(ui::Headless& ui) {
  rt::Window* w = ui.find("Printing Report");
  // Null when neither window is open, which finishReport() takes as the end of the run.
  return w ? w : ui.find("Generating Report");
}

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  // The blank case comes first because substr() throws on npos. For "  EA " b is 2 and the last
  // non-blank is at 3, so two characters are kept.
  return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

std::vector<print::PrinterInfo> KeepingPrinter::printers() {
  return {print::PrinterInfo{"Office", "", true, capabilities}};
}

print::PrintOutcome KeepingPrinter::print(const std::string& jobName,
                                          const std::vector<print::Page>& pages,
                                          const print::PrinterSettings& settings) {
  jobs.push_back({jobName, pages, settings.copies});
  print::PrintOutcome out;
  out.ok = true;
  out.printer = "Office";
  out.pages = static_cast<int>(pages.size());
  return out;
}

bool KeepingPrinter::writePdf(int, const std::filesystem::path&, const std::string&,
                              const std::vector<print::Page>&, std::string* why) {
  if (why) *why = "these tests print on a printer";
  return false;
}

Lines linesOf(const print::Page& page) {
  // The map's key order puts the lines top to bottom. The pointers lead into the page, which must
  // outlive them.
  std::map<int, std::vector<const print::TextRun*>> byTop;
  for (const print::TextRun& t : page.texts) byTop[t.box.y].push_back(&t);
  Lines out;
  for (auto& [y, runs] : byTop) {
    // Stable, so runs with the same left edge keep the order they have on the page.
    std::stable_sort(
        runs.begin(), runs.end(),
        [](const print::TextRun* a, const print::TextRun* b) { return a->box.x < b->box.x; });
    std::string line;
    for (const print::TextRun* t : runs) {
      // A blank run at the start leaves no separator, but a later one does: "EA" followed by a
      // blank gives "EA | ".
      if (!line.empty()) line += " | ";
      line += trimmed(t->text);
    }
    out.push_back(line);
  }
  return out;
}

Lines linesOf(const std::vector<print::Page>& pages) {
  Lines out;
  for (const print::Page& p : pages) {
    Lines l = linesOf(p);
    out.insert(out.end(), l.begin(), l.end());
  }
  return out;
}

std::string today() {
  Date d = Date::today();
  return Picture::parse("d1")->format(cellOf(d));
}

std::string withoutToday(std::string s) {
  const std::string date = "\"" + today() + "\"";
  // The search resumes where the replacement was put; that text does not contain the date, so the
  // loop ends.
  for (size_t at = s.find(date); at != std::string::npos; at = s.find(date, at)) {
    s.replace(at, date.size(), "\"<today>\"");
  }
  return s;
}

InvReportsTest::InvReportsTest() {
  print::setPrintService(&printer);
  print::currentPrinter() = print::PrinterSettings{};
  for (files::DataFile* f : {&data::QVINV, &data::QVLOCS, &data::QVVENDOR}) use(*f);
}

void InvReportsTest::use(files::DataFile& file) {
  EXPECT_EQ(data::useFile(file), 0) << file.name();
  used_.push_back(&file);
}

InvReportsTest::~InvReportsTest() {
  for (auto it = used_.rbegin(); it != used_.rend(); ++it) data::releaseFile(**it);
  // The service points at a member of this fixture, so it is unset before that member is
  // destroyed.
  print::setPrintService(nullptr);
}

void InvReportsTest::put(files::DataFile& file, Fields fields) {
  file.clear();
  for (const auto& [name, value] : fields) {
    const files::Field* f = file.field(name);
    // A failed assertion leaves only this function: the record is not added, but the test body
    // goes on.
    ASSERT_NE(f, nullptr) << name;
    ASSERT_TRUE(f->cell.setText(value)) << name << " = " << value;
  }
  ASSERT_EQ(file.add(), 0) << file.name();
}

void InvReportsTest::item(const char* number, const char* location, Fields more) {
  data::QVINV.clear();
  data::QVINV.field("INV:NUM")->cell.setText(number);
  data::QVINV.field("INV:LOC")->cell.setText(location);
  // Applied after the number and location, so an entry for either of those fields in `more` wins.
  for (const auto& [name, value] : more) {
    const files::Field* f = data::QVINV.field(name);
    ASSERT_NE(f, nullptr) << name;
    ASSERT_TRUE(f->cell.setText(value)) << name << " = " << value;
  }
  ASSERT_EQ(data::QVINV.add(), 0) << number;
}

void InvReportsTest::location(const char* code) { put(data::QVLOCS, {{"LOC:LOCNO", code}}); }

void InvReportsTest::supplier(const char* number, const char* name) {
  put(data::QVVENDOR, {{"VEN:VNUM", number}, {"VEN:VNAME", name}});
}

void InvReportsTest::start(const char* procedure) {
  rt::ProcedureFn fn = rt::findProcedure(procedure);
  ASSERT_NE(fn, nullptr) << procedure << " is not registered";
  // Reset for each start: while the procedure still waits in a window, ended stays false and
  // response stays -1.
  ended = false;
  response = -1;
  s.runtime().start([this, fn] {
    ProcRequest = RequestNone;
    fn();
    response = ProcResponse;
    ended = true;
  });
  ui().run();
}

void InvReportsTest::finishReport() {
  // The limit turns a report that never finishes into a failure instead of a hang.
  for (int tick = 0; tick < 10000; ++tick) {
    rt::Window* progress = progressWindow(ui());
    // A message stops the ticking with the report unfinished; the test answers it and calls this
    // again to go on.
    if (!progress || ui().hasMessage()) return;
    ui().fireTimer(*progress);
  }
  FAIL() << "the report did not end";
}

rt::Window* InvReportsTest::startReport(const char* procedure) {
  rt::ProcedureFn fn = rt::findProcedure(procedure);
  EXPECT_NE(fn, nullptr) << procedure << " is not registered";
  if (!fn) return nullptr;
  // Two runs can have progress windows with the same title, so the new one is found by comparing
  // with the windows open before.
  std::vector<rt::Window*> before = ui().windows();
  // Started by a thread, as the frame's and the prompts' threads start it: the run reads with
  // record buffers of its own.
  s.runtime().start([fn] {
    rt::Runtime::current().start([fn] {
      ProcRequest = RequestNone;
      fn();
    });
  });
  ui().run();
  for (rt::Window* w : ui().windows()) {
    if (std::find(before.begin(), before.end(), w) == before.end()) return w;
  }
  ADD_FAILURE() << procedure << " opened no progress window";
  return nullptr;
}

bool InvReportsTest::isOpen(const rt::Window* w) {
  std::vector<rt::Window*> open = ui().windows();
  // The pointer is only compared, never followed, so asking about a window already closed is fine.
  return w && std::find(open.begin(), open.end(), w) != open.end();
}

void InvReportsTest::print() {
  ui().press("?OK");
  finishReport();
}

void InvReportsTest::failReadsAfter(files::DataFile& file, int after) {
  auto it = std::find(used_.begin(), used_.end(), &file);
  if (it != used_.end()) {
    data::releaseFile(file);
    // Taken off the list so that the destructor does not release the file a second time.
    used_.erase(it);
  }
  ASSERT_FALSE(file.isOpen()) << "another user holds " << file.name() << " open";
  failing =
      std::make_unique<report_test::FailingStorage>(*data::dataStorage(), file.label(), after);
  file.attach(failing.get());
}

std::vector<print::Page> InvReportsTest::printed() {
  std::vector<print::Page> out;
  // With taken_ at 1, a list of 2 jobs yields the second, a list of 1 yields nothing, and a list
  // of 3 fails the test but still yields the last.
  if (printer.jobs.size() > taken_) {
    EXPECT_EQ(printer.jobs.size(), taken_ + 1) << "more than one job was printed";
    out = printer.jobs.back().pages;
  }
  taken_ = printer.jobs.size();
  return out;
}

}  // namespace qv::inv_test
