// Printer settings, capability bits, the print folder and printPages() choosing between the
// printer and a PDF file, on a recording print service.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/print/printer.h"
#include "platform/print/private_files.h"
#include "tests/support/scoped_env.h"

using namespace qv::print;
using qv::testing::EnvVar;
using qv::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// lstat() looks at a link itself and not at its target. The mask keeps the permission bits with
// set-user, set-group and sticky, and drops the file type.
mode_t modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Hidden files count too, so a temporary file left behind shows up in the number.
size_t entries(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Prints nothing: it answers printers() from a list the test fills in and records the calls that
// reach it. An empty list therefore means a machine without printers.
class RecordingService : public PrintService {
 public:
  std::vector<PrinterInfo> installed;
  std::vector<std::string> jobs;  // "printer:<name>:<pages>:<copies>" or "pdf:<file>:<pages>"
  bool pdfFails = false;

  std::vector<PrinterInfo> printers() override { return installed; }
  // The record holds the pages before the copies, as in "printer:Office:3:2:SALESREPORT". The
  // number of pages is left out of the outcome, so what the messages say about it comes from
  // printPages().
  PrintOutcome print(const std::string& job, const std::vector<Page>& pages,
                     const PrinterSettings& s) override {
    jobs.push_back("printer:" + s.device + ":" + std::to_string(pages.size()) + ":" +
                   std::to_string(s.copies) + ":" + job);
    PrintOutcome out;
    out.ok = true;
    out.printer = s.device;
    return out;
  }
  // The content goes to the open descriptor; the path serves only to give the record its name. The
  // job is recorded after the write, so a failed one leaves no trace in the list.
  bool writePdf(int out, const fs::path& file, const std::string&, const std::vector<Page>& pages,
                std::string* why) override {
    if (pdfFails) {
      *why = "disk full";
      return false;
    }
    if (::write(out, "%PDF", 4) != 4) return false;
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
    // "Prints" is named but not created, so a test that prints also shows that the folder is made
    // when needed.
    setPrintFolder(folder.path() / "Prints");
    currentPrinter() = PrinterSettings{};
    for (int i = 1; i <= 3; ++i) {
      Page p;
      p.text(1000, 1000, "Page " + std::to_string(i));
      EXPECT_TRUE(addPage(queue, p));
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
  // The bits are not one unbroken row: 0x7B04 gives 0x0010, but 0x7B05 gives 0x0100, so a single
  // shift would not do. The numbers just outside the range, 0x7B00 and 0x7B0C, must give none.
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
  // A custom size is given in tenths of a millimetre: 1000 is 100 mm, or 3.937 inches, which makes
  // 3937. An unknown paper number falls back to letter, like a custom paper without a size.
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
  EnvVar h("HOME", home.path().string());
  // Keeps the real desktop settings of whoever runs the test out of it. The folder does not exist
  // at first, so the lookup also has to cope with a missing settings file.
  EnvVar x("XDG_CONFIG_HOME", (home.path() / "config").string());
  setPrintFolder({});
  // No documents folder: the home folder.
  EXPECT_EQ(defaultPrintFolder(), home.path() / "Quorvane Prints");
  fs::create_directories(home.path() / "Documents");
  EXPECT_EQ(defaultPrintFolder(), home.path() / "Documents" / "Quorvane Prints");
  // The desktop's own name for it wins, when that folder exists.
  fs::create_directories(home.path() / "config");
  // "Documents" is still there, so the result below shows which of the two wins. The path in the
  // settings file starts with $HOME, which has to be replaced by the home folder.
  fs::create_directories(home.path() / "Dokumente");
  {
    std::ofstream(home.path() / "config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  }
  EXPECT_EQ(defaultPrintFolder(), home.path() / "Dokumente" / "Quorvane Prints");
  EXPECT_EQ(printFolder(), defaultPrintFolder());
  setPrintFolder(home.path() / "Elsewhere");
  // A chosen folder is given back as set, although it does not exist.
  EXPECT_EQ(printFolder(), home.path() / "Elsewhere");
  setPrintFolder({});
  EXPECT_EQ(printFolder(), defaultPrintFolder());
}

TEST(PrintFolder, PdfNamesAreSafeAndNeverOverwrite) {
  TempDir dir;
  fs::path a = pdfFileFor(dir.path(), "CUSTOMERLIST");
  EXPECT_EQ(a.parent_path(), dir.path());
  EXPECT_EQ(a.extension(), ".pdf");
  // rfind(..., 0) == 0 asks whether the name starts with the text. The job name is followed by a
  // blank and the date, whose year begins with 20.
  EXPECT_EQ(a.filename().string().rfind("CUSTOMERLIST 20", 0), 0u) << a;
  { std::ofstream(a) << "x"; }
  // The first name is taken by now, so the same job must get another one, even within the same
  // moment.
  fs::path b = pdfFileFor(dir.path(), "CUSTOMERLIST");
  EXPECT_NE(a, b);
  EXPECT_FALSE(fs::exists(b));
  // Each of the nine characters that some file systems refuse becomes an underscore, and the dot
  // and blank at the end are dropped.
  std::string odd = pdfFileFor(dir.path(), "a/b\\c:d*e?f\"g<h>i|j. ").filename().string();
  EXPECT_EQ(odd.rfind("a_b_c_d_e_f_g_h_i_j 20", 0), 0u) << odd;
  // A job without a name gets a fixed word, so the file name does not begin with a blank.
  EXPECT_EQ(pdfFileFor(dir.path(), "").filename().string().rfind("Quorvane ", 0), 0u);
}

TEST(PrintPages, NoPrinterInstalledWritesAPdfIntoThePrintFolderAndSaysWhere) {
  Printing t;
  PrintOutcome out = printPages(t.queue, "CUSTOMERLIST");
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_TRUE(out.pdf);
  EXPECT_TRUE(out.noPrinter);
  EXPECT_EQ(out.pages, 3);
  EXPECT_EQ(out.file.parent_path(), t.folder.path() / "Prints");  // made when needed
  EXPECT_TRUE(fs::exists(out.file));
  ASSERT_EQ(t.service.jobs.size(), 1u);
  EXPECT_EQ(t.service.jobs[0], "pdf:" + out.file.filename().string() + ":3");
  // The message carries the full path, as the user did not choose to print to a file and has to be
  // told where it went.
  EXPECT_EQ(out.message(), "No printer is installed: the report (3 pages) was saved as PDF in " +
                               out.file.string());
  EXPECT_EQ(t.queue.records(), 3) << "the queue stays for its report to discard";
}

TEST(PrintPages, APrinterTakesTheJobUnlessPdfIsChosen) {
  Printing t;
  // The third field marks the default printer and the last one holds what it can do.
  t.service.installed = {{"Office", "cups", true, CAP_COPIES | CAP_PAPERSIZE}};
  PrinterSettings s;
  s.device = "Office";
  s.copies = 2;
  PrintOutcome out = printPages(t.queue, "SALESREPORT", s);
  ASSERT_TRUE(out.ok);
  EXPECT_FALSE(out.pdf);
  EXPECT_EQ(out.message(), "The report (3 pages) was sent to the printer Office.");
  // The choice of PDF wins over the installed printer. As a printer exists, noPrinter stays false
  // and the message does not speak of a missing one.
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
  // A page that is no longer in the spool.
  PageImageQueue broken = t.queue;
  broken.put(2, PageImageEntry("p999998.qvp"));
  PrintOutcome out = printPages(broken, "X");
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.message().find("page 2 is missing or damaged"), std::string::npos) << out.message();
  // Page 1 could be read, but for a service that takes the whole list the pages are all loaded
  // before it is called, so not even that page is printed.
  EXPECT_TRUE(t.service.jobs.empty());

  PageImageQueue none;
  EXPECT_NE(printPages(none, "X").error.find("no pages"), std::string::npos);

  t.service.pdfFails = true;
  out = printPages(t.queue, "X");
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message(), "The report could not be printed: disk full");
  // is_empty() throws for a folder that does not exist, so this also shows that the folder was
  // made before the service failed.
  EXPECT_TRUE(fs::is_empty(t.folder.path() / "Prints")) << "the unfinished file is gone";

  setPrintService(nullptr);
  EXPECT_FALSE(printPages(t.queue, "X").ok);
}

// A service that draws one page at a time: it reads each page of the job as it comes to it and
// keeps only its first text.
class OnePageAtATime : public RecordingService {
 public:
  std::vector<std::string> drawn;
  std::string failed;

  PrintOutcome printEach(const std::string&, const JobPages& pages,
                         const PrinterSettings&) override {
    PrintOutcome out;
    out.ok = draw(pages, &out.error);
    return out;
  }
  // Writes nothing to the descriptor, yet reports success: what counts here is the order of
  // reading, not the content of the file.
  bool writePdfEach(int, const fs::path&, const std::string&, const JobPages& pages,
                    std::string* why) override {
    return draw(pages, why);
  }

 private:
  // One Page is loaded again and again, so a single page is held at a time. Indexes start at 0
  // while messages count from 1: when load(1) fails, the reason speaks of page 2. Pages drawn
  // before the failure stay in the list.
  bool draw(const JobPages& pages, std::string* why) {
    Page page;
    for (int i = 0; i < pages.size(); ++i) {
      if (!pages.load(i, page, why)) return false;
      drawn.push_back(page.texts.empty() ? "" : page.texts.front().text);
    }
    return true;
  }
};

TEST(PrintPages, AServiceThatDrawsAPageAtATimeReadsEachFromTheSpoolInTurn) {
  Printing t;
  OnePageAtATime service;
  // Takes the place of the fixture's own service; the fixture's destructor unregisters whichever
  // one is set.
  setPrintService(&service);
  service.installed = {{"Office", "", true, CAP_COPIES}};
  PrintOutcome out = printPages(t.queue, "CUSTOMERLIST");
  ASSERT_TRUE(out.ok) << out.message();
  EXPECT_EQ(out.pages, 3);
  EXPECT_EQ(service.drawn, (std::vector<std::string>{"Page 1", "Page 2", "Page 3"}));
  EXPECT_TRUE(service.jobs.empty()) << "the pages were never all read into one list";

  service.installed.clear();  // no printer: a PDF, drawn the same way
  service.drawn.clear();
  out = printPages(t.queue, "CUSTOMERLIST");
  ASSERT_TRUE(out.ok) << out.message();
  EXPECT_TRUE(out.pdf);
  EXPECT_EQ(service.drawn.size(), 3u);
  // The job sent to the printer left nothing in the folder, so the one file is the PDF, kept
  // although the service wrote no bytes into it.
  EXPECT_EQ(entries(t.folder.path() / "Prints"), 1u);
}

TEST(PrintPages, APageGoneMissingInAJobDrawnAPageAtATimeIsNamedAndNoFileIsKept) {
  Printing t;
  OnePageAtATime service;
  setPrintService(&service);
  PageImageQueue broken = t.queue;
  broken.put(2, PageImageEntry("p999998.qvp"));
  PrintOutcome out = printPages(broken, "X");
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.message().find("page 2 is missing or damaged"), std::string::npos) << out.message();
  // With a page at a time, the damage is found after page 1 has been drawn. The file already begun
  // therefore has to be removed, as the next check shows.
  EXPECT_EQ(service.drawn, (std::vector<std::string>{"Page 1"}));
  EXPECT_TRUE(fs::is_empty(t.folder.path() / "Prints")) << "the unfinished file is gone";

  setPrintService(nullptr);
  out = printPages(broken, "X");
  EXPECT_NE(out.error.find("page 2 is missing or damaged"), std::string::npos)
      << "a damaged report says so first, printing installed or not: " << out.error;
}

TEST(CurrentPrinter, CapabilitiesOfTheChosenPrinter) {
  Printing t;
  EXPECT_EQ(currentCapabilities(), kPdfCapabilities) << "no printer: PDF";
  t.service.installed = {{"Plain", "", false, CAP_PAPERSIZE},
                         {"Office", "", true, CAP_COPIES | CAP_DUPLEX}};
  // No device is chosen, so the entry marked as default is used although it stands second in the
  // list.
  EXPECT_EQ(currentCapabilities(), CAP_COPIES | CAP_DUPLEX) << "the default printer";
  currentPrinter().device = "Plain";
  EXPECT_EQ(currentCapabilities(), static_cast<uint32_t>(CAP_PAPERSIZE));
  currentPrinter().device = "Gone";
  // A chosen printer that is not installed has no capabilities; the default printer does not step
  // in for it.
  EXPECT_EQ(currentCapabilities(), 0u);
  // The device is still "Gone" here, so the choice of PDF has to be looked at before the device
  // name.
  currentPrinter().pdf = true;
  EXPECT_EQ(currentCapabilities(), kPdfCapabilities);
}

TEST(PrintFolder, WithoutAHomeFolderNoPlaceOthersShareIsTaken) {
  EnvVar home("HOME", std::nullopt);
  EnvVar data("XDG_DATA_HOME", std::nullopt);
  Printing t;
  // The fixture has set a folder, which has to be cleared before the default comes into play.
  setPrintFolder({});
  EXPECT_TRUE(defaultPrintFolder().empty());
  PrintOutcome out = printPages(t.queue, "CUSTOMERLIST");
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message(), std::string("The report could not be printed: ") + kNoPrintFolder);
  EXPECT_TRUE(t.service.jobs.empty());
  {
    // Lives in a block of its own, so the relative value is gone again before the absolute one is
    // set below.
    EnvVar relative("XDG_DATA_HOME", "share");  // not a place, only a name
    EXPECT_TRUE(defaultPrintFolder().empty());
  }
  // The user's own data folder is a place of their own.
  EnvVar own("XDG_DATA_HOME", t.folder.path().string());
  EXPECT_EQ(defaultPrintFolder(), t.folder.path() / "Quorvane Prints");
  out = printPages(t.queue, "CUSTOMERLIST");
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.file.parent_path(), t.folder.path() / "Quorvane Prints");
}

