/*
 * Turns a queue of stored pages into a job on a system printer or into a PDF file, and answers
 * questions about the chosen printer. One installed service, one set of current settings, a dialog
 * opener and an optional print folder are shared by the whole process. printPages() picks printer
 * or PDF from the settings and the service's printer list, which the name, port and capability
 * lookups consult as well. For a PDF the order is fixed: find the folder, make and check it,
 * create a temporary file in it, write all the pages, and only then give the file its name.
 */
#include "platform/print/printer.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include "platform/print/private_files.h"
#include "platform/runtime/runtime.h"

namespace qv::print {

// The property numbers are consecutive but the bits are not, so the mapping has to be spelled out:
// PROP_SCALE (0x7B04) gives 0x0010, while the next one, PROP_COPIES (0x7B05), gives 0x0100.
// PROP_DEVICE and PROP_PORT have no bit and give 0.
uint32_t capabilityBit(int32_t property) {
  switch (property) {
    case PROP_PAPERSIZE:
      return CAP_PAPERSIZE;
    case PROP_PAPERLENGTH:
      return CAP_PAPERLENGTH;
    case PROP_PAPERWIDTH:
      return CAP_PAPERWIDTH;
    case PROP_SCALE:
      return CAP_SCALE;
    case PROP_COPIES:
      return CAP_COPIES;
    case PROP_PAPERSOURCE:
      return CAP_PAPERSOURCE;
    case PROP_PRINTQUALITY:
      return CAP_PRINTQUALITY;
    case PROP_COLOR:
      return CAP_COLOR;
    case PROP_DUPLEX:
      return CAP_DUPLEX;
    case PROP_YRESOLUTION:
      return CAP_YRESOLUTION;
    case PROP_TRUETYPE:
      return CAP_TRUETYPE;
    default:
      return 0;
  }
}

// Adding 127, half of 254, before the division rounds to the nearest thousandth, and 1000LL keeps
// the product in 64 bits. A4's 2100 by 2970 becomes 8268 by 11693. A custom size counts only when
// both sides are above zero.
Rect paperMils(const PrinterSettings& s) {
  // 254 tenths of a millimetre make an inch.
  auto mils = [](int32_t tenthsMm) { return static_cast<int>((tenthsMm * 1000LL + 127) / 254); };
  switch (s.paper) {
    case PAPER_LEGAL:
      return {0, 0, 8500, 14000};
    case PAPER_EXECUTIVE:
      return {0, 0, 7250, 10500};
    case PAPER_A4:
      return {0, 0, mils(2100), mils(2970)};
    case PAPER_A5:
      return {0, 0, mils(1480), mils(2100)};
    case PAPER_CUSTOM:
      if (s.paperWidth > 0 && s.paperLength > 0) {
        return {0, 0, mils(s.paperWidth), mils(s.paperLength)};
      }
      break;
    default:
      break;
  }
  return {0, 0, kLetterWidth, kLetterHeight};
}

// Failure is tested first because a PDF job that failed also has `pdf` set, and would otherwise be
// reported as saved.
std::string PrintOutcome::message() const {
  std::string count = pages == 1 ? "1 page" : std::to_string(pages) + " pages";
  if (!ok) return "The report could not be printed: " + error;
  if (pdf) {
    return std::string(noPrinter ? "No printer is installed: the" : "The") + " report (" + count +
           ") was saved as PDF in " + file.string();
  }
  return "The report (" + count + ") was sent to the printer " + printer + ".";
}

namespace {

// Held but not owned: nothing here deletes the service, so whoever installs it must keep it alive
// while it is installed.
PrintService* gService = nullptr;
PrinterDialogOpener gDialog;
// Without a value the default folder is worked out anew at each call of printFolder().
std::optional<std::filesystem::path> gPrintFolder;

std::string environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::filesystem::path homeFolder() {
#ifdef _WIN32
  std::string home = environment("USERPROFILE");
#else
  std::string home = environment("HOME");
#endif
  return home.empty() ? std::filesystem::path() : std::filesystem::path(home);
}

// The documents folder as the desktop names it: XDG_DOCUMENTS_DIR in user-dirs.dirs, written
// as "$HOME/Documents" or as an absolute path.
std::filesystem::path xdgDocuments(const std::filesystem::path& home) {
  std::string config = environment("XDG_CONFIG_HOME");
  std::filesystem::path file = config.empty() ? home / ".config" : std::filesystem::path(config);
  file /= "user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    // Only a line that begins with the key counts, so commented-out entries are passed over.
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // "$HOME" is five characters, so "$HOME/Documents" leaves "/Documents". relative_path() drops
    // that leading slash; joined with it, the absolute right-hand side would replace `home`
    // instead of extending it.
    if (v.rfind("$HOME", 0) == 0) return home / std::filesystem::path(v.substr(5)).relative_path();
    if (!v.empty() && v.front() == '/') return v;
  }
  return {};
}

}  // namespace

