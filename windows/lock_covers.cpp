#include "windows/lock_covers.h"

#include <utility>

#include "win32/monitors.h"
#include "win32/window_proc.h"
#include "windows/lock_style.h"
#include "windows/window_ids.h"

namespace holdrim::win {

// No cover is made here; the first plan() does that.
LockCovers::LockCovers(HINSTANCE instance, HWND owner, void* create_param)
    : instance_(instance), owner_(owner), create_param_(create_param) {}

LockCovers::~LockCovers() {
  while (!covers_.empty()) covers_.pop_back();
}

AttachedWindow LockCovers::create_cover(const PixelRect& r) {
  AttachedWindow cover(CreateWindowExW(kLockExStyle, kCoverClass, kLockText, WS_POPUP, r.left,
                                       r.top, r.right - r.left, r.bottom - r.top, owner_, nullptr,
                                       instance_, create_param_));
  if (cover) shape_.take(cover.get(), owner_);  // the same for every cover
  return cover;
}

bool LockCovers::all_shown() const {
  for (const Cover& cover : covers_)
    if (!cover.window || !IsWindowVisible(cover.window.get())) return false;
  return true;
}

void LockCovers::plan(bool shown) {
  const std::vector<PixelRect> wanted = holdrim::plan_covers(all_monitors(), primary_monitor());
  while (covers_.size() > wanted.size()) covers_.pop_back();  // destroys the spare one
  covers_.resize(wanted.size());
  for (size_t i = 0; i < wanted.size(); ++i) {
    const PixelRect& r = wanted[i];
    covers_[i].place = r;
    if (covers_[i].window) {
      SetWindowPos(covers_[i].window.get(), nullptr, r.left, r.top, r.right - r.left,
                   r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
      continue;
    }
    AttachedWindow cover = create_cover(r);
    if (cover && shown) {
      SetWindowPos(cover.get(), HWND_TOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    covers_[i].window = std::move(cover);
  }
}

void LockCovers::show() {
  for (const Cover& cover : covers_) {
    if (!cover.window) continue;
    SetWindowPos(cover.window.get(), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

void LockCovers::repaint() {
  for (const Cover& cover : covers_)
    if (cover.window) InvalidateRect(cover.window.get(), nullptr, TRUE);
}

std::vector<HWND> LockCovers::windows() const {
  std::vector<HWND> windows;
  for (const Cover& cover : covers_)
    if (cover.window) windows.push_back(cover.window.get());
  return windows;
}

std::optional<PixelRect> LockCovers::place_of(HWND hwnd) const {
  for (const Cover& cover : covers_)
    if (cover.window && cover.window.get() == hwnd) return cover.place;
  return std::nullopt;
}

}  // namespace holdrim::win
