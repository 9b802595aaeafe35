#include "win32/system_version.h"

#include <windows.h>

#include "win32/system_dll.h"

namespace holdrim::win {

bool system_version_at_least(unsigned major, unsigned minor) {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  static const auto get_version =
      loaded_function<RtlGetVersionFn>(L"ntdll.dll", "RtlGetVersion");
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!get_version || get_version(&version) != 0) return false;
  return version.dwMajorVersion > major ||
         (version.dwMajorVersion == major && version.dwMinorVersion >= minor);
}

}  // namespace holdrim::win
