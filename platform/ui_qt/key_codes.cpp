/*
 * Turns a Qt key press into one run-time key number: named keys go through a switch, function keys
 * by offset, and what is left counts as typed text unless a command modifier is held. The
 * character text is cleared first and filled only on the typed-text path, so it stays empty for
 * named keys and for 0.
 */
#include "platform/ui_qt/key_codes.h"

#include "platform/runtime/events.h"

namespace qv::ui {

int runtimeKey(int qtKey, Qt::KeyboardModifiers mods, const QString& text, std::string* ch) {
  if (ch) ch->clear();
  const bool ctrl = mods & Qt::ControlModifier;
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return ctrl ? rt::KEY_CTRLENTER : rt::KEY_ENTER;
    case Qt::Key_Escape:
      return rt::KEY_ESC;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return rt::KEY_TAB;
    case Qt::Key_PageUp:
      return rt::KEY_PGUP;
    case Qt::Key_PageDown:
      return rt::KEY_PGDN;
    case Qt::Key_Home:
      return ctrl ? rt::KEY_CTRLHOME : rt::KEY_HOME;
    case Qt::Key_End:
      return ctrl ? rt::KEY_CTRLEND : rt::KEY_END;
    case Qt::Key_Up:
      return rt::KEY_UP;
    case Qt::Key_Down:
      return rt::KEY_DOWN;
    case Qt::Key_Insert:
      return rt::KEY_INSERT;
    case Qt::Key_Delete:
      return rt::KEY_DELETE;
    default:
      break;
  }
  // F5 gives KEY_F1 + 4, so the run-time codes for F1 to F12 must stay consecutive.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return rt::KEY_F1 + (qtKey - Qt::Key_F1);
  // A character typed without a command modifier (AltGr arrives as Ctrl+Alt on some desktops and
  // still types).
  const bool command = (ctrl && !(mods & Qt::AltModifier)) || (mods & Qt::MetaModifier) ||
                       ((mods & Qt::AltModifier) && !ctrl);
  if (command || text.isEmpty()) return 0;
  // UCS-4 joins a surrogate pair into one code point.
  const char32_t cp = text.toUcs4().value(0, 0);
  if (cp < 0x20 || cp == 0x7f) return 0;
  if (ch) *ch = QString::fromUcs4(&cp, 1).toStdString();
  return rt::kCharKeyBase + static_cast<int>(cp);
}

}  // namespace qv::ui
