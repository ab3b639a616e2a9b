#pragma once

#include <QKeyEvent>
#include <QString>
#include <string>

// Key presses as the run-time numbers them (events.h): named keys by their codes, a typed
// character as kCharKeyBase plus its code point.

namespace qv::ui {

// 0 for a key the run-time has no code for (the front-end then leaves it to the widget). For a
// typed character *ch receives its UTF-8 text.
int runtimeKey(int qtKey, Qt::KeyboardModifiers mods, const QString& text, std::string* ch);
inline int runtimeKey(const QKeyEvent& e, std::string* ch) {
  return runtimeKey(e.key(), e.modifiers(), e.text(), ch);
}

}  // namespace qv::ui
