#pragma once

#include <string>
#include <vector>

#include "platform/values/cell.h"

// Declarative descriptions of windows: what a procedure's window resource holds. Positions and
// sizes are in dialog units; a front-end turns them into pixels through its font metrics.

namespace qv::rt {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

enum class ControlKind {
  Prompt,   // static label
  Entry,    // one-line edit through a picture
  Text,     // multi-line edit
  Display,  // a variable shown through a picture, read only
  Button,
  Check,     // check box bound to a variable; checked when it holds `value`
  List,      // a list drawn from a format string, fed by the procedure page by page
  Sheet,     // a set of tabs
  Tab,       // one tab of a sheet (its `parent` is the sheet)
  Spin,      // an entry with up and down arrows
  Image,     // a picture, with optional click regions
  Progress,  // a thermometer
  Box,       // a frame drawn around a group of controls
  Line,
  Menu,      // a menu of the menu bar, or a submenu (its `parent` is the enclosing menu)
  MenuItem,  // an item of a menu; text "-" is a separator. Chosen, it reports accepted.
};

// Actions the run-time carries out itself when a menu item is chosen.
enum class StdAction {
  None,
  PrintSetup,
  Close,
  Tile,
  Cascade,
  ArrangeIcons,
  HelpIndex,
  HelpSearch,
  HelpOnHelp
};

// How a control follows a window that the user resizes: the edges of the window whose distance
// its own edges keep. Left and right together stretch it across, right alone moves it along;
// likewise top and bottom. Scale keeps the control's place in proportion instead: everything
// so marked grows by one factor, the largest that still fits, and stays centred (pages of a
// preview keep their shape).
enum Anchor : int {
  ANCHOR_LEFT = 1,
  ANCHOR_TOP = 2,
  ANCHOR_RIGHT = 4,
  ANCHOR_BOTTOM = 8,
  ANCHOR_ALL = 15,
  ANCHOR_SCALE = 16,
};

// Controls are numbered in description order; menus and menu items, and toolbar buttons, are
// controls too, so that a procedure addresses, enables and retitles them like any other.
struct ControlDesc {
  ControlKind kind = ControlKind::Prompt;
  std::string name;  // "?CUS:COMPANY"; may be empty for plain prompts
  Rect at;
  std::string text;     // caption; for a list its format string
  std::string picture;  // entries, displays, spins
  Cell use;             // bound variable, if any
  std::string msg;      // status-line text while the control has the focus
  std::string tip;
  std::string parent;      // name of the sheet (for a tab) or of the tab a control sits on
  std::string font;        // "" = the window's font
  bool isDefault = false;  // the default button (Enter)
  bool hidden = false;
  bool disabled = false;
  bool readOnly = false;
  bool skip = false;     // not visited by Tab
  bool vscroll = false;  // list: vertical scroll bar
  bool imm = false;      // list: the procedure pages it (scroll events instead of moving)
  char align = 'L';      // prompts and displays: 'L', 'R' or 'C' (centred)
  bool toolbar = false;  // a button of the frame's toolbar
  StdAction action = StdAction::None;  // menu items the run-time carries out itself
  std::string value;                   // check: the value that means checked
  int key = 0;  // a key (events.h) that chooses this item or presses this button
                // wherever the focus is in its window, as a menu shortcut does
  int low = 0, high = 100, step = 1;      // spin and progress ranges
  int anchor = ANCHOR_LEFT | ANCHOR_TOP;  // in a resizable window
};

struct WindowDesc {
  std::string name;  // "UPDATECUSTOMER$FORMWINDOW"
  std::string title;
  Rect at;
  std::string font = "Liberation Sans";
  int fontSize = 8;
  bool frame = false;      // the application frame (menu bar, toolbar, MDI area)
  bool mdi = true;         // a child window of the frame
  bool modal = false;      // a dialog over its thread's other windows
  bool centred = false;    // opens in the middle of the space it opens in, whatever `at` says
  bool resizable = false;  // the user may resize and maximise it; its controls follow `anchor`
  bool system = true;      // has a close box
  bool statusBar = false;
  std::vector<int> statusZones;  // widths in dialog units; -1 stretches. Zone 1 is the message
                                 // zone; the program sets the texts of the others (setStatusZone)
  int timer = 0;                 // hundredths of a second; 0 = none
  std::vector<ControlDesc> controls;
};

}  // namespace qv::rt

namespace qv::rt {

// Builders for window descriptions, so that a window reads as its list of controls.
inline ControlDesc control(ControlKind kind, std::string name, Rect at, std::string text = {}) {
  ControlDesc c;
  c.kind = kind;
  c.name = std::move(name);
  c.at = at;
  c.text = std::move(text);
  return c;
}
// An entry or display bound to a variable, shown through a picture.
inline ControlDesc field(ControlKind kind, std::string name, Cell use, std::string picture,
                         Rect at) {
  ControlDesc c = control(kind, std::move(name), at);
  c.use = use;
  c.picture = std::move(picture);
  return c;
}

}  // namespace qv::rt
