#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/print/page.h"
#include "platform/print/spool.h"

// Printers as the program sees them: the settings of the chosen printer, what its driver can do
// by itself (the capability mask), and one abstract service that prints pages. The Qt front-end
// provides the service (system printers through CUPS, PDF files); tests install their own.
// With no system printer, or with "PDF" chosen in Print Setup, printing writes a PDF file into
// the print folder and says where.

namespace qv::print {

// Printer settings addressed by number, as the procedures name them.
enum PrinterProperty : int32_t {
  PROP_PAPERSIZE = 0x7B01,
  PROP_PAPERLENGTH = 0x7B02,
  PROP_PAPERWIDTH = 0x7B03,
  PROP_SCALE = 0x7B04,
  PROP_COPIES = 0x7B05,
  PROP_PAPERSOURCE = 0x7B06,
  PROP_PRINTQUALITY = 0x7B07,
  PROP_COLOR = 0x7B08,
  PROP_DUPLEX = 0x7B09,
  PROP_YRESOLUTION = 0x7B0A,
  PROP_TRUETYPE = 0x7B0B,
  PROP_DEVICE = 0x7B28,
  PROP_PORT = 0x7B29,
};

// What a printer driver can set by itself: the bits of its device-mode field mask.
enum Capability : uint32_t {
  CAP_PAPERSIZE = 0x0002,
  CAP_PAPERLENGTH = 0x0004,
  CAP_PAPERWIDTH = 0x0008,
  CAP_SCALE = 0x0010,
  CAP_COPIES = 0x0100,
  CAP_PAPERSOURCE = 0x0200,
  CAP_PRINTQUALITY = 0x0400,
  CAP_COLOR = 0x0800,
  CAP_DUPLEX = 0x1000,
  CAP_YRESOLUTION = 0x2000,
  CAP_TRUETYPE = 0x4000,
};

// The capability bit that tells whether a driver handles a setting; 0 for a number outside
// PROP_PAPERSIZE..PROP_TRUETYPE.
uint32_t capabilityBit(int32_t property);

// Paper sizes by their driver numbers.
enum Paper : int32_t {
  PAPER_LETTER = 1,
  PAPER_LEGAL = 5,
  PAPER_EXECUTIVE = 7,
  PAPER_A4 = 9,
  PAPER_A5 = 11,
  PAPER_CUSTOM = 256,  // paperWidth by paperLength
};

struct PrinterSettings {
  std::string device;  // printer name; "" = the system's default printer
  std::string port;    // where the system sends its jobs ("" when it does not say)
  bool pdf = false;    // write PDF files into the print folder instead of printing
  int32_t copies = 1;
  int32_t paper = PAPER_LETTER;
  int32_t paperWidth = 0;  // PAPER_CUSTOM: tenths of a millimetre, as drivers count
  int32_t paperLength = 0;
  friend bool operator==(const PrinterSettings&, const PrinterSettings&) = default;
};

// The paper of the settings in thousandths of an inch (US letter for a size it does not know).
Rect paperMils(const PrinterSettings& s);

// The name Print Setup and messages use for the PDF choice, and the port it is shown on.
constexpr const char* kPdfPrinterName = "PDF file";
constexpr const char* kPdfPort = "FILE:";
// What PDF output can do by itself: any paper, but no copies (a copy is another set of pages).
constexpr uint32_t kPdfCapabilities = CAP_PAPERSIZE | CAP_PAPERLENGTH | CAP_PAPERWIDTH;

struct PrinterInfo {
  std::string name;
  std::string port;
  bool isDefault = false;
  uint32_t capabilities = 0;
};

// What came of printing, for the message the caller shows.
struct PrintOutcome {
  bool ok = false;
  bool pdf = false;
  std::filesystem::path file;  // the PDF written
  std::string printer;         // the printer the job went to
  int pages = 0;
  std::string error;
  bool noPrinter = false;  // a PDF because no printer is installed, not because PDF was chosen
  // "3 pages were sent to Office." / "No printer is installed: the pages were saved as PDF in
  // /home/ann/Documents/Quorvane Prints/CUSTOMERLIST 2024-05-01 09-30-12.pdf" / the error.
  std::string message() const;
};

// The pages of a print job, read from the spool one at a time as the job takes them, so that a
// job of any length holds one page in memory: the pages of a page-image queue, which must outlive
// it.
class JobPages {
 public:
  explicit JobPages(const PageImageQueue& queue) : queue_(&queue) {}
  int size() const { return queue_->records(); }
  // Page i (from 0) into `page`; false, with why naming the page and what is wrong with it, when
  // its file is missing or damaged.
  [[nodiscard]] bool load(int i, Page& page, std::string* why) const;
  // Whether every page can be read, each read and dropped in turn: for a job that cannot be
  // taken back once its first page has gone.
  [[nodiscard]] bool readable(std::string* why) const;
  // Every page, for a service that takes them all at once.
  [[nodiscard]] bool loadAll(std::vector<Page>& pages, std::string* why) const;

