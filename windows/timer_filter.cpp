#include "windows/timer_filter.h"

namespace holdrim::win {

namespace {
TimerFilter* g_filter = nullptr;  // one per program, on the main thread
}  // namespace

TimerFilter::TimerFilter() {
  g_filter = this;
  arm();
}

TimerFilter::~TimerFilter() { g_filter = nullptr; }

void TimerFilter::before_dispatch(const MSG& msg) {
  if (msg.message != WM_TIMER) {
    busy_since_tick_ = true;
    arm();
    return;
  }
  if (busy_since_tick_) {
    busy_since_tick_ = false;
    return;
  }
  stand_by();
}

void TimerFilter::arm() {
  if (!message_hook_)
    message_hook_.reset(
        SetWindowsHookExW(WH_GETMESSAGE, on_get_message, nullptr, GetCurrentThreadId()));
  // Without the message hook the sent-message hook stays: it is the one
  // that would try again.
  if (message_hook_) sent_hook_.reset();
}

void TimerFilter::stand_by() {
  if (!sent_hook_)
    sent_hook_.reset(
        SetWindowsHookExW(WH_CALLWNDPROC, on_sent_message, nullptr, GetCurrentThreadId()));
  // Without the sent-message hook nothing would put the message hook back.
  if (sent_hook_) message_hook_.reset();
}

LRESULT CALLBACK TimerFilter::on_get_message(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION) {
    auto& msg = *reinterpret_cast<MSG*>(lp);
    if (forged(msg)) msg.message = WM_NULL;
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

// A hook may take itself out from inside its own call.
LRESULT CALLBACK TimerFilter::on_sent_message(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && g_filter) {
    g_filter->busy_since_tick_ = true;
    g_filter->arm();
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace holdrim::win