void setPrintService(PrintService* service) { gService = service; }
PrintService* printService() { return gService; }

PrinterSettings& currentPrinter() {
  // One object for the whole run, handed out by reference: a change made through it is what later
  // callers see, printPages() with its default argument included.
  static PrinterSettings settings;
  return settings;
}

void setPrinterDialogOpener(PrinterDialogOpener opener) { gDialog = std::move(opener); }

bool choosePrinter() {
  if (!gDialog) return false;
  // Shared with the dialog: the answer may come after this thread has been halted.
  auto answer = std::make_shared<std::optional<bool>>();
  gDialog([answer](bool accepted) { *answer = accepted; });
  // The wait tests whether there is an answer, not what it is, so a dialog that was cancelled ends
  // it too.
  rt::Runtime::current().waitUntil([answer] { return answer->has_value(); });
  return **answer;
}

namespace {

// The system's printer the settings name: the default one for "".
std::optional<PrinterInfo> installedPrinter(const PrinterSettings& s) {
  if (!gService || s.pdf) return std::nullopt;
  std::vector<PrinterInfo> list = gService->printers();
  for (const PrinterInfo& p : list) {
    if (s.device.empty() ? p.isDefault : p.name == s.device) return p;
  }
  // No printer is marked as the default, so the first one stands in. A named device that is not in
  // the list gets no such substitute.
  if (s.device.empty() && !list.empty()) return list.front();
  return std::nullopt;
}

}  // namespace

std::string printerName(const PrinterSettings& s) {
  if (std::optional<PrinterInfo> p = installedPrinter(s)) return p->name;
  // With no printer to be had, jobs become PDF files, so the PDF name is given even if the
  // settings name a device. The device's own name is returned only when other printers are
  // installed but that one is not.
  if (s.pdf || !gService || gService->printers().empty()) return kPdfPrinterName;
  return s.device;
}

std::string printerPort(const PrinterSettings& s) {
  // A port stored in the settings wins before any printer is looked up.
  if (!s.port.empty()) return s.port;
  if (std::optional<PrinterInfo> p = installedPrinter(s)) return p->port;
  // PDF output goes to files, where the desktop's printing to a file goes.
  if (printerName(s) == kPdfPrinterName) return kPdfPort;
  return {};
}

uint32_t currentCapabilities() {
  const PrinterSettings& s = currentPrinter();
  if (!gService) return 0;
  std::vector<PrinterInfo> list = gService->printers();
  if (s.pdf || list.empty()) return kPdfCapabilities;
  for (const PrinterInfo& p : list) {
    if (s.device.empty() ? p.isDefault : p.name == s.device) return p.capabilities;
  }
  // Reached when nothing in the list matched: the first printer stands in for an unmarked default,
  // as in installedPrinter(), while a named device that is not there can do nothing.
  return s.device.empty() ? list.front().capabilities : 0;
}

std::filesystem::path defaultPrintFolder() {
  std::filesystem::path home = homeFolder();
  if (home.empty()) {
    // Never the system's temporary folder: every user may write there, so the name would be
    // there for anyone to take first. The runtime folder (XDG_RUNTIME_DIR) is private but is
    // emptied when the user logs out, taking the saved reports with it.
    std::filesystem::path data{environment("XDG_DATA_HOME")};
    // An unset variable gives an empty path, which is not absolute and is refused along with
    // relative ones; those would depend on the directory the program was started in.
    if (data.is_absolute()) return data / "Quorvane Prints";
    return {};
  }
  std::error_code ec;
  std::filesystem::path docs = xdgDocuments(home);
  // The error_code overload reports an unreadable or missing folder as false instead of throwing,
  // so each failure just moves on to the next candidate.
  if (docs.empty() || !std::filesystem::is_directory(docs, ec)) docs = home / "Documents";
  if (!std::filesystem::is_directory(docs, ec)) docs = home;
  return docs / "Quorvane Prints";
}

std::filesystem::path printFolder() { return gPrintFolder ? *gPrintFolder : defaultPrintFolder(); }

void setPrintFolder(const std::filesystem::path& folder) {
  if (folder.empty()) {
    gPrintFolder.reset();
  } else {
    gPrintFolder = folder;
  }
}

