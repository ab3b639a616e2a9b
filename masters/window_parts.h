#pragma once

// Building blocks of the master files' windows, so that each window reads as its list of
// controls in window order. Positions are in dialog units.

#include <string>
#include <utility>

#include "platform/runtime/window_desc.h"
#include "platform/values/cell.h"

namespace qv::masters {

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

// An entry with its prompt in front of it ("?X:PROMPT", then "?X").
inline void labelled(rt::WindowDesc& d, const std::string& name, std::string label, Cell use,
                     std::string picture, rt::Rect promptAt, rt::Rect entryAt,
                     std::string msg = {}) {
  d.controls.push_back(prompt(name + ":PROMPT", std::move(label), promptAt));
  d.controls.push_back(entry(name, use, std::move(picture), entryAt, std::move(msg)));
}

}  // namespace qv::masters
