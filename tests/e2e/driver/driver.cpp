// hr2drive.exe: looks at and drives holdrim2.exe from outside, for the
// end-to-end tests.
//
//   hr2drive.exe serve            one command per line on stdin, one JSON line
//                                 per command on stdout, until "quit" or EOF
//   hr2drive.exe COMMAND ARGS...  one command, its JSON on stdout; exit code 0
//                                 when it succeeded, 1 otherwise
//   hr2drive.exe listen FILE [refuse]
//                                 a top-level window that logs the session-end
//                                 messages it receives to FILE; with "refuse"
//                                 it answers WM_QUERYENDSESSION with FALSE
//   hr2drive.exe keylog FILE      a low-level keyboard hook that logs every key
//                                 event it sees to FILE ("down 0x09", "up 0x09")
//   hr2drive.exe intruder X Y W H activate|quiet|fight|ordinary
//                                 a white always-on-top window of another
//                                 program, shown taking the keyboard or not;
//                                 "fight" puts itself on top every 50 ms;
//                                 "ordinary" is a window not on top, shown
//                                 without the keyboard
//   hr2drive.exe hold_name NAME mutex|event|semaphore
//                                 holds an object of that name until ended
//
// Targets name a window: "main" (FRMmain), "lock" (FRMlock), "msgbox" (the
// first visible message box), a control name such as "CMDlock" (a child of
// FRMmain), "PIClock", or a handle written as 0x1234.
//
// The protocol: serve.h; the targets: targets.h; the commands and their
// arguments: kCommands in commands.cpp.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/driver/args.h"
#include "tests/e2e/driver/helper_programs.h"
#include "tests/e2e/driver/serve.h"
#include "win32/utf.h"

int wmain(int argc, wchar_t** argv) {
  // Physical pixels: the program is DPI aware, and an unaware client would
  // see its windows scaled.
  SetProcessDPIAware();
  _setmode(_fileno(stdout), _O_BINARY);  // "\n", not "\r\n", ends each answer
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(holdrim::win::narrow(argv[i]));
  if (args.empty() && hr2drive::is_stand_in()) return hr2drive::stand_in();
  if (args.empty() || args[0] == "serve") return hr2drive::serve();
  // The helper programs: a missing argument is an answer like any other.
  try {
    if (args[0] == "listen")
      return hr2drive::listen(holdrim::win::widen(hr2drive::arg(args, 1)),
                              args.size() > 2 && args[2] == "refuse");
    if (args[0] == "keylog") return hr2drive::keylog(holdrim::win::widen(hr2drive::arg(args, 1)));
    if (args[0] == "hold_name")
      return hr2drive::hold_name(holdrim::win::widen(hr2drive::arg(args, 1)),
                                 hr2drive::arg(args, 2));
    if (args[0] == "intruder") return hr2drive::intruder(args);
  } catch (const hr2drive::Failure& f) {
    std::fputs(("{\"ok\":false,\"error\":\"" + f.message + "\"}\n").c_str(), stdout);
    return 1;
  }
  return hr2drive::answer(args) ? 0 : 1;
}