std::filesystem::path pdfFileFor(const std::filesystem::path& folder, const std::string& jobName) {
  std::string base;
  for (char c : jobName) {
    // Compared as unsigned, bytes from 0x80 up are not mistaken for control characters where char
    // is signed, so UTF-8 names keep their letters. "Q1: Sales/Net." comes out as "Q1_ Sales_Net".
    unsigned char u = static_cast<unsigned char>(c);
    bool bad = u < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
               c == '<' || c == '>' || c == '|';
    base.push_back(bad ? '_' : c);
  }
  while (!base.empty() && (base.back() == ' ' || base.back() == '.')) base.pop_back();
  if (base.empty()) base = "Quorvane";

  std::time_t now = std::time(nullptr);
  char stamp[32] = "";
  // If the local time cannot be had, the stamp stays empty and the name is built without it.
  if (const std::tm* t = std::localtime(&now)) {
    std::strftime(stamp, sizeof stamp, " %Y-%m-%d %H-%M-%S", t);
  }
  auto taken = [](const std::filesystem::path& f) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(f, ec));
  };
  std::filesystem::path file = folder / (base + stamp + ".pdf");
  // The first choice carries no number, so the second file of the same job and second ends in "
  // (2).pdf". This is only a proposal: the name is not reserved until keepAs() takes it.
  for (int n = 2; taken(file); ++n) {
    file = folder / (base + stamp + " (" + std::to_string(n) + ").pdf");
  }
  return file;
}

bool JobPages::load(int i, Page& page, std::string* why) const {
  std::string cause;
  // Pages count from 0 here and records from 1 in the queue, so page 0 is record 1; the message
  // uses the record's number, which is how a reader counts pages.
  const PageImageEntry* entry = queue_->at(i + 1);
  if (entry && loadPage(entry->view(), page, &cause)) return true;
  if (why) *why = "page " + std::to_string(i + 1) + " is missing or damaged (" + cause + ")";
  return false;
}

bool JobPages::readable(std::string* why) const {
  Page page;
  for (int i = 0; i < size(); ++i) {
    if (!load(i, page, why)) return false;
  }
  return true;
}

bool JobPages::loadAll(std::vector<Page>& pages, std::string* why) const {
  pages.clear();
  pages.reserve(static_cast<size_t>(size()));
  for (int i = 0; i < size(); ++i) {
    // Each page is decoded in place at the end of the vector. After a failure the vector may hold
    // the pages before the bad one, so callers must go by the result.
    if (!load(i, pages.emplace_back(), why)) return false;
  }
  return true;
}

PrintOutcome PrintService::printEach(const std::string& jobName, const JobPages& pages,
                                     const PrinterSettings& settings) {
  std::vector<Page> all;
  PrintOutcome out;
  // `out.ok` is still false here, so returning it reports the load error without print() having
  // been called.
  if (!pages.loadAll(all, &out.error)) return out;
  return print(jobName, all, settings);
}

bool PrintService::writePdfEach(int out, const std::filesystem::path& file,
                                const std::string& title, const JobPages& pages, std::string* why) {
  std::vector<Page> all;
  if (!pages.loadAll(all, why)) return false;
  return writePdf(out, file, title, all, why);
}

PrintOutcome printPages(const PageImageQueue& queue, const std::string& jobName,
                        const PrinterSettings& settings) {
  PrintOutcome out;
  const JobPages pages(queue);
  if (pages.size() == 0) {
    out.error = "the report has no pages";
    return out;
  }
  if (!gService) {
    // A damaged report says so first, as it would where printing is installed.
    if (pages.readable(&out.error)) out.error = "this program was started without printing";
    return out;
  }
  out.pages = pages.size();
  // The list is asked for only when PDF was not chosen, so `noPrinter` stays false for a user who
  // wanted a PDF.
  bool noPrinter = !settings.pdf && gService->printers().empty();
  if (!settings.pdf && !noPrinter) {
    PrintOutcome printed = gService->printEach(jobName, pages, settings);
    // The count comes from the queue, whatever number the service filled in.
    printed.pages = out.pages;
    return printed;
  }

  out.pdf = true;
  out.noPrinter = noPrinter;
  std::filesystem::path folder = printFolder();
  if (folder.empty()) {
    out.error = kNoPrintFolder;
    return out;
  }
  std::string why;
  NewFile pdf;
  // The temporary file is made in the print folder itself because keepAs() names it within that
  // folder. On every early return below, the destructor of `pdf` removes it.
  if (!makeOwnFolder(folder, &why) || !pdf.create(folder, true, &why)) {
    out.error = "the print folder cannot be used: " + why;
    return out;
  }
  out.file = pdfFileFor(folder, jobName);
  if (!gService->writePdfEach(pdf.handle(), out.file, jobName, pages, &why)) {
    out.error = why;
    return out;
  }
  // Another run of the program may take the same name within the same second.
  for (int attempt = 1;; ++attempt) {
    // keepAs() takes a bare name, not a path, since it works inside the folder that create() was
    // given.
    NewFile::Kept kept = pdf.keepAs(out.file.filename().string(), false, &why);
    if (kept == NewFile::Kept::Yes) break;
    // Only a taken name is worth another try, and the written pages stay in the temporary file
    // meanwhile. After 100 attempts the last reason is reported rather than looping on.
    if (kept == NewFile::Kept::No || attempt == 100) {
      out.error = why;
      return out;
    }
    out.file = pdfFileFor(folder, jobName);
  }
  out.ok = true;
  return out;
}

}  // namespace qv::print
