// The hotkeys of the system's accessibility features that open a window of
// the system's above every other: five presses of Shift (Sticky Keys), the
// right Shift held 8 s (Filter Keys), Num Lock held 5 s (Toggle Keys), and
// Left Alt with Left Shift and Num Lock (Mouse Keys) or Print Screen (High
// Contrast). Over the cover such a window would take the keyboard and the
// mouse. A feature that is on stays on: only its hotkey is switched, and for
// this session only (nothing is written to the user's profile).
#pragma once

namespace holdrim::win {

// A bit for each of the five.
using Hotkeys = unsigned;

// Switches off those of the five hotkeys that are on; answers which it
// switched off.
Hotkeys switch_accessibility_hotkeys_off();

// Switches those hotkeys back on. Allocation-free, from any thread.
void switch_accessibility_hotkeys_on(Hotkeys which);

}  // namespace holdrim::win
