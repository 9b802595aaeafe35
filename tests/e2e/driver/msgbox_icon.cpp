#include "tests/e2e/driver/msgbox_icon.h"

#include <cstdint>
#include <cstdlib>

#include "win32/color.h"
#include "win32/dc.h"
#include "win32/dib.h"

namespace hr2drive {
namespace {

// A 32-bit top-down DIB section with its own memory DC.
class Canvas {
 public:
  Canvas(int width, int height)
      : width_(width),
        height_(height),
        bitmap_(holdrim::win::top_down_dib(width, height, &bits_)),
        selected_(dc_.get(), bitmap_.get()) {}

  HDC dc() const { return dc_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }
  DWORD pixel(int x, int y) const {
    // GDI may still hold drawing calls in a batch, so they are flushed before its memory is read
    // directly. The mask drops the unused top byte, which may differ between equal colours.
    GdiFlush();
    return bits_[y * width_ + x] & 0x00FFFFFF;
  }
  void fill(COLORREF color) { holdrim::win::fill(dc_.get(), RECT{0, 0, width_, height_}, color); }

 private:
  int width_, height_;
  // Must stay declared before bitmap_: members are initialised in this order, and a later nullptr
  // would overwrite the address that top_down_dib stores here. The memory belongs to the bitmap.
  std::uint32_t* bits_ = nullptr;
  // In this order: the bitmap is selected out before it is deleted, and the
  // DC goes last.
  holdrim::win::MemoryDc dc_{nullptr};
  holdrim::win::Bitmap bitmap_;
  holdrim::win::SelectedObject selected_;
};

// Compares the three colour bytes one by one: 200 against 224 passes, 200 against 225 does not.
bool close_enough(DWORD a, DWORD b) {
  for (int shift = 0; shift < 24; shift += 8) {
    int ca = static_cast<int>((a >> shift) & 0xFF);
    int cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > 24) return false;
  }
  return true;
}

// Share of the icon's opaque pixels that match the screen at offset (ox, oy).
double score_at(const Canvas& on_black, const Canvas& on_white, const Canvas& screen, int ox,
                int oy) {
  int opaque = 0, matching = 0;
  for (int y = 0; y < on_black.height(); ++y) {
    for (int x = 0; x < on_black.width(); ++x) {
      DWORD b = on_black.pixel(x, y);
      // An opaque pixel hides the background and is equal on both canvases; a transparent one is
      // black on one and white on the other.
      if (b != on_white.pixel(x, y)) continue;  // transparent or blended
      ++opaque;
      int sx = x + ox, sy = y + oy;
      // A pixel outside the copied area has already been counted as opaque, so it lowers the
      // score.
      if (sx < 0 || sy < 0 || sx >= screen.width() || sy >= screen.height()) continue;
      if (close_enough(b, screen.pixel(sx, sy))) ++matching;
    }
  }
  return opaque == 0 ? 0.0 : static_cast<double>(matching) / opaque;
}

}  // namespace

IconMatch identify_icon(HWND icon_static) {
  IconMatch result{"none", {}};
  if (icon_static == nullptr || !IsWindowVisible(icon_static)) return result;

  RECT r;
  GetWindowRect(icon_static, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return result;
  Canvas screen(w, h);
  // The source is the screen itself, so a window lying over the box would be compared in place of
  // the icon.
  BitBlt(screen.dc(), 0, 0, w, h, holdrim::win::WindowDc(nullptr).get(), r.left, r.top, SRCCOPY);

  struct Candidate {
    const char* name;
    LPCWSTR id;
  };
  const Candidate candidates[] = {{"stop", IDI_HAND},
                                  {"question", IDI_QUESTION},
                                  {"information", IDI_ASTERISK},
                                  {"warning", IDI_EXCLAMATION}};
  double best = 0;
  for (const Candidate& c : candidates) {
    // These are shared system icons, which must not be destroyed after use.
    HICON icon = LoadIconW(nullptr, c.id);
    int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
    Canvas on_black(cx, cy), on_white(cx, cy);
    on_black.fill(RGB(0, 0, 0));
    on_white.fill(RGB(255, 255, 255));
    DrawIconEx(on_black.dc(), 0, 0, icon, cx, cy, 0, nullptr, DI_NORMAL);
    DrawIconEx(on_white.dc(), 0, 0, icon, cx, cy, 0, nullptr, DI_NORMAL);
    // The static draws the icon at its top left, or centred when it is larger.
    double score = score_at(on_black, on_white, screen, 0, 0);
    // For a control 20 wide and an icon 32 wide the offset is -6, and the columns cut off on both
    // sides count as misses. The better of the two placements is kept.
    double centred = score_at(on_black, on_white, screen, (w - cx) / 2, (h - cy) / 2);
    if (centred > score) score = centred;
    result.scores.emplace_back(c.name, score);
    if (score > best) {
      best = score;
      // The name changes only with a new best score: 0.92 followed by 0.97 gives the second icon,
      // and a tie keeps the earlier one.
      if (score >= 0.9) result.name = c.name;
    }
  }
  return result;
}

}  // namespace hr2drive
