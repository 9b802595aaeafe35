#include "win32/wine.h"

#include <windows.h>

#include "win32/system_dll.h"

namespace holdrim::win {

bool running_under_wine() {
  static const bool wine = [] {
    using WineVersionFn = const char*(CDECL*)();
    return loaded_function<WineVersionFn>(L"ntdll.dll", "wine_get_version") != nullptr;
  }();
  return wine;
}

}  // namespace holdrim::win
