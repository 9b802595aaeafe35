// The version of the system the program runs on, as the system itself
// records it (ntdll's RtlGetVersion): what GetVersionEx says depends on the
// program's manifest, and Windows 8.1 and later tell a program that does
// not name them in its manifest that they are Windows 8.
#pragma once

namespace holdrim::win {

// true when the system is Windows `major`.`minor` or later; false too where
// the version cannot be read. Under Wine, the version Wine reports.
bool system_version_at_least(unsigned major, unsigned minor);

}  // namespace holdrim::win
