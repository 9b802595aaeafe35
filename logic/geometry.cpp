#include "logic/geometry.h"

#include <algorithm>
#include <cmath>

namespace holdrim {

int twips_to_pixels(double twips, int dpi) {
  // Halves round away from zero: at 96 dpi, 22.5 twips make 1.5, so 2 pixels.
  return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

double pixels_to_twips(int pixels, int dpi) { return pixels * kTwipsPerInch / dpi; }

Offset centre(Size outer, Size inner) {
  return {outer.width / 2 - inner.width / 2, outer.height / 2 - inner.height / 2};
}

namespace {
double least_shift(double low, double high, double outer_low, double outer_high) {
  // Tested first so that the low edge wins: 10 to 130 within 0 to 100 shifts by -10 and overhangs
  // at the high end.
  if (low < outer_low || high - low > outer_high - outer_low) return outer_low - low;
  if (high > outer_high) return outer_high - high;
  return 0;
}
}  // namespace

Offset bring_inside(Rect inner, Rect outer) {
  return {least_shift(inner.left, inner.right, outer.left, outer.right),
          least_shift(inner.top, inner.bottom, outer.top, outer.bottom)};
}

void keep_title_bar_inside(MainWindow& window) {
  const Rect bar = window.title_bar();
  const Offset by = bring_inside(bar, window.work_area());
  // least_shift returns an exact 0 for a bar already inside, so comparing doubles with == works.
  if (by.left == 0 && by.top == 0) return;
  window.move(bar.left + by.left, bar.top + by.top);
}

namespace {
bool empty(const PixelRect& r) { return r.right <= r.left || r.bottom <= r.top; }
bool inside(const PixelRect& r, const PixelRect& outer) {
  return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right &&
         r.bottom <= outer.bottom;
}
}  // namespace

std::vector<PixelRect> plan_covers(const std::vector<PixelRect>& monitors, PixelRect primary) {
  std::vector<PixelRect> covers;
  for (const auto& m : monitors) {
    if (empty(m) || inside(m, primary)) continue;
    if (std::find(covers.begin(), covers.end(), m) != covers.end()) continue;
    covers.push_back(m);
  }
  return covers;
}

}  // namespace holdrim
