/*
 * Lists the system's printers with what they can do, converts paper between the program's settings
 * and Qt, and draws jobs page by page onto a printer. Both print calls end in printJob, which
 * picks the printer, sets it up and asks a page source for one page at a time, while both PDF
 * calls hand over to writePdfTo. The install functions register the service with the print layer
 * and the drawing functions with the front-end's hooks.
 */
#include "platform/ui_qt/print_service.h"

#include <QPageLayout>
#include <QPainter>
#include <algorithm>

#include "platform/ui_qt/hooks.h"
#include "platform/ui_qt/print_render.h"
#include "platform/ui_qt/print_setup.h"

namespace qv::ui {

// A null printer has no bits at all. Duplex and the two resolution bits need more than one
// reported value, because a single one leaves nothing to choose: a driver that reports only 600
// dpi gets neither resolution bit.
uint32_t capabilitiesOf(const QPrinterInfo& info) {
  if (info.isNull()) return 0;
  uint32_t mask = 0;
  if (!info.supportedPageSizes().isEmpty()) mask |= print::CAP_PAPERSIZE;
  if (info.supportsCustomPageSizes()) mask |= print::CAP_PAPERLENGTH | print::CAP_PAPERWIDTH;
  QPrinter printer(info);
  if (printer.supportsMultipleCopies()) mask |= print::CAP_COPIES;
  if (info.supportedDuplexModes().size() > 1) mask |= print::CAP_DUPLEX;
  if (info.supportedColorModes().contains(QPrinter::Color)) mask |= print::CAP_COLOR;
  if (info.supportedResolutions().size() > 1) {
    mask |= print::CAP_PRINTQUALITY | print::CAP_YRESOLUTION;
  }
  return mask;
}

// Custom paper is kept in tenths of a millimetre, so 2100 by 2970 becomes 210.0 by 297.0 mm.
// Custom paper with either measure zero or negative, and any value without a case here, ends up as
// Letter.
QPageSize pageSizeFor(const print::PrinterSettings& s) {
  switch (s.paper) {
    case print::PAPER_LEGAL:
      return QPageSize(QPageSize::Legal);
    case print::PAPER_EXECUTIVE:
      return QPageSize(QPageSize::ExecutiveStandard);
    case print::PAPER_A4:
      return QPageSize(QPageSize::A4);
    case print::PAPER_A5:
      return QPageSize(QPageSize::A5);
    case print::PAPER_CUSTOM:
      if (s.paperWidth > 0 && s.paperLength > 0) {
        return QPageSize(QSizeF(s.paperWidth / 10.0, s.paperLength / 10.0), QPageSize::Millimeter);
      }
      break;
    default:
      break;
  }
  return QPageSize(QPageSize::Letter);
}

// The reverse of pageSizeFor. The measures are cleared first so that a named paper does not keep
// those of an earlier custom one. A size with no case here is stored as custom: A3, 297 by 420 mm,
// gives 2970 and 4200.
void setPaperFrom(const QPageSize& size, print::PrinterSettings& s) {
  s.paperWidth = 0;
  s.paperLength = 0;
  switch (size.id()) {
    case QPageSize::Letter:
      s.paper = print::PAPER_LETTER;
      return;
    case QPageSize::Legal:
      s.paper = print::PAPER_LEGAL;
      return;
    case QPageSize::ExecutiveStandard:
      s.paper = print::PAPER_EXECUTIVE;
      return;
    case QPageSize::A4:
      s.paper = print::PAPER_A4;
      return;
    case QPageSize::A5:
      s.paper = print::PAPER_A5;
      return;
    default: {
      QSizeF mm = size.size(QPageSize::Millimeter);
      s.paper = print::PAPER_CUSTOM;
      // Adding 0.5 rounds to the nearest tenth of a millimetre; the cast alone would cut 2158.99
      // down to 2158 instead of giving 2159.
      s.paperWidth = static_cast<int32_t>(mm.width() * 10 + 0.5);
      s.paperLength = static_cast<int32_t>(mm.height() * 10 + 0.5);
      return;
    }
  }
}

std::vector<print::PrinterInfo> QtPrintService::printers() {
  std::vector<print::PrinterInfo> out;
  for (const QPrinterInfo& info : QPrinterInfo::availablePrinters()) {
    print::PrinterInfo p;
    p.name = info.printerName().toStdString();
    p.port = info.location().toStdString();
    p.isDefault = info.isDefault();
    p.capabilities = capabilitiesOf(info);
    out.push_back(std::move(p));
  }
  return out;
}

namespace {

// pageAt returns page i, or null after putting the reason in the string it is given. `pages` is
// the number asked for, set before anything is drawn, so after a failure it does not tell how many
// came out. `ok` is set only once the painter has closed the job.
print::PrintOutcome printJob(const std::string& jobName, size_t count, const PageAt& pageAt,
                             const print::PrinterSettings& settings) {
  print::PrintOutcome out;
  out.pages = static_cast<int>(count);
  QPrinterInfo info = settings.device.empty()
                          ? QPrinterInfo::defaultPrinter()
                          : QPrinterInfo::printerInfo(QString::fromStdString(settings.device));
  // Only a job that names no printer may go to another one, here the first in the list when there
  // is no default. A named printer that is gone is an error, so its job does not come out
  // somewhere else.
  if (info.isNull() && settings.device.empty()) {
    QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
    if (!all.isEmpty()) info = all.front();
  }
  if (info.isNull()) {
    out.error = settings.device.empty() ? "no printer is installed"
                                        : "the printer " + settings.device + " is not installed";
    return out;
  }
  out.printer = info.printerName().toStdString();

  QPrinter printer(info, QPrinter::HighResolution);
  printer.setDocName(QString::fromStdString(jobName));
  printer.setCreator(QStringLiteral("Quorvane"));
  printer.setFullPage(true);  // layouts measure from the paper's corner, not the margins
  // A count of 0 or less still prints one copy, and 5000 is cut to 999.
  printer.setCopyCount(std::clamp<int32_t>(settings.copies, 1, 999));
  printer.setPageLayout(
      QPageLayout(pageSizeFor(settings), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));

  QPainter p;
  if (!p.begin(&printer)) {
    out.error = "the printer " + out.printer + " does not take the job";
    return out;
  }
  // Page measures are thousandths of an inch, and this is the number of printer dots in one of
  // them: at 1200 dpi it is 1.2, so a page 8500 wide spans 10200 dots.
  double s = printer.resolution() / 1000.0;
  for (size_t i = 0; i < count; ++i) {
    // The page is fetched before newPage(), so one that cannot be read adds no blank sheet. The
    // abort comes before end(), which would otherwise close the job as if it were complete.
    const print::Page* page = pageAt(i, &out.error);
    if (!page) {
      printer.abort();
      p.end();
      return out;
    }
    // begin() has already opened the first page; asking for another at i = 0 would put an empty
    // sheet in front of the job.
    if (i > 0 && !printer.newPage()) {
      p.end();
      out.error = "the printer " + out.printer + " stopped taking pages";
      return out;
    }
    renderPage(p, *page, QRectF(0, 0, page->width * s, page->height * s));
  }
  // Every page may be drawn and the job still fail as it is closed, so the result of end() decides
  // too.
  if (!p.end()) {
    out.error = "the printer " + out.printer + " did not finish the job";
    return out;
  }
  out.ok = true;
  return out;
}

}  // namespace

print::PrintOutcome QtPrintService::print(const std::string& jobName,
                                          const std::vector<print::Page>& pages,
                                          const print::PrinterSettings& settings) {
  return printJob(jobName, pages.size(), pagesIn(pages), settings);
}

print::PrintOutcome QtPrintService::printEach(const std::string& jobName,
                                              const print::JobPages& pages,
                                              const print::PrinterSettings& settings) {
  // Once the printer has a page it cannot be taken back: a damaged report fails before any of
  // it goes, each page read and dropped in turn, and read again as it is drawn.
  print::PrintOutcome out;
  if (!pages.readable(&out.error)) return out;
  // Declared in this frame so that it outlasts the printJob call whose page source is given it.
  print::Page page;
  return printJob(jobName, static_cast<size_t>(pages.size()), pagesFrom(pages, page), settings);
}

bool QtPrintService::writePdf(int out, const std::filesystem::path& file, const std::string& title,
                              const std::vector<print::Page>& pages, std::string* why) {
  return writePdfTo(out, file, QString::fromStdString(title), pages, why);
}

bool QtPrintService::writePdfEach(int out, const std::filesystem::path& file,
                                  const std::string& title, const print::JobPages& pages,
                                  std::string* why) {
  // An unfinished PDF file is never kept, so a page that cannot be read just ends the writing.
  return writePdfTo(out, file, QString::fromStdString(title), pages, why);
}

void installQtPrinting() {
  // Static because the print layer is handed its address, which has to stay good after this
  // function returns.
  static QtPrintService service;
  print::setPrintService(&service);
  setPrintSetupOpener([](QWidget* frame) { showPrintSetup(frame); });
  installPageDrawing();
}

void installPageDrawing() {
  setImagePainter([](QPainter& p, const QRect& target, const QString& image) {
    return paintImageControl(p, QRectF(target), image.toStdString());
  });
  // The enlarged preview page: the whole width of the window, scrolled down the page.
  setScrollingImagePainter(
      {[](QPainter& p, const QRect& target, const QString& image, int scrollY) {
         return paintImageControl(p, QRectF(target), image.toStdString(), true, scrollY);
       },
       [](const QString& image, int width) {
         return static_cast<int>(pageHeightAtWidth(image.toStdString(), width));
       }});
  setImageSizer([](const QString& image) { return imageInches(image.toStdString()); });
}

}  // namespace qv::ui
