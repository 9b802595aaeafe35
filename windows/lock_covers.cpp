#include "windows/lock_covers.h"

#include "win32/monitors.h"
#include "win32/window_proc.h"
#include "windows/lock_style.h"
#include "windows/window_ids.h"

namespace holdrim::win {

LockCovers::LockCovers(HINSTANCE instance, HWND owner, void* create_param)
    : instance_(instance), owner_(owner), create_param_(create_param) {}

LockCovers::~LockCovers() { destroy(); }

void LockCovers::destroy() {
  // Detach first: destroying sends messages that must not reach a dying
  // object.
  for (HWND cover : covers_) {
    detach_window(cover);
    DestroyWindow(cover);
  }
  covers_.clear();
  places_.clear();
}

HWND LockCovers::create_cover(const PixelRect& r) {
  return CreateWindowExW(kLockExStyle, kCoverClass, L"", WS_POPUP, r.left, r.top, r.right - r.left,
                         r.bottom - r.top, owner_, nullptr, instance_, create_param_);
}

void LockCovers::plan(bool shown) {
  const std::vector<PixelRect> wanted = holdrim::plan_covers(all_monitors(), primary_monitor());
  while (covers_.size() > wanted.size()) {
    HWND spare = covers_.back();
    covers_.pop_back();
    detach_window(spare);
    DestroyWindow(spare);
  }
  places_ = wanted;
  for (size_t i = 0; i < wanted.size(); ++i) {
    const PixelRect& r = wanted[i];
    if (i < covers_.size()) {
      SetWindowPos(covers_[i], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      continue;
    }
    HWND cover = create_cover(r);
    if (!cover) continue;
    covers_.push_back(cover);
    if (shown) {
      SetWindowPos(cover, HWND_TOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
  }
}

void LockCovers::show() {
  for (HWND cover : covers_) {
    SetWindowPos(cover, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

void LockCovers::repaint() {
  for (HWND cover : covers_) InvalidateRect(cover, nullptr, TRUE);
}

std::optional<PixelRect> LockCovers::place_of(HWND hwnd) const {
  for (size_t i = 0; i < covers_.size() && i < places_.size(); ++i)
    if (covers_[i] == hwnd) return places_[i];
  return std::nullopt;
}

}  // namespace holdrim::win
