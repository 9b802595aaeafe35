// The plain covers of the further monitors: FRMlock fills the primary one,
// and every other monitor gets a borderless window of the lock screen's
// colour, made, moved and destroyed as the monitors come and go.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "logic/geometry.h"

namespace holdrim::win {

class LockCovers {
 public:
  // Each cover is owned by `owner` (the program's hidden owner window) and
  // created with `create_param`, the object the cover class's window
  // procedure attaches it to.
  LockCovers(HINSTANCE instance, HWND owner, void* create_param);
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
  // Detaches and destroys every cover.
  void destroy();

  const std::vector<HWND>& windows() const { return covers_; }
  // Where the cover `hwnd` belongs; nothing for any other window.
  std::optional<PixelRect> place_of(HWND hwnd) const;

 private:
  HWND create_cover(const PixelRect& r);

  HINSTANCE instance_;
  HWND owner_;
  void* create_param_;
  std::vector<HWND> covers_;
  std::vector<PixelRect> places_;  // one for each cover
};

}  // namespace holdrim::win
