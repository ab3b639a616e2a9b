// Printer settings, capability bits, the print folder and printPages() choosing between the
// printer and a PDF file, on a recording print service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/print/printer.h"

using namespace qv::print;
namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path =
      fs::temp_directory_path() / ("qv-printer-test-" + std::to_string(std::random_device{}()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

void setVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}
void unsetVariable(const char* name) {
#ifdef _WIN32
  _putenv_s(name, "");
#else
  ::unsetenv(name);
#endif
}

// Sets an environment variable for one test and puts it back.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v, had_ = true;
    setVariable(name, value);
  }
  ~EnvVar() {
    if (had_) {
      setVariable(name_, old_);
    } else {
      unsetVariable(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

class RecordingService : public PrintService {
 public:
  std::vector<PrinterInfo> installed;
  std::vector<std::string> jobs;  // "printer:<name>:<pages>:<copies>" or "pdf:<file>:<pages>"
  bool pdfFails = false;

  std::vector<PrinterInfo> printers() override { return installed; }
  PrintOutcome print(const std::string& job, const std::vector<Page>& pages,
                     const PrinterSettings& s) override {
    jobs.push_back("printer:" + s.device + ":" + std::to_string(pages.size()) + ":" +
                   std::to_string(s.copies) + ":" + job);
    PrintOutcome out;
    out.ok = true;
    out.printer = s.device;
    return out;
  }
  bool writePdf(const fs::path& file, const std::string&, const std::vector<Page>& pages,
                std::string* why) override {
    if (pdfFails) {
      *why = "disk full";
      return false;
    }
    std::ofstream(file) << "%PDF";
    jobs.push_back("pdf:" + file.filename().string() + ":" + std::to_string(pages.size()));
    return true;
  }
};

// Installs a service and a print folder for one test.
struct Printing {
  RecordingService service;
  TempDir folder;
  PageImageQueue queue;
  Printing() {
    setPrintService(&service);
    setPrintFolder(folder.path / "Prints");
    currentPrinter() = PrinterSettings{};
    for (int i = 1; i <= 3; ++i) {
      Page p;
      p.text(1000, 1000, "Page " + std::to_string(i));
      addPage(queue, p);
    }
  }
  ~Printing() {
    discardPages(queue);
    setPrintService(nullptr);
    setPrintFolder({});
    currentPrinter() = PrinterSettings{};
  }
};

}  // namespace

TEST(Capabilities, EachSettingHasItsDriverBitAndOthersNone) {
  struct Case {
    int32_t property;
    uint32_t bit;
  } cases[] = {
      {0x7B01, 0x0002}, {0x7B02, 0x0004}, {0x7B03, 0x0008}, {0x7B04, 0x0010},
      {0x7B05, 0x0100}, {0x7B06, 0x0200}, {0x7B07, 0x0400}, {0x7B08, 0x0800},
      {0x7B09, 0x1000}, {0x7B0A, 0x2000}, {0x7B0B, 0x4000}, {0x7B00, 0},
      {0x7B0C, 0},      {0x7B28, 0},      {0x7B29, 0},      {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(capabilityBit(c.property), c.bit) << std::hex << c.property;
  EXPECT_EQ(kPdfCapabilities & CAP_COPIES, 0u) << "a PDF makes copies as further sets of pages";
}

TEST(Paper, SizesInThousandthsOfAnInch) {
  struct Case {
    int32_t paper, w, l;
    int width, height;
  } cases[] = {
      {PAPER_LETTER, 0, 0, 8500, 11000},    {PAPER_LEGAL, 0, 0, 8500, 14000},
      {PAPER_A4, 0, 0, 8268, 11693},        {PAPER_A5, 0, 0, 5827, 8268},
      {PAPER_EXECUTIVE, 0, 0, 7250, 10500}, {PAPER_CUSTOM, 1000, 2000, 3937, 7874},
      {PAPER_CUSTOM, 0, 0, 8500, 11000},  // no size given: letter
      {12345, 0, 0, 8500, 11000},
  };
  for (const Case& c : cases) {
    PrinterSettings s;
    s.paper = c.paper;
    s.paperWidth = c.w;
    s.paperLength = c.l;
    Rect r = paperMils(s);
    EXPECT_EQ(r.w, c.width) << c.paper;
    EXPECT_EQ(r.h, c.height) << c.paper;
  }
}

TEST(PrintFolder, DocumentsFolderOfTheDesktopElseHome) {
  TempDir home;
  EnvVar h("HOME", home.path.string());
  EnvVar x("XDG_CONFIG_HOME", (home.path / "config").string());
  setPrintFolder({});
  // No documents folder: the home folder.
  EXPECT_EQ(defaultPrintFolder(), home.path / "Quorvane Prints");
  fs::create_directories(home.path / "Documents");
  EXPECT_EQ(defaultPrintFolder(), home.path / "Documents" / "Quorvane Prints");
  // The desktop's own name for it wins, when that folder exists.
  fs::create_directories(home.path / "config");
  fs::create_directories(home.path / "Dokumente");
  {
    std::ofstream(home.path / "config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  }
  EXPECT_EQ(defaultPrintFolder(), home.path / "Dokumente" / "Quorvane Prints");
  EXPECT_EQ(printFolder(), defaultPrintFolder());
  setPrintFolder(home.path / "Elsewhere");
  EXPECT_EQ(printFolder(), home.path / "Elsewhere");
  setPrintFolder({});
  EXPECT_EQ(printFolder(), defaultPrintFolder());
}

TEST(PrintFolder, PdfNamesAreSafeAndNeverOverwrite) {
  TempDir dir;
  fs::path a = pdfFileFor(dir.path, "CUSTOMERLIST");
  EXPECT_EQ(a.parent_path(), dir.path);
  EXPECT_EQ(a.extension(), ".pdf");
  EXPECT_EQ(a.filename().string().rfind("CUSTOMERLIST 20", 0), 0u) << a;
  { std::ofstream(a) << "x"; }
  fs::path b = pdfFileFor(dir.path, "CUSTOMERLIST");
  EXPECT_NE(a, b);
  EXPECT_FALSE(fs::exists(b));
  std::string odd = pdfFileFor(dir.path, "a/b\\c:d*e?f\"g<h>i|j. ").filename().string();
  EXPECT_EQ(odd.rfind("a_b_c_d_e_f_g_h_i_j 20", 0), 0u) << odd;
  EXPECT_EQ(pdfFileFor(dir.path, "").filename().string().rfind("Quorvane ", 0), 0u);
}

TEST(PrintPages, NoPrinterInstalledWritesAPdfIntoThePrintFolderAndSaysWhere) {
  Printing t;
  PrintOutcome out = printPages(t.queue, "CUSTOMERLIST");
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_TRUE(out.pdf);
  EXPECT_TRUE(out.noPrinter);
  EXPECT_EQ(out.pages, 3);
  EXPECT_EQ(out.file.parent_path(), t.folder.path / "Prints");  // made when needed
  EXPECT_TRUE(fs::exists(out.file));
  ASSERT_EQ(t.service.jobs.size(), 1u);
  EXPECT_EQ(t.service.jobs[0], "pdf:" + out.file.filename().string() + ":3");
  EXPECT_EQ(out.message(), "No printer is installed: the report (3 pages) was saved as PDF in " +
                               out.file.string());
  EXPECT_EQ(t.queue.records(), 3) << "the queue stays for its report to discard";
}

TEST(PrintPages, APrinterTakesTheJobUnlessPdfIsChosen) {
  Printing t;
  t.service.installed = {{"Office", "cups", true, CAP_COPIES | CAP_PAPERSIZE}};
  PrinterSettings s;
  s.device = "Office";
  s.copies = 2;
  PrintOutcome out = printPages(t.queue, "SALESREPORT", s);
  ASSERT_TRUE(out.ok);
  EXPECT_FALSE(out.pdf);
  EXPECT_EQ(out.message(), "The report (3 pages) was sent to the printer Office.");
  s.pdf = true;
  out = printPages(t.queue, "SALESREPORT", s);
  ASSERT_TRUE(out.ok);
  EXPECT_TRUE(out.pdf);
  EXPECT_FALSE(out.noPrinter);
  EXPECT_EQ(out.message().rfind("The report (3 pages) was saved as PDF in ", 0), 0u);
  ASSERT_EQ(t.service.jobs.size(), 2u);
  EXPECT_EQ(t.service.jobs[0], "printer:Office:3:2:SALESREPORT");
  EXPECT_EQ(t.service.jobs[1].rfind("pdf:SALESREPORT ", 0), 0u);
}

TEST(PrintPages, FailuresComeBackAsMessagesAndPrintNothing) {
  Printing t;
  // A page file that went missing.
  PageImageQueue broken = t.queue;
  broken.put(2, PageImageEntry("p999998.qvp"));
  PrintOutcome out = printPages(broken, "X");
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.message().find("page 2 is missing or damaged"), std::string::npos) << out.message();
  EXPECT_TRUE(t.service.jobs.empty());

  PageImageQueue none;
  EXPECT_NE(printPages(none, "X").error.find("no pages"), std::string::npos);

  t.service.pdfFails = true;
  out = printPages(t.queue, "X");
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message(), "The report could not be printed: disk full");

  setPrintService(nullptr);
  EXPECT_FALSE(printPages(t.queue, "X").ok);
}

TEST(CurrentPrinter, CapabilitiesOfTheChosenPrinter) {
  Printing t;
  EXPECT_EQ(currentCapabilities(), kPdfCapabilities) << "no printer: PDF";
  t.service.installed = {{"Plain", "", false, CAP_PAPERSIZE},
                         {"Office", "", true, CAP_COPIES | CAP_DUPLEX}};
  EXPECT_EQ(currentCapabilities(), CAP_COPIES | CAP_DUPLEX) << "the default printer";
  currentPrinter().device = "Plain";
  EXPECT_EQ(currentCapabilities(), static_cast<uint32_t>(CAP_PAPERSIZE));
  currentPrinter().device = "Gone";
  EXPECT_EQ(currentCapabilities(), 0u);
  currentPrinter().pdf = true;
  EXPECT_EQ(currentCapabilities(), kPdfCapabilities);
}
