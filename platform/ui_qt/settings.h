#pragma once

#include <QByteArray>
#include <QRect>
#include <QSettings>
#include <QString>
#include <memory>
#include <string>

// What the program remembers from one run to the next: the print folder and the printer chosen
// in Print Setup with its settings, where each window stood and how large it was, and the
// frame's size and state. They live in the desktop's standard place for a user's settings (an
// INI file under the user's configuration folder), never beside the data: every station keeps
// its own.

namespace qv::ui {

// Keeps the settings in `folder` from now on instead of the standard place (tests, and users
// who start the program with a folder of their own).
void useSettingsFolder(const QString& folder);
std::unique_ptr<QSettings> openSettings();

// Print Setup's choice: put in force at start, kept whenever the user takes a new one.
void loadPrintChoice();
void savePrintChoice();

// Where a window stood, by its name; false when it has not been seen before.
struct WindowPlace {
  QRect geometry;  // its frame, in the coordinates of the area it stands in
  bool maximised = false;
};
bool windowPlace(const std::string& window, WindowPlace* place);
void saveWindowPlace(const std::string& window, const WindowPlace& place);

// The frame: QMainWindow::saveGeometry() and saveState().
QByteArray frameGeometry();
QByteArray frameState();
void saveFrame(const QByteArray& geometry, const QByteArray& state);

}  // namespace qv::ui
