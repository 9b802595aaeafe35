// Small computations shared by the windows and the logic: twips and pixels,
// centring, keeping a window within reach, and which monitors need a cover
// while the workstation is locked.
#pragma once

#include <vector>

#include "logic/ui.h"

namespace holdrim {

constexpr double kTwipsPerInch = 1440.0;

// Twips to whole pixels at the given dots per inch, rounded to nearest.
int twips_to_pixels(double twips, int dpi);
double pixels_to_twips(int pixels, int dpi);

// Top-left corner that centres a box of size `inner` in a box of size
// `outer`: outer / 2 - inner / 2 on each axis, in floating point. An inner
// box larger than the outer one overhangs equally on both sides.
struct Offset {
  double left = 0;
  double top = 0;
};
Offset centre(Size outer, Size inner);

// The least move that brings `inner` wholly inside `outer`, each axis on
// its own; none when it is inside already. Along an axis where `inner` is the
// larger, its left (or top) edge goes to `outer`'s, which keeps the start of
// a caption in sight.
Offset bring_inside(Rect inner, Rect outer);

// Moves the window the least distance that puts its title bar inside the work
// area of its monitor, so that it can always be seen and dragged; leaves it
// where it is when the title bar is inside already.
void keep_title_bar_inside(MainWindow& window);

// A screen rectangle in pixels, right and bottom exclusive.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The lock screen fills the primary monitor; every other monitor gets a plain
// cover of its own. Returns the rectangles that need a cover, in the order
// given, each once: empty ones, duplicates and monitors lying wholly inside
// the primary one need none.
std::vector<PixelRect> plan_covers(const std::vector<PixelRect>& monitors, PixelRect primary);

}  // namespace holdrim
