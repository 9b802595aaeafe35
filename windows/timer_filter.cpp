/*
 * Hooks the constructing thread's message retrieval and blanks forged timer messages before the
 * loop that fetched them can dispatch them.
 */
#include "windows/timer_filter.h"

namespace holdrim::win {

TimerFilter::TimerFilter()
    : hook_(SetWindowsHookExW(WH_GETMESSAGE, on_get_message, nullptr, GetCurrentThreadId())) {}

LRESULT CALLBACK TimerFilter::on_get_message(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) {
    auto& msg = *reinterpret_cast<MSG*>(lp);
    if (forged(msg)) msg.message = WM_NULL;
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace holdrim::win
