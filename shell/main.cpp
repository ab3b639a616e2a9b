// quorvanw [--data DIR|CONNECTION]: the desktop program. The data files are those of DIR, of the
// database server named by a postgresql:// URI or a libpq connection text ("service=shop"), or
// of the directory the program is started in.
#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files/location/data_location.h"
#include "platform/runtime/runtime.h"
#include "platform/ui_qt/print_service.h"
#include "platform/ui_qt/qt_front_end.h"
#include "shell/data_directory.h"
#include "shell/frame.h"
#include "shell/startup.h"

namespace {

// Says why the program cannot start, and ends once the user has read it. The event loop runs
// here only because nothing else will run.
int refuse(const QString& text) {
  QMessageBox box(QMessageBox::Critical, "Quorvane", text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  QObject::connect(&box, &QDialog::finished, qApp, &QCoreApplication::quit);
  box.show();
  QApplication::exec();
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quorvane");
  QApplication::setStyle(QStyleFactory::create("Fusion"));

  std::string dir;
  QStringList args = QApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == "--data" && i + 1 < args.size()) {
      dir = args[++i].toStdString();
    } else if (args[i].startsWith("--data=")) {
      dir = args[i].mid(7).toStdString();
    } else {
      return refuse("Unknown argument: " + args[i] +
                    "\n\nUsage: quorvanw [--data DIR | --data postgresql://HOST/DATABASE | "
                    "--data service=NAME]");
    }
  }

  // The program works in its data directory, where the data files live; on a server it stays in
  // the directory it was started in.
  std::error_code ec;
  if (qv::files::isServerLocation(dir)) {
    qv::setDataLocation(dir);
  } else {
    if (!dir.empty()) {
      std::filesystem::current_path(dir, ec);
      if (ec) {
        return refuse("The data directory " + QString::fromStdString(dir) +
                      " cannot be used: " + QString::fromStdString(ec.message()));
      }
    }
    qv::setDataLocation(std::filesystem::current_path(ec).string());
  }
  qv::ui::installQtPrinting();

  qv::rt::Runtime runtime;
  qv::ui::QtFrontEnd desktop(runtime);
  qv::Startup startup;
  startup.mainProcedure = qv::MAIN;
  startup.dataDirectory = qv::dataLocation();
  startup.eventLoop = [&desktop](qv::rt::Runtime&) { desktop.run(); };
  int code = qv::runProgram(runtime, startup);
  // A program that halted before its frame opened still says why before it ends.
  if (runtime.halted() && !desktop.finished()) desktop.run();
  return code;
}
