// How the program's windows and controls can be told apart from outside:
// window class names and control ids. The end-to-end driver uses these too;
// the controls and their names are in logic/controls.h.
// No Windows header: plain values.
#pragma once

#include <optional>

#include "logic/controls.h"

namespace holdrim {

// Control ids are 100 + the control's place in holdrim::Control, clear of
// IDOK and IDCANCEL, which the dialog manager sends on Enter and Escape.
constexpr int kFirstControlId = 100;
constexpr int control_id(Control c) { return kFirstControlId + static_cast<int>(c); }

// The ids follow the order of the controls. Programs that look at the
// window from outside (automation tools, screen readers' scripts) find the
// controls by these ids, so they stay as they are.
static_assert(control_id(Control::IMGspider) == 100 && control_id(Control::CMDexit) == 113 &&
              control_id(Control::CMDapply) == 137);

// The control with this id, if any.
constexpr std::optional<Control> control_from_id(int id) {
  const int index = id - kFirstControlId;
  if (index < 0 || index >= kControlCount) return std::nullopt;
  return static_cast<Control>(index);
}

// Window classes.
// The hidden owner, which keeps the program's windows off the task bar.
constexpr wchar_t kOwnerClass[] = L"Holdrim2.Owner";
constexpr wchar_t kMainClass[] = L"Holdrim2.FRMmain";
constexpr wchar_t kLockClass[] = L"Holdrim2.FRMlock";
constexpr wchar_t kCoverClass[] = L"Holdrim2.Cover";  // plain cover of a further monitor
constexpr int kPicLockId = 50;                        // PIClock, the only child of FRMlock

constexpr wchar_t kMainCaption[] = L"Holdrim2 Windoze 95 System Lock.";

}  // namespace holdrim
