#include "windows/timer_filter.h"

#include <cwchar>

#include "win32/wine.h"

namespace holdrim::win {

namespace {

int g_choosers_open = 0;  // on the main thread, the only one with windows

// Every window class of the program's own is named "Holdrim2." and more.
bool of_the_program(HWND hwnd) {
  constexpr wchar_t kPrefix[] = L"Holdrim2.";
  wchar_t name[64] = {};
  const HWND root = GetAncestor(hwnd, GA_ROOT);
  return GetClassNameW(root ? root : hwnd, name, 64) > 0 &&
         std::wcsncmp(name, kPrefix, sizeof kPrefix / sizeof kPrefix[0] - 1) == 0;
}

}  // namespace

TimerFilter::TimerFilter() {
  // Wine calls a posted timer message's procedure whoever posted it.
  if (running_under_wine())
    hook_.reset(SetWindowsHookExW(WH_MSGFILTER, on_filter, nullptr, GetCurrentThreadId()));
}

bool TimerFilter::forged(const MSG& msg) {
  if (msg.message != WM_TIMER || msg.lParam == 0 || !running_under_wine()) return false;
  return !(g_choosers_open > 0 && msg.hwnd && !of_the_program(msg.hwnd));
}

TimerFilter::ChooserOpen::ChooserOpen() { ++g_choosers_open; }
TimerFilter::ChooserOpen::~ChooserOpen() { --g_choosers_open; }

// Non-zero: the modal loop takes the message as handled and dispatches
// nothing.
LRESULT CALLBACK TimerFilter::on_filter(int code, WPARAM wp, LPARAM lp) {
  if (code >= 0 && forged(*reinterpret_cast<const MSG*>(lp))) return 1;
  return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace holdrim::win