 private:
  const PageImageQueue* queue_;
};

class PrintService {
 public:
  virtual ~PrintService() = default;
  // The system's printers; empty when none is installed.
  virtual std::vector<PrinterInfo> printers() = 0;
  // Prints on a system printer (settings.device, or the default printer when it is "").
  virtual PrintOutcome print(const std::string& jobName, const std::vector<Page>& pages,
                             const PrinterSettings& settings) = 0;
  // Writes the pages as a PDF into `out`, a new, empty file open for writing that the caller
  // closes and names `file` once it is whole; `file` is for messages only.
  virtual bool writePdf(int out, const std::filesystem::path& file, const std::string& title,
                        const std::vector<Page>& pages, std::string* why) = 0;
  // The same two with the pages read as they are printed, which a service that draws one page
  // at a time overrides to hold one page in memory. By default every page is read first and
  // handed to print() or writePdf(); a page that cannot be read fails the job before any of it
  // is printed, the reason naming the page.
  virtual PrintOutcome printEach(const std::string& jobName, const JobPages& pages,
                                 const PrinterSettings& settings);
  virtual bool writePdfEach(int out, const std::filesystem::path& file, const std::string& title,
                            const JobPages& pages, std::string* why);
};

// The service printing goes through; nullptr until a front-end installs one.
void setPrintService(PrintService* service);
PrintService* printService();

// The printer chosen in Print Setup, for every later print job of this run.
PrinterSettings& currentPrinter();

// The printer dialog a thread waits for: the front-end installs an opener that shows Print Setup
// and calls `done` once the user has answered (true: a printer was chosen, and currentPrinter()
// holds it). choosePrinter() opens it and blocks only the calling thread until the answer; with
// no opener installed there is no dialog to show, and it answers false at once.
using PrinterDialogOpener = std::function<void(std::function<void(bool accepted)> done)>;
void setPrinterDialogOpener(PrinterDialogOpener opener);
bool choosePrinter();
// The chosen printer as the user knows it: its name (the default printer's for ""), or the PDF
// choice's, and its port ("" when the system does not say; "FILE:" for PDF).
std::string printerName(const PrinterSettings& s);
std::string printerPort(const PrinterSettings& s);
// The capability mask of the chosen printer: the PDF choice's own, the driver's, or 0 when
// there is no such printer.
uint32_t currentCapabilities();

// Where PDF output goes. The user's choice for this run, else the default: "Quorvane Prints"
// in the user's documents folder, or in the home folder when there is none; with no home folder,
// in the user's data folder (XDG_DATA_HOME). Empty when none of them is known: the files would
// otherwise land in a place other users share, so the user is asked to choose a folder.
// Printing makes the folder for the user alone and refuses one that is a symbolic link, belongs
// to another user or that others may write in (checkOwnFolder).
std::filesystem::path printFolder();
void setPrintFolder(const std::filesystem::path& folder);
std::filesystem::path defaultPrintFolder();
// Why there is no default print folder, and what to do about it, for the message.
constexpr const char* kNoPrintFolder =
    "there is no folder of your own to save the PDF file in (no home folder is set); choose one "
    "with Print Setup on the File menu";
// A file in `folder` for a job, named after it and the time, never one that exists already (a
// link that points nowhere included).
std::filesystem::path pdfFileFor(const std::filesystem::path& folder, const std::string& jobName);

// Prints the pages of a queue with the settings: on the printer, or as a PDF file in the print
// folder when PDF is chosen or no printer is installed. The queue is left as it is. A PDF file
// is written under a temporary name and takes its own once whole: only the user can read it,
// and it never replaces or writes through a file or link that was there.
PrintOutcome printPages(const PageImageQueue& queue, const std::string& jobName,
                        const PrinterSettings& settings = currentPrinter());

}  // namespace qv::print
