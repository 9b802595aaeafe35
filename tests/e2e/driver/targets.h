// Finding the program's windows and naming them, as the commands' targets
// and answers do: "main" (FRMmain), "lock" (FRMlock), "msgbox" (the first
// visible message box), a control name such as "CMDlock" (a child of
// FRMmain), "PIClock", or a handle written as 0x1234.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace hr2drive {

// How long a message sent to the program may take before it counts as hung.
constexpr DWORD kSendTimeoutMs = 3000;

std::wstring class_of(HWND hwnd);
// The text of a window of another process, asked from its own thread so that
// edit controls answer with what they hold.
std::wstring text_of(HWND hwnd);
DWORD pid_of(HWND hwnd);
// Every descendant of `parent`, children of children included.
std::vector<HWND> descendants(HWND parent);
// The first top-level window of class `cls` (a visible one if asked).
HWND find_top(const wchar_t* cls, bool visible_only);
HWND find_msgbox();
HWND child_with_id(HWND parent, int id);
// The designer name of a control id of FRMmain; "" for any other id.
std::string control_name_of(int id);
// The window a target names; fails when there is none.
HWND resolve(const std::string& target);
// A handle as 0x1234.
std::string hex(HWND hwnd);
// A window as the answers name it: FRMmain, FRMlock, cover, msgbox, a
// control's name, PIClock, or its handle.
std::string name_for(HWND hwnd);
// The focus and the active window of the thread that owns `hwnd`.
GUITHREADINFO thread_info(HWND hwnd);

}  // namespace hr2drive
