// What the program holds on the system (the keyboard hook, the Ctrl+Alt+Del
// suppression) and whether the lock screen is shown, kept in plain atomics so
// that every way out, a broken process's included, can let go of it.
#pragma once

#include "services/accessibility_hotkeys.h"

namespace holdrim::win {

// Told by the services as they switch; read by release_held and the fault
// handlers.
void note_suppression(bool on);
void note_lock_shown(bool shown);
// Switches off the accessibility hotkeys that are on (services/
// accessibility_hotkeys.h) and notes them, beside those noted before.
void hotkeys_off();
// Those noted and not switched back yet.
Hotkeys hotkeys_noted();
// Switches back on every accessibility hotkey noted, and forgets them. From
// any thread, any number of times.
void hotkeys_back();

// Removes the keyboard hook, switches the suppression off and the
// accessibility hotkeys back on where the program switched them. Cheap, allocation-free, from any
// thread, any number of times: every end of the program calls it.
void release_held();

// An unhandled exception or std::terminate: release_held, then the system's
// own lock if the lock screen was shown, and the process ends. No message
// boxes, nothing that allocates.
void install_fault_handlers();

}  // namespace holdrim::win
