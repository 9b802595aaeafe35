// FRMmain's outer sizes in twips, frame and caption included: the handlers
// fold the options panel with them and the window hides its lower band by
// the same threshold.
#pragma once

namespace holdrim {

inline constexpr double kWindowWidth = 6075;
inline constexpr double kCollapsedHeight = 2190;  // upper band only
inline constexpr double kExpandedHeight = 6375;   // options panel shown
inline constexpr double kCollapsedAtMost = 3000;  // a height up to this counts as collapsed

// The most a text box holds, in UTF-16 units: far above any real password or
// message, and small enough that another program cannot fill the program's
// memory through a box. A password longer than this could never be typed.
inline constexpr int kTextLimit = 4096;

}  // namespace holdrim
