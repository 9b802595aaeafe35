// Names that screen readers announce for controls whose name the system
// cannot find on its own: an edit box, a slider or a window of the program's
// own class takes its name from a label just before it in the window order,
// and where there is none (a check box comes before TXTmessage, an option
// button before Slider1, and PICcolor is a window of its own class with no
// text) it has no name. The names are given through the system's dynamic
// annotation (IAccPropServices in oleacc.dll), which changes nothing that is
// drawn, moved or typed.
#pragma once

#include <windows.h>

#include <initializer_list>

namespace holdrim::win {

// The role a screen reader says after the name.
enum class AccessibleRole {
  Own,     // the control's own (an edit box, a slider)
  Button,  // a window of the program's own class that acts on a click
};

struct AccessibleName {
  HWND control;
  const wchar_t* name;
  AccessibleRole role = AccessibleRole::Own;
};

// Loads oleacc.dll from the system directory (and COM with it) at the first
// call, which comes when FRMmain's controls are built, not at start-up.
// Where the annotation cannot be made (no oleacc, or a system that does not
// implement it, as Wine does not) the controls stay as they are.
void give_accessible_names(std::initializer_list<AccessibleName> names);

}  // namespace holdrim::win
