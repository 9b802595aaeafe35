// Windows described as members of a JSON answer.
#pragma once

#include <windows.h>

#include <string>

#include "tests/e2e/driver/json.h"

namespace hr2drive {

// Handle, class, title, pid, rectangles, visibility, styles and owner.
void put_window(Json& j, HWND hwnd);
// "focus" and "active" of the thread that owns the window.
void put_focus(Json& j, HWND any_window_of_thread);
// A control of FRMmain as one object: its place in FRMmain's client area,
// state and styles; `focus` is the focused window of its thread.
void put_control(Json& j, HWND hwnd, HWND main, HWND focus);
// A message box: its window, text, buttons, icon and focus.
void describe_msgbox(Json& j, HWND box);
// EnumDisplayMonitors callback: each monitor as an object of the array open in
// the Json that `data` points to.
BOOL CALLBACK put_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data);
// The images of the icon group `group_id` in the program file at `path`.
void put_icon_group(Json& j, const std::wstring& path, int group_id);

}  // namespace hr2drive
