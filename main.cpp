// Holdrim2's entry: builds the windows and the services, hands them to the
// main window's logic, and runs the message loop. The program ends only
// through System::end_now.
#include <windows.h>
// After windows.h, which they build on.
#include <commctrl.h>
#include <objbase.h>

#include "logic/main_form.h"
#include "services/win_system.h"
#include "windows/chooser.h"
#include "windows/lock_window.h"
#include "windows/main_window.h"
#include "windows/win_timer.h"

namespace {

// Positions are twips converted at the screen's real DPI, so the program
// asks not to be scaled. The manifest says so too; this covers systems that
// read only the call. Looked up, because older systems lack it.
void declare_dpi_aware() {
  using SetProcessDPIAwareFn = BOOL(WINAPI*)();
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (!user32) return;
  auto fn = reinterpret_cast<SetProcessDPIAwareFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")));
  if (fn) fn();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  declare_dpi_aware();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  // Pictures load through WIC. Should COM not start here, the picture loading
  // tries again when it needs it, and a picture it cannot decode gets the
  // program's usual message.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
    OutputDebugStringW(L"Holdrim2: COM did not start; picture loading will try again\n");

  holdrim::win::WinSystem system;
  holdrim::win::MainWindowImpl window(instance);
  holdrim::win::WinTimer timer(window.hwnd());
  holdrim::win::CommonDialogChooser chooser;
  chooser.set_owner(window.hwnd());
  holdrim::win::LockWindowFactory lock_factory(instance, window.owner());
  holdrim::MainForm form(window, timer, chooser, system, lock_factory);

  window.set_events(&form);
  window.set_timer_handler([&timer](UINT_PTR id) { timer.on_timer(id); });
  timer.set_events(&form);

  form.on_load();  // may end the program
  window.show();   // the focus starts on CMDexit

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (window.pre_translate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
