#pragma once

// What the tests of the inventory reports share: a station whose printer keeps the pages it is
// sent, items, locations and suppliers put on file, the prompts started as the frame starts them,
// a report run to its end, and printed pages read back as lines of text.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/data_file.h"
#include "platform/print/page.h"
#include "platform/print/printer.h"
#include "tests/engines/report_support.h"
#include "tests/support/station.h"

namespace qv::inv_test {

using Lines = std::vector<std::string>;
using Fields = std::initializer_list<std::pair<const char*, const char*>>;

// A printer that keeps every job it is sent.
class KeepingPrinter : public print::PrintService {
 public:
  struct Job {
    std::string name;
    std::vector<print::Page> pages;
    int32_t copies = 1;  // what the printer was asked to make of each page
  };
  std::vector<Job> jobs;
  uint32_t capabilities = print::CAP_COPIES;  // what the printer's driver does by itself

  std::vector<print::PrinterInfo> printers() override;
  print::PrintOutcome print(const std::string& jobName, const std::vector<print::Page>& pages,
                            const print::PrinterSettings& settings) override;
  bool writePdf(int out, const std::filesystem::path& file, const std::string& title,
                const std::vector<print::Page>& pages, std::string* why) override;
};

// The texts of a page line by line, top to bottom: the texts that share a top edge, left to
// right, blanks around them removed, joined by " | ".
Lines linesOf(const print::Page& page);
// The lines of every page of a job, one after the other.
Lines linesOf(const std::vector<print::Page>& pages);
// The run date as the reports print it ("d1").
std::string today();
// A page description with the run date in quotes replaced by "<today>": the golden files hold
// its place, since it changes every day.
std::string withoutToday(std::string description);

class InvReportsTest : public ::testing::Test {
 protected:
  InvReportsTest();
  ~InvReportsTest() override;
  ui::Headless& ui() { return s.ui(); }

  // Counts the test in as a user of the file, so that it can write records; counted out when
  // the test ends, or when its reads are made to fail.
  void use(files::DataFile& file);
  // Records put on file, fields by full name as text, the others blank or zero.
  void put(files::DataFile& file, Fields fields);
  void item(const char* number, const char* location, Fields more = {});
  void location(const char* code);
  void supplier(const char* number, const char* name);

  // Starts a procedure by its name as the frame does: on a thread of its own, no request.
  void start(const char* procedure);
  // Presses Print on the prompt in front and runs the report it starts to its end, firing the
  // progress window's timer; the prompt is in front again afterwards (or a message).
  void print();
  // Runs a report already started (its progress window in front) to its end, or to its
  // preview.
  void finishReport();
  // Starts a report procedure by its name as a prompt's Print would, leaving it waiting for its
  // first tick; its progress window (nullptr, with a test failure, when none opened).
  rt::Window* startReport(const char* procedure);
  // Whether the window is still open.
  bool isOpen(const rt::Window* w);

  // The pages of the one job printed since the last call (empty when nothing was printed).
  std::vector<print::Page> printed();
  Lines printedLines() { return linesOf(printed()); }

  // From now on the file's reads fail after `after` records, as a failing disk's would.
  void failReadsAfter(files::DataFile& file, int after);

  std::unique_ptr<report_test::FailingStorage> failing;  // outlives the station's files
  qv::testing::Station s;
  KeepingPrinter printer;
  int32_t response = -1;
  bool ended = false;

 private:
  std::vector<files::DataFile*> used_;
  size_t taken_ = 0;
};

}  // namespace qv::inv_test
