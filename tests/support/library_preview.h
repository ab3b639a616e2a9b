#pragma once

// What the tests of the print-preview library share: numbered pages in a page-image queue, the
// library's preview run on a thread of its own as a report calls it, and a printer dialog that
// the test answers as the user would.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/print/page.h"
#include "platform/print/printer.h"
#include "platform/print/spool.h"
#include "platform/runtime/runtime.h"
#include "preview_library/zantrp16.h"

namespace qv::testing {

// Pages that each say which page they are ("Page 7"), stored on the run's spool.
inline void addNumberedPages(print::PageImageQueue& queue, int pages) {
  for (int i = 1; i <= pages; ++i) {
    print::Page p;
    p.text(1000, 1000, "Page " + std::to_string(i));
    std::string why;
    ASSERT_TRUE(print::addPage(queue, p, &why)) << why;
  }
}

// The first text of the page a queue entry or page file names ("" when it cannot be read).
inline std::string firstText(const std::string& entryOrFile) {
  print::Page p;
  if (!print::loadPage(entryOrFile, p) || p.texts.empty()) return {};
  return p.texts.front().text;
}

// Whether the page a queue entry names is still held by the run's spool.
inline bool spooled(const std::string& entry) {
  print::Page p;
  return print::loadPage(entry, p);
}

// The first texts of a printed job's pages, in order.
inline std::vector<std::string> firstTexts(const std::vector<print::Page>& pages) {
  std::vector<std::string> out;
  for (const print::Page& p : pages) out.push_back(p.texts.empty() ? "" : p.texts.front().text);
  return out;
}

// PRINTPREVIEW called on a thread of its own with the queue and report given; `result` holds its
// answer once `returned`.
class LibraryPreview {
 public:
  LibraryPreview(rt::Runtime& rt, print::PageImageQueue& queue, zantrp::Report report,
                 int16_t zoom = 0, std::string settingsFile = {})
      : report(std::move(report)), queue_(queue), settings_(std::move(settingsFile)) {
    rt.start([this, zoom] {
      result =
          PRINTPREVIEW(&queue_, &this->report, zoom, settings_.empty() ? 1 : 0, settings_.c_str());
      returned = true;
    });
  }
  zantrp::Report report;
  int16_t result = 0;
  bool returned = false;

 private:
  print::PageImageQueue& queue_;
  std::string settings_;
};

// The printer dialog, as the test's user answers it. Until answered, the thread that asked waits.
class PrinterDialog {
 public:
  PrinterDialog() {
    print::setPrinterDialogOpener([this](std::function<void(bool)> done) {
      ++opened;
      pending_ = std::move(done);
    });
  }
  ~PrinterDialog() { print::setPrinterDialogOpener({}); }
  PrinterDialog(const PrinterDialog&) = delete;
  PrinterDialog& operator=(const PrinterDialog&) = delete;

  bool waiting() const { return static_cast<bool>(pending_); }
  // OK with a printer chosen; the caller then lets the threads run.
  void choose(const print::PrinterSettings& printer) {
    ASSERT_TRUE(waiting()) << "no printer dialog is open";
    print::currentPrinter() = printer;
    answer(true);
  }
  void cancel() {
    ASSERT_TRUE(waiting()) << "no printer dialog is open";
    answer(false);
  }
  int opened = 0;

 private:
  void answer(bool accepted) {
    std::function<void(bool)> done = std::move(pending_);
    pending_ = nullptr;
    done(accepted);
  }
  std::function<void(bool)> pending_;
};

}  // namespace qv::testing
