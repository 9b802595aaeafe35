// The program's own file, held from the process's first instruction to its
// end, and the test that another process runs that very file.
//
// Held open for reading with no FILE_SHARE_WRITE and no FILE_SHARE_DELETE,
// the file can be neither overwritten, moved nor deleted while any copy of
// the program runs (the system's own hold on a running file refuses only
// writes, not a move: another program could otherwise move it aside and put
// one of its own in its place, which the program would then start as its
// watchdog). A copy started from it still opens it, for reading.
#pragma once

#include <windows.h>

#include <string>

namespace holdrim::win {

// First thing in wWinMain, in every copy.
void hold_own_file();
// The held file's path, as this process was started from it; empty when it
// could not be held.
const std::wstring& own_file_path();
// `process` runs the held file itself (the same volume and file index, not
// only the same name). false when the file is not held.
bool runs_own_file(HANDLE process);

}  // namespace holdrim::win