TEST(PrintPages, TheFolderAndThePdfAreTheUsersAlone) {
  // With no bits masked, a file or folder made with the usual modes would be open to everyone. The
  // modes below must then come from the printing code itself and not from the user's settings.
  qv::testing::Umask open(0);
  Printing t;
  PrintOutcome out = printPages(t.queue, "CUSTOMERLIST");
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(modeOf(t.folder.path() / "Prints"), 0700u);
  EXPECT_EQ(modeOf(out.file), 0600u);
  EXPECT_EQ(entries(t.folder.path() / "Prints"), 1u) << "no temporary file is left beside the PDF";
}

TEST(PrintPages, ALinkPlantedAtThePdfsNameIsNeitherFollowedNorReplaced) {
  Printing t;
  fs::path folder = t.folder.path() / "Prints";
  // Made ahead of printing so the links can be placed in it. The null pointer says that the reason
  // is not wanted.
  ASSERT_TRUE(makeOwnFolder(folder, nullptr));
  fs::path victim = t.folder.path() / "victim";
  { std::ofstream(victim) << "keep"; }
  std::vector<fs::path> planted;
  for (int i = 0; i < 3; ++i) {
    // Each link takes the name just offered, so the next call has to offer another. The second and
    // third links lead nowhere and must count as taken too; were such a name offered again,
    // creating the link would fail.
    planted.push_back(pdfFileFor(folder, "CUSTOMERLIST"));
    fs::create_symlink(i == 0 ? victim : t.folder.path() / "nowhere", planted.back());
  }
  PrintOutcome out = printPages(t.queue, "CUSTOMERLIST");
  ASSERT_TRUE(out.ok) << out.error;
  // symlink_status() does not follow a link, so a link to a regular file would not pass for one.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out.file))) << out.file;
  for (const fs::path& p : planted) {
    EXPECT_NE(out.file, p);
    EXPECT_TRUE(fs::is_symlink(p)) << p;
  }
  // Opening a file for writing through a link that leads nowhere would have created its target.
  EXPECT_FALSE(fs::exists(t.folder.path() / "nowhere"));
  std::ifstream in(victim);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "keep");
}

