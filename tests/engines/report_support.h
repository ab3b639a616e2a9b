#pragma once

// What the report tests share (the engine's and the reports'): a storage that fails its reads
// after a number of records, a print service that records what it is asked to print, and a
// front-end that watches the progress window.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "platform/files/storage.h"
#include "platform/print/printer.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/window.h"
#include "platform/ui_headless/headless.h"

namespace qv::report_test {

// A station's storage whose tables read normally until `failAfter` records of a file have been
// handed out; every read after that fails with a storage-engine error (90), as a failing disk
// would. Wraps the real storage.
class FailingStorage : public files::Storage {
 public:
  FailingStorage(files::Storage& real, std::string label, int failAfter)
      : real_(real), label_(std::move(label)), failAfter_(failAfter) {}

  files::Status open(const files::TableDef& def, files::Access access,
                     std::unique_ptr<files::Table>& out) override {
    std::unique_ptr<files::Table> t;
    files::Status s = real_.open(def, access, t);
    if (!s.ok()) return s;
    if (def.label == label_) {
      out = std::make_unique<FailingTable>(std::move(t), *this);
    } else {
      out = std::move(t);
    }
    return s;
  }
  files::Status create(const files::TableDef& def) override { return real_.create(def); }
  files::Status rebuildKeys(const files::TableDef& def) override { return real_.rebuildKeys(def); }
  files::Status begin(int waitSeconds) override { return real_.begin(waitSeconds); }
  files::Status commit() override { return real_.commit(); }
  files::Status rollback() override { return real_.rollback(); }
  bool inTransaction() const override { return real_.inTransaction(); }
  std::string location() const override { return real_.location(); }

  int served() const { return served_; }

 private:
  class FailingTable : public files::Table {
   public:
    FailingTable(std::unique_ptr<files::Table> real, FailingStorage& owner)
        : real_(std::move(real)), owner_(owner) {}
    const files::TableDef& def() const override { return real_->def(); }
    files::Access access() const override { return real_->access(); }
    files::Status insert(files::Row& row) override { return real_->insert(row); }
    files::Status update(files::Row& row, const int64_t* v,
                         const std::vector<int>* columns) override {
      return real_->update(row, v, columns);
    }
    files::Status remove(int64_t id, const int64_t* v) override { return real_->remove(id, v); }
    files::Status fetch(int64_t id, std::span<const int> columns, files::Row& out) override {
      return real_->fetch(id, columns, out);
    }
    files::Status scan(const files::Scan& scan, std::vector<files::Row>& out) override {
      int left = owner_.failAfter_ - owner_.served_;
      if (left <= 0) return files::Status{files::kDriverError, "10", "disk I/O error"};
      files::Scan limited = scan;
      limited.limit = std::min(scan.limit, left);
      size_t before = out.size();
      files::Status s = real_->scan(limited, out);
      owner_.served_ += static_cast<int>(out.size() - before);
      return s;
    }
    files::Status count(int64_t& records) override { return real_->count(records); }
    files::Status empty() override { return real_->empty(); }
    files::Status rebuildKeys() override { return real_->rebuildKeys(); }

   private:
    std::unique_ptr<files::Table> real_;
    FailingStorage& owner_;
  };

  files::Storage& real_;
  std::string label_;
  int failAfter_;
  int served_ = 0;
};

// Records every job; PDF files are written as a stub so that a test can see them on disk.
class RecordingPrintService : public print::PrintService {
 public:
  std::vector<print::PrinterInfo> installed;  // none: printing writes PDF files
  struct Job {
    std::string name;
    std::string printer;  // "" for a PDF
    std::filesystem::path file;
    std::vector<print::Page> pages;
    int32_t copies = 1;  // what the printer was asked to make of each page
  };
  std::vector<Job> jobs;

  std::vector<print::PrinterInfo> printers() override { return installed; }
  print::PrintOutcome print(const std::string& job, const std::vector<print::Page>& pages,
                            const print::PrinterSettings& s) override {
    jobs.push_back(Job{job, s.device.empty() ? "default" : s.device, {}, pages, s.copies});
    print::PrintOutcome out;
    out.ok = true;
    out.printer = s.device;
    return out;
  }
  bool writePdf(int out, const std::filesystem::path& file, const std::string& title,
                const std::vector<print::Page>& pages, std::string*) override {
    const std::string_view bytes = "%PDF-1.4 stub";
    if (::write(out, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      return false;
    }
    jobs.push_back(Job{title, "", file, pages, 1});
    return true;
  }
};

// Installs a recording print service and a print folder of its own for one test.
class Printing {
 public:
  Printing()
      : folder_(std::filesystem::temp_directory_path() /
                ("qv-report-prints-" + std::to_string(std::random_device{}()))) {
    print::setPrintService(&service);
    print::setPrintFolder(folder_);
    print::currentPrinter() = print::PrinterSettings{};
  }
  ~Printing() {
    print::setPrintService(nullptr);
    print::setPrintFolder({});
    print::currentPrinter() = print::PrinterSettings{};
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::filesystem::path& folder() const { return folder_; }
  RecordingPrintService service;

 private:
  std::filesystem::path folder_;
};

// Stands in for the headless front-end while it watches the progress windows: every state their
// percentage text and thermometer pass through, and how often the run-time told the front-end
// that a progress window changed. Puts the headless front-end back when it goes.
class ProgressWatcher : public rt::FrontEnd {
 public:
  ProgressWatcher(rt::Runtime& rt, ui::Headless& ui) : rt_(rt), ui_(ui) { rt_.setFrontEnd(this); }
  ~ProgressWatcher() override { rt_.setFrontEnd(&ui_); }

  struct State {
    std::string text;
    int thermometer = 0;
    bool operator==(const State&) const = default;
  };
  std::vector<State> states;  // each percentage shown, in order, with its thermometer
  int notifications = 0;

  void windowChanged(rt::Window& w) override { look(w); }
  void windowClosed(rt::Window& w) override { look(w); }
  void standardAction(rt::StdAction a, rt::Window& w) override { ui_.standardAction(a, w); }

  const State& last() const { return states.back(); }

 private:
  void look(rt::Window& w) {
    const std::string& name = w.desc().name;
    const std::string suffix = "$PROGRESSWINDOW";
    if (name.size() < suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      return;
    }
    ++notifications;
    State s{w.control("?PROGRESS:PCTTEXT").text, w.control("?PROGRESS:THERMOMETER").progress};
    if (states.empty() || states.back().text != s.text) {
      states.push_back(s);
    } else {
      states.back() = s;
    }
  }

  rt::Runtime& rt_;
  ui::Headless& ui_;
};

}  // namespace qv::report_test
