/*
 * Keeps at most one Print Setup dialog on record as open and tells everyone who asked for it how
 * it ended. showPrintSetup builds a folder dialog when no printer is installed and the system's
 * print dialog otherwise; when accepted, either one writes the choice to print::currentPrinter()
 * and, for PDF, the print folder. The finished signal saves an accepted choice and answers the
 * askers, and the destroyed signal answers false to any still waiting. The record of the open
 * dialog is a static without a lock, so calls belong on the GUI thread.
 */
#include "platform/ui_qt/print_setup.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/print/printer.h"
#include "platform/print/private_files.h"
#include "platform/ui_qt/print_service.h"
#include "platform/ui_qt/settings.h"

namespace qv::ui {

namespace {

// Everyone who asked for a dialog while it was open, the frame's menu as well as threads that
// wait for it: each is told the one answer the user gives.
using Askers = std::vector<std::function<void(bool)>>;

// The dialog on screen and the callbacks waiting for it. The QPointer turns null by itself when
// the dialog is deleted; the list is shared with the dialog's signal handlers, so it outlives this
// record being reset.
struct OpenSetup {
  QPointer<QDialog> dialog;
  std::shared_ptr<Askers> askers;
};

OpenSetup& openSetup() {
  static OpenSetup open;
  return open;
}

// The dialog of `askers` has its answer: a later ask opens a new dialog.
void answer(const std::shared_ptr<Askers>& askers, bool accepted) {
  // A closed dialog is deleted later, from the event loop, so the record is cleared here rather
  // than left to the QPointer. The comparison keeps a late signal from an old dialog from wiping
  // the record of a newer one.
  if (openSetup().askers == askers) openSetup() = OpenSetup{};
  Askers told;
  // The list is emptied before anyone is called. When destroyed follows finished, the second call
  // finds no one left, so two askers told true are not told false afterwards, and a callback may
  // open a new dialog.
  told.swap(*askers);
  for (const auto& done : told) done(accepted);
}

QString folderText() { return QString::fromStdString(print::printFolder().string()); }

// Builds the dialog without showing it. OK closes it only once makeOwnFolder has taken the folder,
// and the settings change only on acceptance, so Cancel leaves them as they were.
QDialog* noPrinterDialog(QWidget* parent) {
  auto* dialog = new QDialog(parent);
  dialog->setWindowTitle(QStringLiteral("Print Setup"));
  auto* layout = new QVBoxLayout(dialog);
  QString intro = QStringLiteral(
      "No printer is installed. Printed reports are saved as PDF files in this folder:");
  if (print::printFolder().empty()) {
    intro = QStringLiteral(
        "No printer is installed. Printed reports are saved as PDF files, but no folder of your "
        "own is known for them (no home folder is set). Choose a folder that only you can "
        "change:");
  }
  auto* label = new QLabel(intro, dialog);
  label->setWordWrap(true);
  layout->addWidget(label);

  auto* row = new QHBoxLayout;
  auto* folder = new QLineEdit(folderText(), dialog);
  folder->setObjectName(QStringLiteral("printFolder"));
  folder->setPlaceholderText(QStringLiteral("a folder of your own"));
  folder->setMinimumWidth(320);
  auto* choose = new QPushButton(QStringLiteral("&Choose..."), dialog);
  choose->setObjectName(QStringLiteral("chooseFolder"));
  row->addWidget(folder, 1);
  row->addWidget(choose);
  layout->addLayout(row);

  // Why the folder typed or chosen cannot be taken; the dialog stays open for another.
  auto* problem = new QLabel(dialog);
  problem->setObjectName(QStringLiteral("folderProblem"));
  problem->setWordWrap(true);
  problem->hide();
  layout->addWidget(problem);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, folder, problem] {
    // Trimmed here and again in the accepted handler, so the folder that is stored is the same
    // text that was checked.
    QString dir = folder->text().trimmed();
    std::string why;
    if (dir.isEmpty()) {
      why = "Choose a folder for the PDF files.";
    } else if (!print::makeOwnFolder(dir.toStdString(), &why)) {
      why = "This folder cannot be used: " + why + ".";
    } else {
      dialog->accept();
      return;
    }
    problem->setText(QString::fromStdString(why));
    problem->show();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

  // The picker only fills in the text field; the folder it returns is checked on OK like one typed
  // by hand. As a child of the dialog it also goes away with it.
  QObject::connect(choose, &QPushButton::clicked, dialog, [dialog, folder] {
    auto* picker = new QFileDialog(dialog, QStringLiteral("Folder for PDF Files"), folder->text());
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setFileMode(QFileDialog::Directory);
    picker->setOption(QFileDialog::ShowDirsOnly, true);
    QObject::connect(picker, &QFileDialog::fileSelected, folder,
                     [folder](const QString& dir) { folder->setText(dir); });
    picker->open();  // modal to the setup dialog only, without a loop of its own
  });
  QObject::connect(dialog, &QDialog::accepted, dialog, [folder] {
    print::setPrintFolder(folder->text().trimmed().toStdString());
    // With no printer to send to, accepting the folder also makes PDF the chosen output.
    print::currentPrinter().pdf = true;
  });
  return dialog;
}

// Sets up a QPrinter from the current settings, lets the dialog edit it and reads it back on
// acceptance. With no device named, the QPrinter keeps the printer it starts with.
QDialog* systemPrintDialog(QWidget* parent) {
  auto* printer = new QPrinter(QPrinter::HighResolution);
  const print::PrinterSettings& s = print::currentPrinter();
  if (s.pdf) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    if (!print::printFolder().empty()) {
      // The file name only gives the dialog something to show; just its folder is read back.
      printer->setOutputFileName(
          QString::fromStdString((print::printFolder() / "Quorvane.pdf").string()));
    }
  } else if (!s.device.empty()) {
    printer->setPrinterName(QString::fromStdString(s.device));
  }
  printer->setCopyCount(std::max<int32_t>(s.copies, 1));
  printer->setPageLayout(QPageLayout(pageSizeFor(s), QPageLayout::Portrait, QMarginsF()));

