#include "windows/foreign_window_hook.h"

#include "win32/wine.h"

namespace holdrim::win {

ForeignWindowHook* ForeignWindowHook::watching_ = nullptr;

ForeignWindowHook::~ForeignWindowHook() {
  if (watching_ == this) watching_ = nullptr;
}

void ForeignWindowHook::start() {
  watching_ = this;
  constexpr DWORD kFlags = WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS;
  if (!foreground_)
    foreground_.reset(SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                      on_event, 0, 0, kFlags));
  // Wine draws a window made after the cover above it (lock_window.cpp's
  // restack). Wine 8 tells only when a window is made, which for its
  // stacking comes to the same: its X window is made then, above those made
  // before it.
  if (!shown_ && running_under_wine())
    shown_.reset(
        SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW, nullptr, on_event, 0, 0, kFlags));
}

void CALLBACK ForeignWindowHook::on_event(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object,
                                          LONG child, DWORD, DWORD) {
  if (!watching_) return;
  if (event == EVENT_SYSTEM_FOREGROUND) {
    watching_->on_foreground_(watching_->context_);
    return;
  }
  if (event == EVENT_OBJECT_DESTROY) return;  // in the range, but nothing to do
  // A window itself, not its caret, cursor or a part of it; and a top-level
  // one: a child shows within its own window's place.
  if (object != OBJID_WINDOW || child != CHILDID_SELF || !hwnd) return;
  if (GetAncestor(hwnd, GA_PARENT) != GetDesktopWindow()) return;
  watching_->on_shown_(watching_->context_);
}

}  // namespace holdrim::win