// Print folders that are not the user's own are refused with the reason, before anything is
// written. Ownership and modes are tested as such: these tests may run as root, which no
// permission would stop.
struct RefusedFolder {
  const char* name;
  // A plain function pointer: the lambdas in the table capture nothing and convert to it. Each
  // builds its folder under the given base and returns the path.
  fs::path (*make)(const fs::path& base);
  const char* reason;
};

// GoogleTest calls this to show the parameter in its output; without it, the raw bytes of the
// struct would be printed.
void PrintTo(const RefusedFolder& f, std::ostream* os) { *os << f.name; }

fs::path folderWithMode(const fs::path& base, fs::perms mode) {
  fs::path dir = base / "Prints";
  fs::create_directory(dir);
  // Set separately from creation, where the umask would take bits away.
  fs::permissions(dir, mode);
  return dir;
}

const RefusedFolder kRefusedFolders[] = {
    {"ALinkToAFolderOfTheUsers",
     [](const fs::path& base) {
       // The folder behind the link is the user's own, so the link is the one reason to refuse.
       fs::create_directory(base / "real");
       fs::create_directory_symlink(base / "real", base / "Prints");
       return base / "Prints";
     },
     "is a symbolic link"},
    {"AnotherUsersFolder",
     [](const fs::path& base) {
       // Root can give a folder away and does so below. Other users cannot, so they get the root
       // folder, which belongs to someone else already. It is wrapped in fs::path so that both
       // returns have the same type.
       if (::geteuid() != 0) return fs::path("/");  // the system's own, where not root
       fs::path dir = folderWithMode(base, fs::perms::owner_all);
       EXPECT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
       return dir;
     },
     "belongs to another user"},
    {"WritableByEveryone",
     [](const fs::path& base) { return folderWithMode(base, fs::perms::all); },
     "other users may change"},
    {"WritableByItsGroup",
     [](const fs::path& base) {
       return folderWithMode(base, fs::perms::owner_all | fs::perms::group_all);
     },
     "other users may change"},
    {"SharedLikeTheTemporaryFolder",
     [](const fs::path& base) {
       // The sticky bit stops others from deleting the user's files but not from adding their own,
       // so the folder is refused all the same.
       return folderWithMode(base, fs::perms::all | fs::perms::sticky_bit);
     },
     "other users may change"},
    {"AFile",
     [](const fs::path& base) {
       std::ofstream(base / "Prints") << "x";
       return base / "Prints";
     },
     "is not a folder"},
};