  auto* dialog = new QPrintDialog(printer, parent);
  dialog->setWindowTitle(QStringLiteral("Print Setup"));
  // QPrintDialog does not own the printer it is given. The printer is deleted on destroyed, when
  // the dialog's own destructor has already run and can no longer use it.
  QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
  QObject::connect(dialog, &QDialog::accepted, dialog, [printer] {
    print::PrinterSettings& out = print::currentPrinter();
    out.copies = std::max(printer->copyCount(), 1);
    setPaperFrom(printer->pageLayout().pageSize(), out);
    // Either sign of printing to a file selects PDF. This branch returns early, so the device and
    // port of the last real printer stay in the settings.
    if (printer->outputFormat() == QPrinter::PdfFormat || !printer->outputFileName().isEmpty()) {
      out.pdf = true;
      // Only the folder is kept: /home/me/out/report.pdf gives /home/me/out. Without a file name
      // the print folder stays as it was.
      QString dir = QFileInfo(printer->outputFileName()).absolutePath();
      if (!printer->outputFileName().isEmpty()) print::setPrintFolder(dir.toStdString());
      return;
    }
    out.pdf = false;
    out.device = printer->printerName().toStdString();
    // The port is the printer's location, the same value QtPrintService::printers() reports for
    // it.
    out.port = QPrinterInfo::printerInfo(printer->printerName()).location().toStdString();
  });
  return dialog;
}

}  // namespace

void showPrintSetup(QWidget* parent, std::function<void(bool accepted)> done) {
  if (OpenSetup& open = openSetup(); open.dialog) {
    // Asked again while it is open: the same dialog comes to the front, and this ask is
    // answered with it.
    if (done) open.askers->push_back(std::move(done));
    open.dialog->raise();
    open.dialog->activateWindow();
    return;
  }
  // The printers are looked up at each opening, so one installed since the last time brings up the
  // system dialog.
  QDialog* dialog = QPrinterInfo::availablePrinters().isEmpty() ? noPrinterDialog(parent)
                                                                : systemPrintDialog(parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::NonModal);
  auto askers = std::make_shared<Askers>();
  if (done) askers->push_back(std::move(done));
  QObject::connect(dialog, &QDialog::finished, dialog, [askers](int result) {
    // The choice stays for the next run as well.
    if (result == QDialog::Accepted) savePrintChoice();
    answer(askers, result == QDialog::Accepted);
  });
  // Gone without an answer (the window it stood over closed): nothing was chosen, and no one
  // is left waiting for it.
  QObject::connect(dialog, &QObject::destroyed, [askers] { answer(askers, false); });
  // Recorded before the dialog is shown, so an ask that arrives once it is on screen joins this
  // one.
  openSetup() = OpenSetup{dialog, askers};
  dialog->show();
}

}  // namespace qv::ui
