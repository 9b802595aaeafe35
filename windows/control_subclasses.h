// The standard controls FRMmain changes by subclassing: each function here
// subclasses one control for the life of the control (the subclass goes at
// WM_NCDESTROY).
#pragma once

#include <windows.h>

namespace holdrim::win {

// WM_COMMAND notification codes that report_key_and_mouse_down sends its
// control's parent, with the control's id and handle as every notification.
// No standard control sends these codes (BN_* are 0 to 7, EN_* 0x100 to 0x800).
constexpr WORD kNotifyKeyDown = 0x7F01;
constexpr WORD kNotifyMouseDown = 0x7F02;

// A check box that tells its parent of a key pressed (WM_KEYDOWN) or the left
// button pressed on it (WM_LBUTTONDOWN or WM_LBUTTONDBLCLK), before it acts
// on the press itself.
void report_key_and_mouse_down(HWND control);

// An edit box that holds at most `limit` characters, whatever puts them
// there: EM_SETLIMITTEXT covers typing and pasting only, and WM_SETTEXT, which
// any program can send, would otherwise be let through whatever its length.
// A longer text is refused as an edit control refuses one it has no room for.
void limit_text(HWND edit, int limit);

// A password box that shows every character as `mask` and keeps its text
// to itself: it refuses another password character (0 would show the text
// in the clear), and copying or cutting to the clipboard, which any program
// can ask of it (Windows' own password boxes refuse that by themselves).
// Reading the text (WM_GETTEXT), which the program itself needs, is left as
// it is.
void keep_secret(HWND edit, wchar_t mask);

// A group box that fills its inside with the button face colour on erasing:
// it paints only its edge and caption, and FRMmain, which clips its children,
// leaves the inside to it.
void fill_frame_inside(HWND frame);

}  // namespace holdrim::win
