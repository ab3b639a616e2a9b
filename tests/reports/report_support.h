#pragma once

// What the tests of the report procedures share: a station on which a report runs as the user
// starts it, ticks until its preview (or its end), the pages it produced, and golden files that
// hold a report's layout and its pages as reviewed text.
//
// A golden file is tests/reports/golden/<name>.txt: the layout as declared (every band and field
// with its position, picture and font) and the display list of its pages over a small fixture.
// A test compares what the report produces with it; after a deliberate change, run the test
// program with QV_UPDATE_GOLDEN=1 to write the files again, and review the difference before it
// goes in.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engines/report_layout.h"
#include "engines/report_run.h"
#include "platform/print/page.h"
#include "tests/engines/report_support.h"
#include "tests/support/station.h"

namespace qv::report_test {

// The layout as reviewed text, one field a line.
std::string describeLayout(const engines::ReportLayout& layout);
// Pages as reviewed text: per page its lines and texts, in the order drawn.
std::string describePages(const std::vector<print::Page>& pages);
// Compares `actual` with the golden file `name`, or writes it under QV_UPDATE_GOLDEN.
void expectGolden(const std::string& name, const std::string& actual);
// The pages of the preview the front-end shows (a failure when no preview is open).
std::vector<print::Page> pagesInPreview(ui::Headless& ui);

class ReportTest : public ::testing::Test {
 public:
  std::unique_ptr<FailingStorage> failing;  // outlives the station's files
  qv::testing::Station s;
  Printing printing;
  int32_t response = -1;
  bool ended = false;

  ui::Headless& ui() { return s.ui(); }

  // Starts a report procedure on a thread of its own, as the frame does.
  void start(void (*procedure)());
  // The procedure's progress window, or nullptr when it is not open.
  rt::Window* progress(const std::string& procedure);
  rt::Window* preview();
  // Fires the progress window's timer until it closes or a message stands in the way; the
  // number of ticks.
  int runOut(const std::string& procedure);
  // The pages the open preview shows.
  std::vector<print::Page> previewedPages();
  // Runs a report to its preview and takes its pages; the preview is then cancelled.
  std::vector<print::Page> pagesOf(void (*procedure)(), const std::string& name);

  // Records written straight through the driver.
  void addCustomer(const std::string& number, const std::string& company,
                   const std::string& address = "", const std::string& address2 = "",
                   const std::string& city = "");
  void addPhone(const std::string& customer, int32_t area, int32_t phone,
                const std::string& description);
  void addSupplier(const std::string& number, const std::string& name,
                   const std::string& address = "", const std::string& address2 = "",
                   const std::string& phone = "", const std::string& contact = "");
  void addSupplierPhone(const std::string& supplier, int32_t area, int32_t phone,
                        const std::string& description);
  void addLocation(const std::string& number, const std::string& description);

  // The file's reads fail after `after` records (the file is closed first).
  void failReadsOf(files::DataFile& file, int after);
};

}  // namespace qv::report_test
