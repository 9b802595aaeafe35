// The hotkeys of the system's accessibility features that open a window of
// the system's above every other: five presses of Shift (Sticky Keys), the
// right Shift held 8 s (Filter Keys), Num Lock held 5 s (Toggle Keys), and
// Left Alt with Left Shift and Num Lock (Mouse Keys) or Print Screen (High
// Contrast). Over the cover such a window would take the keyboard and the
// mouse. A feature that is on stays on: only its hotkey is switched
// (logic/accessibility_hotkeys.h), and for this session only (nothing is
// written to the user's profile).
#pragma once

#include <windows.h>

#include "logic/accessibility_hotkeys.h"

namespace holdrim::win {

// The five features' flags, read and written through SystemParametersInfoW.
// A write sets back everything else as it was read (High Contrast's scheme
// name too, which the reading points at in the system's own memory).
// Allocation-free.
class SystemHotkeyFlags final : public HotkeyFlags {
 public:
  std::optional<std::uint32_t> read(unsigned feature) override;
  bool write(unsigned feature, std::uint32_t flags) override;

 private:
  STICKYKEYS sticky_{};
  FILTERKEYS filter_{};
  TOGGLEKEYS toggle_{};
  MOUSEKEYS mouse_{};
  HIGHCONTRASTW contrast_{};
};

// Switches those hotkeys back on. Allocation-free, from any thread.
void switch_accessibility_hotkeys_on(Hotkeys which);

}  // namespace holdrim::win
