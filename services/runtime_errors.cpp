// The errors of GCC's C++ library (libstdc++) that the program's code can
// reach: a string or vector asked to grow past its largest size, an array
// new of an impossible length, an index out of range. The program catches no
// exception, so each of them ends in std::terminate, and with it in the fault
// handler (services/fail_closed.cpp), which lets go of what the program holds
// and hands the desktop to the system's lock. These go there at once instead
// of throwing first: the library's own versions bring its exception classes
// and, through them, both of its string implementations whole, about 60 KiB
// of the 64-bit program. Linked into holdrim2.exe only. Should the library
// call one of its other __throw_ functions one day, the link fails with two
// definitions of these: then that one belongs here too. MSVC's library
// (the Visual Studio presets, untried) needs nothing here: built with
// _HAS_EXCEPTIONS=0 it throws from its static runtime, and a throw that no
// frame of the program catches ends in the same fault handler, through the
// unhandled-exception filter.
#include <exception>
#include <string>

#if defined(__GLIBCXX__)

namespace std {

void __throw_bad_alloc() { std::terminate(); }
void __throw_bad_array_new_length() { std::terminate(); }
void __throw_length_error(const char*) { std::terminate(); }
void __throw_logic_error(const char*) { std::terminate(); }
void __throw_out_of_range_fmt(const char*, ...) { std::terminate(); }

}  // namespace std

#endif
