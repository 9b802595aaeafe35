// The plain covers of the further monitors: FRMlock fills the primary one,
// and every other monitor gets a borderless window of the lock screen's
// colour, made, moved and destroyed as the monitors come and go.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "logic/geometry.h"
#include "win32/window_proc.h"
#include "windows/lock_shape.h"

namespace holdrim::win {

class LockCovers {
 public:
  // Each cover is owned by `owner` (the program's hidden owner window) and
  // created with `create_param`, the object the cover class's window
  // procedure attaches it to.
  LockCovers(HINSTANCE instance, HWND owner, void* create_param);
  // The covers go one at a time from the back, so that the list holds only
  // live ones while each goes: destroying one can send messages to the
  // others, whose handlers look them up.
  ~LockCovers();
  LockCovers(const LockCovers&) = delete;
  LockCovers& operator=(const LockCovers&) = delete;

  // One cover for each further monitor: existing covers are moved, missing
  // ones made and spare ones destroyed. While `shown`, a new cover is shown
  // at once, always on top.
  void plan(bool shown);
  // Every cover shown always on top, without taking the keyboard.
  void show();
  void repaint();

  std::vector<HWND> windows() const;
  // Every further monitor has its cover, shown.
  bool all_shown() const;
  // The shape every cover keeps while shown.
  const LockShape& shape() const { return shape_; }
  // Where the cover `hwnd` belongs; nothing for any other window.
  std::optional<PixelRect> place_of(HWND hwnd) const;

 private:
  AttachedWindow create_cover(const PixelRect& r);

  HINSTANCE instance_;
  HWND owner_;
  void* create_param_;
  // One for each further monitor, in plan_covers' order.
  struct Cover {
    PixelRect place;
    AttachedWindow window;  // none while it could not be made; the next plan tries again
  };
  std::vector<Cover> covers_;
  LockShape shape_;
};

}  // namespace holdrim::win
