// The argument text of a Windows command line.
#pragma once

#include <string>
#include <string_view>

namespace holdrim {

// Everything after the program name, exactly as typed: the text of the whole
// command line (GetCommandLineW's, as UTF-8) with the program-name token and
// the spaces and tabs after it removed. The program-name token follows the
// Windows rule for argv[0]: from a leading double quote up to and including
// the next one, otherwise up to the first space or tab. The rest is returned
// untouched, trailing spaces and quotes included, because the whole tail is
// the password.
std::string command_tail(std::string_view full_command_line);

}  // namespace holdrim
