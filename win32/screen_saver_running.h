// The screen-saver-running flag, through which the program holds back
// Ctrl+Alt+Del: with it on, Windows 95 thinks a screen saver is running and
// ignores the keys; NT-based systems only keep the flag. The program switches
// it from its windows and its fault handlers, and the watchdog switches it off
// after a program that ended without a word.
#pragma once

#include <windows.h>

namespace holdrim::win {

// Switches the flag; false when the system refused. Safe in a fault handler:
// one system call, no memory asked for.
inline bool set_screen_saver_running(bool on) {
  UINT previous = 0;  // receives the earlier state; never read
  return SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, on ? static_cast<UINT>(-1) : 0,
                               &previous, 0) != FALSE;
}

}  // namespace holdrim::win
