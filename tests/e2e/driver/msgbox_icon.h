// Tells which standard icon a message box shows by its pixels. Icon handles
// cannot be compared across processes under Wine, so the box's icon static is
// read back from the screen and compared with the system icons drawn here.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace hr2drive {

struct IconMatch {
  std::string name;  // "stop", "question", "information", "warning" or "none"
  // Share of the candidate's opaque pixels found on screen, per candidate.
  std::vector<std::pair<std::string, double>> scores;
};

// icon_static: the box's SS_ICON static, or nullptr when it has none.
IconMatch identify_icon(HWND icon_static);

}  // namespace hr2drive
