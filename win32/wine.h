// Whether the program runs under Wine, where it is tested, rather than on
// Windows, where it is used. Every workaround for a behaviour of Wine's asks
// this, and says in one line which behaviour it answers; on Windows the plain
// Win32 path runs.
#pragma once

namespace holdrim::win {

// Read once, from ntdll's wine_get_version, which only Wine's ntdll exports.
bool running_under_wine();

}  // namespace holdrim::win
