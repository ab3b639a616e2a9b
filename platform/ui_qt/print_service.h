#pragma once

#include <QPrinter>
#include <QPrinterInfo>
#include <string>
#include <vector>

#include "platform/print/printer.h"

// Printing through Qt: system printers (CUPS on Linux) with QPrinter, their list and what their
// drivers can do from QPrinterInfo, and PDF files with QPdfWriter. The front-end installs it at
// start-up with installQtPrinting(); from then on print::printPages() and Print Setup use it.

namespace qv::ui {

class QtPrintService : public print::PrintService {
 public:
  std::vector<print::PrinterInfo> printers() override;
  print::PrintOutcome print(const std::string& jobName, const std::vector<print::Page>& pages,
                            const print::PrinterSettings& settings) override;
  bool writePdf(int out, const std::filesystem::path& file, const std::string& title,
                const std::vector<print::Page>& pages, std::string* why) override;
  // A job's pages read one at a time as they are drawn.
  print::PrintOutcome printEach(const std::string& jobName, const print::JobPages& pages,
                                const print::PrinterSettings& settings) override;
  bool writePdfEach(int out, const std::filesystem::path& file, const std::string& title,
                    const print::JobPages& pages, std::string* why) override;
};

// Makes the Qt service the one print::printService() returns, for the rest of the run, and plugs
// the print side into the front-end (hooks.h): Print Setup with the PDF folder, and image
// controls that draw spooled pages.
void installQtPrinting();
// The image side of it alone: image controls that draw spooled pages fitted, across a scrolling
// control's width, and at a zoom of their paper's size.
void installPageDrawing();

// The capability mask of a system printer, from what its driver reports.
uint32_t capabilitiesOf(const QPrinterInfo& info);

// Paper between the program's settings and Qt's page sizes.
QPageSize pageSizeFor(const print::PrinterSettings& s);
void setPaperFrom(const QPageSize& size, print::PrinterSettings& s);

}  // namespace qv::ui
