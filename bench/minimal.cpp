// The benchmark's floor: the least a Win32 program of this kind does, built
// in the same run as holdrim2.exe and measured the same way.
//
// It asks one Yes/No question with a stop icon and No as the default button
// (the style of holdrim2's start-up notice), then shows a small window with
// one Lock button. Lock hides the button and the small window and shows a
// black popup over the whole screen; a mouse move over the popup brings the
// small window back above it with its button, as holdrim2 brings its
// password prompt with its Unlock button.
#include <windows.h>

namespace {

constexpr wchar_t kWindowClass[] = L"Minimal.Window";
constexpr wchar_t kCoverClass[] = L"Minimal.Cover";
constexpr int kLockId = 100;

HWND g_window = nullptr;
HWND g_cover = nullptr;
POINT g_last_cursor{-1, -1};

LRESULT CALLBACK cover_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_MOUSEMOVE) {
    POINT cursor{};
    GetCursorPos(&cursor);
    if (cursor.x != g_last_cursor.x || cursor.y != g_last_cursor.y) {
      g_last_cursor = cursor;
      ShowWindow(GetDlgItem(g_window, kLockId), SW_SHOW);  // holdrim2 shows its Unlock
      SetWindowPos(g_window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
      SetForegroundWindow(g_window);
    }
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wparam) == kLockId && !g_cover) {
        GetCursorPos(&g_last_cursor);
        g_cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kCoverClass, L"", WS_POPUP, 0,
                                  0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                  hwnd, nullptr, GetModuleHandleW(nullptr), nullptr);
        // The button goes too, as holdrim2's Lock button does. A themed
        // button left under the cover in a hidden window keeps Wine's
        // mouse-leave tracking polling every 10 ms.
        ShowWindow(GetDlgItem(hwnd, kLockId), SW_HIDE);
        ShowWindow(hwnd, SW_HIDE);
        ShowWindow(g_cover, SW_SHOW);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  if (MessageBoxW(nullptr, L"Minimal program: show the window?", L"Minimal",
                  MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2) != IDYES)
    return 0;
  WNDCLASSW wc{};
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  RegisterClassW(&wc);
  wc.lpfnWndProc = cover_proc;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kCoverClass;
  RegisterClassW(&wc);
  g_window = CreateWindowExW(0, kWindowClass, L"Minimal window", WS_POPUP | WS_CAPTION, 100, 100,
                             405, 146, nullptr, nullptr, instance, nullptr);
  CreateWindowExW(0, L"BUTTON", L"&Lock", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 150, 40, 90, 28,
                  g_window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLockId)), instance,
                  nullptr);
  ShowWindow(g_window, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
