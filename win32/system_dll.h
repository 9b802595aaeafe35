// Functions of a system DLL that only a rarely used feature needs, found when
// the feature is first used instead of when the program starts: the common
// dialogs on the first Colour or Bitmap click, COM on the first picture. What
// a DLL loads with it (printing and the shell for the common dialogs, under
// Wine a print system with its own libraries) then costs nothing to a run that
// never uses the feature.
#pragma once

#include <windows.h>

namespace holdrim::win {

// The DLL `name` (as "comdlg32.dll") from the system directory, and never by
// its bare name: a file of that name in the current folder or beside the
// program is not loaded instead. nullptr when it cannot be loaded. Each call
// loads it once more: a caller that keeps it only for a while holds it in a
// Module (win32/handle.h), which unloads it (bcrypt, for each hash).
HMODULE system_dll(const wchar_t* name);

// `function` of the system DLL `dll`, typed as the header declares it, for a
// caller to keep (a static) from its first use on. The DLL is never unloaded,
// so the function stays valid for the run:
//   static const auto choose =
//       system_function<decltype(&ChooseColorW)>(L"comdlg32.dll", "ChooseColorW");
// nullptr when the DLL or the function is missing; the caller then fails the
// way the feature fails anyway (a cancelled chooser, an unloadable picture).
// The declaration is only read for its type, so nothing links against the DLL.
template <typename Function>
Function system_function(const wchar_t* dll, const char* function) {
  HMODULE module = system_dll(dll);
  if (!module) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, function)));
}

// `function` of `module`, a DLL every process of the program has loaded
// already (ntdll.dll, user32.dll, comctl32.dll once the common controls are
// set up), typed as the caller gives it: for what older systems, or systems
// other than Windows, may lack. nullptr when the module is not loaded or has
// no such function. Nothing is loaded, and nothing unloaded.
template <typename Function>
Function loaded_function(const wchar_t* module, const char* function) {
  HMODULE loaded = GetModuleHandleW(module);
  if (!loaded) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(loaded, function)));
}

}  // namespace holdrim::win
