#pragma once

#include <string>
#include <vector>

#include "platform/runtime/window_desc.h"

namespace qv {

// The application frame: menu bar, toolbar and the area in which every started procedure opens
// its own window. Returns when the user has closed the frame and every window in it.
void MAIN();

// What each menu item and toolbar button of the frame starts; "" for the standard items.
struct FrameCommand {
  std::string control;    // "?VIEWLOCATIONS"
  std::string procedure;  // "VIEWLOCATIONS"
};
const std::vector<FrameCommand>& frameCommands();

// The frame's window description, built against the procedures that are part of the program: an
// item or button whose procedure does not exist is disabled.
rt::WindowDesc frameWindow();

}  // namespace qv
