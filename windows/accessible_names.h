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
#include <string>

namespace holdrim::win {

// The role a screen reader says after the name.
enum class AccessibleRole {
  Own,     // the control's own (an edit box, a slider)
  Button,  // a window of the program's own class that acts on a click
};

struct AccessibleName {
  HWND control;
  std::wstring name;
  AccessibleRole role = AccessibleRole::Own;
};

// The names are given at the first request for what a screen reader reads
// (WM_GETOBJECT) that one of the named controls, or the window they are in,
// is sent: a screen reader asks a window for its accessible object before it
// reads the window or anything in it. Only then is oleacc.dll loaded from the
// system directory, and COM with it: with no screen reader (or other such
// client) neither ever is. The named controls are subclassed to hear their
// requests; the window passes its own on to give_accessible_names_now. Where
// the annotation cannot be made (no oleacc, or a system that does not
// implement it, as Wine does not) the controls stay as they are.
void give_accessible_names_when_asked(std::initializer_list<AccessibleName> names);

// The window's WM_GETOBJECT: the names waiting to be given are given now.
void give_accessible_names_now();

}  // namespace holdrim::win
