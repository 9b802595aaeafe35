#include "geometry.h"

#include <algorithm>
#include <cmath>

namespace holdrim {

int twips_to_pixels(double twips, int dpi) {
  return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

double pixels_to_twips(int pixels, int dpi) { return pixels * kTwipsPerInch / dpi; }

Offset centre(Size outer, Size inner) {
  return {outer.width / 2 - inner.width / 2, outer.height / 2 - inner.height / 2};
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