class RefusedPrintFolder : public ::testing::TestWithParam<RefusedFolder> {};

TEST_P(RefusedPrintFolder, NothingIsWrittenAndTheMessageSaysWhy) {
  Printing t;
  // The constructor of t has already set a folder, so the refused one is built and set after it.
  fs::path folder = GetParam().make(t.folder.path());
  setPrintFolder(folder);
  // Counts through a link into its target, so a file written by way of the link would be noticed.
  // The entry that is a plain file has nothing to count.
  size_t before = fs::is_directory(folder) ? entries(folder) : 0;
  PrintOutcome out = printPages(t.queue, "CUSTOMERLIST");
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.message().find(GetParam().reason), std::string::npos) << out.message();
  EXPECT_NE(out.message().find(folder.string()), std::string::npos) << out.message();
  EXPECT_TRUE(t.service.jobs.empty());
  if (fs::is_directory(folder)) {
    EXPECT_EQ(entries(folder), before);
  }
  std::string why;
  // Both functions must refuse the folder by themselves. makeOwnFolder() does not repair one that
  // exists, for example by tightening its mode.
  EXPECT_FALSE(checkOwnFolder(folder, &why));
  EXPECT_FALSE(makeOwnFolder(folder, &why));
}

// The name of each entry becomes the last part of the test's name, so it has to be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(Each, RefusedPrintFolder, ::testing::ValuesIn(kRefusedFolders),
                         [](const auto& info) { return std::string(info.param.name); });
