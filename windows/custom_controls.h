// Small window classes FRMmain needs beside the standard controls: a picture
// (bitmap or icon), a clickable colour swatch, and a one-pixel line.
#pragma once

#include <windows.h>

namespace holdrim::win {

constexpr wchar_t kImageClass[] = L"Holdrim2.Image";
constexpr wchar_t kSwatchClass[] = L"Holdrim2.Swatch";
constexpr wchar_t kLineClass[] = L"Holdrim2.Line";

void register_control_classes(HINSTANCE instance);

// Image: draws its bitmap stretched to the whole box, or else its icon
// stretched to the box. Neither is owned by the control; with neither it
// shows the window background.
void set_image_bitmap(HWND image, HBITMAP bitmap);
void set_image_icon(HWND image, HICON icon);

// Swatch: a box of one colour that takes the focus and reports a mouse click
// to its parent as WM_COMMAND BN_CLICKED with its id.
void set_swatch_color(HWND swatch, COLORREF color);

// Line: a box filled with one colour, transparent to the mouse.
void set_line_color(HWND line, COLORREF color);

}  // namespace holdrim::win
