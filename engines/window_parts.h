#pragma once

// Building blocks of the procedures' windows, so that each window reads as its list of controls
// in window order. Positions are in dialog units.

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/runtime/window_desc.h"
#include "platform/values/cell.h"

namespace qv::engines::parts {

inline rt::ControlDesc prompt(std::string name, std::string text, rt::Rect at) {
  return rt::control(rt::ControlKind::Prompt, std::move(name), at, std::move(text));
}

inline rt::ControlDesc entry(std::string name, Cell use, std::string picture, rt::Rect at,
                             std::string msg = {}) {
  rt::ControlDesc c =
      rt::field(rt::ControlKind::Entry, std::move(name), use, std::move(picture), at);
  c.msg = std::move(msg);
  return c;
}

inline rt::ControlDesc display(std::string name, Cell use, std::string picture, rt::Rect at) {
  return rt::field(rt::ControlKind::Display, std::move(name), use, std::move(picture), at);
}

inline rt::ControlDesc button(std::string name, std::string text, rt::Rect at,
                              bool isDefault = false) {
  rt::ControlDesc c = rt::control(rt::ControlKind::Button, std::move(name), at, std::move(text));
  c.isDefault = isDefault;
  return c;
}

// A list that the browse engine pages (scroll events instead of moving inside a full list).
inline rt::ControlDesc pagedList(std::string name, std::string format, rt::Rect at,
                                 std::string msg = {}) {
  rt::ControlDesc c = rt::control(rt::ControlKind::List, std::move(name), at, std::move(format));
  c.imm = true;
  c.vscroll = true;
  c.msg = std::move(msg);
  return c;
}

// The buttons of a browse, in tab order: Select, then Insert, Change and Delete one step apart,
// then Close. A button whose place has no width is left out.
struct BrowseButtons {
  rt::Rect select;
  rt::Rect insert;
  int dx = 0, dy = 0;  // from Insert to Change and from Change to Delete
  rt::Rect close;
  std::string selectText = "&Select";
  std::string insertText = "&Insert";
  std::string changeText = "&Change";
  std::string deleteText = "&Delete";
  std::string closeText = "Close";
};

inline void browseButtons(rt::WindowDesc& d, const BrowseButtons& b) {
  if (b.select.w) d.controls.push_back(button("?SELECT", b.selectText, b.select));
  rt::Rect at = b.insert;
  for (auto [name, text] :
       {std::pair{"?INSERT", &b.insertText}, std::pair{"?CHANGE", &b.changeText},
        std::pair{"?DELETE", &b.deleteText}}) {
    d.controls.push_back(button(name, *text, at));
    at.x += b.dx;
    at.y += b.dy;
  }
  if (b.close.w) d.controls.push_back(button("?CLOSE", b.closeText, b.close));
}

// An entry with its prompt in front of it ("?X:PROMPT", then "?X").
inline void labelled(rt::WindowDesc& d, const std::string& name, std::string label, Cell use,
                     std::string picture, rt::Rect promptAt, rt::Rect entryAt,
                     std::string msg = {}) {
  d.controls.push_back(prompt(name + ":PROMPT", std::move(label), promptAt));
  d.controls.push_back(entry(name, use, std::move(picture), entryAt, std::move(msg)));
}

// How the named controls follow their window when the user resizes it (rt::Anchor). A name the
// window does not have is a mistake in the program.
inline void anchor(rt::WindowDesc& d, std::initializer_list<std::string_view> names, int how) {
  for (std::string_view name : names) {
    bool found = false;
    for (rt::ControlDesc& c : d.controls) {
      if (c.name != name) continue;
      c.anchor = how;
      found = true;
    }
    if (!found) throw std::logic_error("no control " + std::string(name) + " in " + d.name);
  }
}

// A browse window the user can resize and maximise: its list (and the sheet around it) grows
// with the window and shows as many rows as fit. `byRight` keep their distance to the right
// edge and `byBottom` to the bottom; controls in both lists to the bottom right corner.
inline void resizableBrowse(rt::WindowDesc& d, std::initializer_list<std::string_view> growing,
                            std::initializer_list<std::string_view> byRight,
                            std::initializer_list<std::string_view> byBottom) {
  d.resizable = true;
  anchor(d, growing, rt::ANCHOR_ALL);
  for (std::string_view name : byRight) {
    anchor(d, {name}, rt::ANCHOR_RIGHT | rt::ANCHOR_TOP);
  }
  for (std::string_view name : byBottom) {
    bool right = false;
    for (std::string_view r : byRight) right = right || r == name;
    anchor(d, {name}, rt::ANCHOR_BOTTOM | (right ? rt::ANCHOR_RIGHT : rt::ANCHOR_LEFT));
  }
}

}  // namespace qv::engines::parts
