// The process's own copies of its command line, which hold a password given
// there.
#pragma once

namespace holdrim::win {

// Cuts every copy of the command line the process keeps at the end of the
// program's name, so that none tells anything of the arguments, their length
// included: the system's (GetCommandLineW, the process parameters' line and
// its length, GetCommandLineA) and the C runtime's (_wcmdln, _acmdln,
// __wargv, __argv and __argc), those of msvcrt.dll and of ucrtbase.dll where
// the system loaded it too. What other programs read from outside (a
// process list's command-line column) is the process parameters' line;
// under Wine the Linux process's argument list, which no Windows call
// reaches, keeps it.
void forget_command_line();

}  // namespace holdrim::win
