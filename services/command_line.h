// The process's own copies of its command line, which hold a password given
// there.
#pragma once

namespace holdrim::win {

// Overwrites the arguments after the program name in every copy of the
// command line the process keeps: the system's (GetCommandLineW and
// GetCommandLineA) and the C runtime's (_wcmdln, _acmdln, __wargv, __argv).
// What other programs read from outside (a process list's command-line
// column) is the system's copy; under Wine the Linux process's argument
// list, which no Windows call reaches, keeps it.
void forget_command_line();

}  // namespace holdrim::win
