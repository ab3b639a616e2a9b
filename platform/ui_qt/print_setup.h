#pragma once

#include <QWidget>
#include <functional>

// Print Setup, as the frame's menu item asks for it. With printers installed it is the system's
// print dialog over the chosen printer; its "print to file (PDF)" choice makes PDF the printer,
// with the folder of the file it names as the print folder. With no printer it is a small dialog
// that says so and lets the user choose the folder the PDF files go to; a folder that is not
// the user's own (print::checkOwnFolder) is refused with the reason and the dialog stays open.
// With no default folder (no home folder) it says so and the user is asked to choose one.
//
// The dialog is not modal: it never runs an event loop of its own and leaves the other windows
// working. `done` runs once the user has answered, with whether the choice was taken. Asked for
// while it is open (from the frame's menu, say, while a thread asks for it too), the open one
// comes to the front and every ask gets its answer when the user gives it; a dialog that goes
// without one (the window it stood over closed) answers false.

namespace qv::ui {

void showPrintSetup(QWidget* parent, std::function<void(bool accepted)> done = {});

}  // namespace qv::ui
