// New bitmaps made from a part or the whole of another: stretched to a box,
// or cropped.
#pragma once

#include <windows.h>

#include "win32/handle.h"

namespace holdrim::win {

// A new device-dependent bitmap of the given size holding `source`
// stretched to it with halftoning; none when `source` is none.
Bitmap stretch_bitmap(HBITMAP source, int width, int height);
// A new bitmap holding the part of `source` that starts at (left, top).
Bitmap crop_bitmap(HBITMAP source, int left, int top, int width, int height);

}  // namespace holdrim::win
