// Which file a handle or a path names, whatever its name: the volume's serial
// number and the file's index on it, which stay the file's through renames
// and differ for any other file (a copy, a stand-in put in its place).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "win32/handle.h"

namespace holdrim::win {

struct FileIdentity {
  DWORD index_high = 0;
  DWORD index_low = 0;
  std::wstring path;  // as the system names it now, with the volume's device
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The file's index, which tells files of one volume apart, and its name as
// the system resolves it now, which says which volume (an NT device name:
// the serial number would do on Windows, but Wine fills it with whatever its
// stack held). A hard link to the same file elsewhere fails the comparison,
// which then only refuses.
inline std::optional<FileIdentity> identity_of(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  FileIdentity identity{info.nFileIndexHigh, info.nFileIndexLow, std::wstring(32768, L'\0')};
  const DWORD size = GetFinalPathNameByHandleW(file, identity.path.data(),
                                               static_cast<DWORD>(identity.path.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_NT);
  if (size == 0 || size >= identity.path.size()) return std::nullopt;
  identity.path.resize(size);
  return identity;
}

// Opened for reading, sharing everything, which no other open that lets a
// copy of the program start refuses. (Opened for its attributes alone, Wine
// gives the volume's serial number as 0.)
inline std::optional<FileIdentity> identity_of(const wchar_t* path) {
  const FileHandle file(CreateFileW(path, GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
  if (!file) return std::nullopt;
  return identity_of(file.get());
}

}  // namespace holdrim::win
