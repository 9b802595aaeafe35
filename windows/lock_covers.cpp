/*
 * plan() fits the list of covers to the further monitors, reusing windows where it can, and show()
 * brings them up. Places are kept beside the covers and matched by index, so the window procedure
 * can ask where a window belongs. When a cover cannot be made the list stays shorter than the
 * places, and all_shown() reports it.
 */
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
  // A cover that could not be made has no window to test, so the counts are compared first. With
  // no further monitor both are empty and the answer is true.
  if (covers_.size() != places_.size()) return false;
  for (const AttachedWindow& cover : covers_)
    if (!IsWindowVisible(cover.get())) return false;
  return true;
}

void LockCovers::plan(bool shown) {
  const std::vector<PixelRect> wanted = holdrim::plan_covers(all_monitors(), primary_monitor());
  while (covers_.size() > wanted.size()) covers_.pop_back();  // destroys the spare one
  // Stored before any cover moves: a shown cover's WM_WINDOWPOSCHANGING handler looks its place up
  // here, and an old place would undo the move.
  places_ = wanted;
  for (size_t i = 0; i < wanted.size(); ++i) {
    const PixelRect& r = wanted[i];
    if (i < covers_.size()) {
      SetWindowPos(covers_[i].get(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      continue;
    }
    AttachedWindow cover = create_cover(r);
    if (!cover) continue;
    covers_.push_back(std::move(cover));
    // A new popup starts hidden; when not `shown` it waits for show().
    if (shown) {
      SetWindowPos(covers_.back().get(), HWND_TOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
  }
}

void LockCovers::show() {
  for (const AttachedWindow& cover : covers_) {
    SetWindowPos(cover.get(), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

void LockCovers::repaint() {
  // Erasing is asked for because the covers paint their colour in WM_ERASEBKGND.
  for (const AttachedWindow& cover : covers_) InvalidateRect(cover.get(), nullptr, TRUE);
}

std::vector<HWND> LockCovers::windows() const {
  // A copy of the handles, which callers may extend; the windows stay owned by the covers.
  std::vector<HWND> windows;
  for (const AttachedWindow& cover : covers_) windows.push_back(cover.get());
  return windows;
}

std::optional<PixelRect> LockCovers::place_of(HWND hwnd) const {
  for (size_t i = 0; i < covers_.size() && i < places_.size(); ++i)
    if (covers_[i].get() == hwnd) return places_[i];
  return std::nullopt;
}

}  // namespace holdrim::win
