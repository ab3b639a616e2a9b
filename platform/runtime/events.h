#pragma once

// Event numbers and key codes of the run-time. The procedures compare against these numbers,
// so they are fixed for good.

namespace qv::rt {

enum Event : int {
  EVENT_NONE = 0,
  EVENT_ACCEPTED = 1,
  EVENT_NEWSELECTION = 2,
  EVENT_SCROLLUP = 3,
  EVENT_SCROLLDOWN = 4,
  EVENT_PAGEUP = 5,
  EVENT_PAGEDOWN = 6,
  EVENT_SCROLLTOP = 7,
  EVENT_SCROLLBOTTOM = 8,
  EVENT_ALERTKEY = 15,
  EVENT_SCROLLDRAG = 20,
  EVENT_TABCHANGING = 21,
  EVENT_SELECTED = 257,
  EVENT_CLOSEWINDOW = 513,
  EVENT_CLOSEDOWN = 514,
  EVENT_OPENWINDOW = 515,
  EVENT_GAINFOCUS = 518,
  EVENT_TIMER = 523,
  EVENT_SIZED = 526,  // a list of an open window now shows another number of rows
  EVENT_COMPLETED = 549,
};

// Key codes. Keys that type a character report kCharKeyBase plus the character's code point,
// so that no character can be mistaken for Insert (45) or Delete (46).
enum Key : int {
  KEY_NONE = 0,
  KEY_MOUSELEFT = 1,
  KEY_MOUSERIGHT = 2,
  KEY_MOUSELEFT2 = 5,  // double click of the left button
  KEY_TAB = 9,
  KEY_ENTER = 13,
  KEY_ESC = 27,
  KEY_PGUP = 33,
  KEY_PGDN = 34,
  KEY_END = 35,
  KEY_HOME = 36,
  KEY_UP = 38,
  KEY_DOWN = 40,
  KEY_INSERT = 45,
  KEY_DELETE = 46,
  KEY_F1 = 112,
  KEY_CTRLENTER = 525,
  KEY_CTRLHOME = 548,
  KEY_CTRLEND = 547,
};
constexpr int kCharKeyBase = 0x10000;
constexpr bool isCharKey(int code) { return code >= kCharKeyBase; }

// Buttons of a message box, as bits; the pressed one is returned.
enum Button : int {
  BUTTON_OK = 1,
  BUTTON_YES = 2,
  BUTTON_NO = 4,
  BUTTON_ABORT = 8,
  BUTTON_RETRY = 16,
  BUTTON_IGNORE = 32,
  BUTTON_CANCEL = 64,
};

enum class Icon { None, Exclamation, Question, Hand, Asterisk };

}  // namespace qv::rt
