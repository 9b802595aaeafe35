/*
 * A static pointer leads the system's callback to the current hook object; start() moves it, even
 * when the event is already hooked.
 */
#include "windows/foreground_hook.h"

namespace holdrim::win {

ForegroundHook* ForegroundHook::watching_ = nullptr;

ForegroundHook::~ForegroundHook() {
  // A hook started later must go on being told.
  if (watching_ == this) watching_ = nullptr;
}

void ForegroundHook::start() {
  watching_ = this;
  if (hook_) return;
  hook_.reset(SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, on_event,
                              0, 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS));
}

void CALLBACK ForegroundHook::on_event(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
  if (watching_) watching_->on_change_(watching_->context_);
}

}  // namespace holdrim::win
