/*
 * Keeps the user's choices between runs in one INI file. Each load or save opens its own
 * short-lived QSettings through openSettings(), so no handle is shared and a save is written out
 * at the latest when that object is destroyed. Print values pass between the file and the print
 * module's current state, while window and frame places go to and from the caller. A folder set
 * with useSettingsFolder() counts only for objects opened later, so it must come before the first
 * load.
 */
#include "platform/ui_qt/settings.h"

#include <QVariant>

#include "platform/print/printer.h"

namespace qv::ui {

namespace {

QString windowKey(const std::string& window) {
  // A window's name holds "$", which an INI key keeps as it is; "/" would open a group.
  QString name = QString::fromStdString(window);
  // "A/B$1" becomes "windows/A_B$1", one group per window.
  name.replace('/', '_');
  return QStringLiteral("windows/") + name;
}

}  // namespace

void useSettingsFolder(const QString& folder) {
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

std::unique_ptr<QSettings> openSettings() {
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QStringLiteral("Quorvane"), QStringLiteral("Quorvane"));
}

void loadPrintChoice() {
  auto s = openSettings();
  s->beginGroup(QStringLiteral("print"));
  if (s->contains(QStringLiteral("folder"))) {
    // A folder that has since become unusable is refused when a report is printed, with the
    // reason; it is not silently replaced here.
    print::setPrintFolder(s->value(QStringLiteral("folder")).toString().toStdString());
  }
  // savePrintChoice() writes "pdf" each time, so its presence shows that a printer was saved;
  // without it the current printer stays untouched.
  if (s->contains(QStringLiteral("pdf"))) {
    print::PrinterSettings& p = print::currentPrinter();
    p.device = s->value(QStringLiteral("device")).toString().toStdString();
    p.port = s->value(QStringLiteral("port")).toString().toStdString();
    p.pdf = s->value(QStringLiteral("pdf")).toBool();
    // A stored 0, a negative number or text that is no number (toInt() gives 0) becomes 1 copy.
    p.copies = std::max(1, s->value(QStringLiteral("copies"), 1).toInt());
    p.paper = s->value(QStringLiteral("paper"), print::PAPER_LETTER).toInt();
    p.paperWidth = s->value(QStringLiteral("paperWidth"), 0).toInt();
    p.paperLength = s->value(QStringLiteral("paperLength"), 0).toInt();
  }
  s->endGroup();
}

void savePrintChoice() {
  auto s = openSettings();
  s->beginGroup(QStringLiteral("print"));
  const std::string folder = print::printFolder().string();
  // An empty folder is not written, which leaves any stored one as it was.
  if (!folder.empty()) s->setValue(QStringLiteral("folder"), QString::fromStdString(folder));
  const print::PrinterSettings& p = print::currentPrinter();
  s->setValue(QStringLiteral("device"), QString::fromStdString(p.device));
  s->setValue(QStringLiteral("port"), QString::fromStdString(p.port));
  s->setValue(QStringLiteral("pdf"), p.pdf);
  s->setValue(QStringLiteral("copies"), p.copies);
  s->setValue(QStringLiteral("paper"), p.paper);
  s->setValue(QStringLiteral("paperWidth"), p.paperWidth);
  s->setValue(QStringLiteral("paperLength"), p.paperLength);
  s->endGroup();
}

bool windowPlace(const std::string& window, WindowPlace* place) {
  auto s = openSettings();
  s->beginGroup(windowKey(window));
  QRect r = s->value(QStringLiteral("geometry")).toRect();
  bool maximised = s->value(QStringLiteral("maximised"), false).toBool();
  s->endGroup();
  // A missing entry reads as a null QRect, which is not valid; `place` is then left unchanged.
  if (!r.isValid()) return false;
  place->geometry = r;
  place->maximised = maximised;
  return true;
}

void saveWindowPlace(const std::string& window, const WindowPlace& place) {
  auto s = openSettings();
  s->beginGroup(windowKey(window));
  s->setValue(QStringLiteral("geometry"), place.geometry);
  s->setValue(QStringLiteral("maximised"), place.maximised);
  s->endGroup();
}

QByteArray frameGeometry() {
  // Empty when no frame has been saved yet.
  return openSettings()->value(QStringLiteral("frame/geometry")).toByteArray();
}
QByteArray frameState() {
  return openSettings()->value(QStringLiteral("frame/state")).toByteArray();
}

void saveFrame(const QByteArray& geometry, const QByteArray& state) {
  auto s = openSettings();
  // The slash puts both keys in the "frame" group, the same paths the two readers use.
  s->setValue(QStringLiteral("frame/geometry"), geometry);
  s->setValue(QStringLiteral("frame/state"), state);
}

}  // namespace qv::ui
