// Which file a handle or a path names, whatever its name: the volume's serial
// number and the file's index on it, which stay the file's through renames
// and differ for any other file (a copy, a stand-in put in its place).
#pragma once

#include <windows.h>

#include <optional>

#include "win32/handle.h"
#include "win32/system_dll.h"
#include "win32/wine.h"

namespace holdrim::win {

struct FileIdentity {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// Wine: GetFileInformationByHandle's volume serial is whatever its stack held, and asking for it
// loses keys typed meanwhile. So under Wine the index alone (ntdll's FileInternalInformation, which
// asks for no volume) tells the files apart.
inline std::optional<FileIdentity> wine_identity_of(HANDLE file) {
  struct IoStatus {
    void* status;
    ULONG_PTR information;
  };
  using QueryFn = LONG(WINAPI*)(HANDLE, IoStatus*, void*, ULONG, int);
  constexpr int kFileInternalInformation = 6;
  const auto query = loaded_function<QueryFn>(L"ntdll.dll", "NtQueryInformationFile");
  IoStatus io{};
  LARGE_INTEGER index{};
  if (!query || query(file, &io, &index, sizeof index, kFileInternalInformation) != 0)
    return std::nullopt;
  return FileIdentity{0, static_cast<DWORD>(index.HighPart), index.LowPart};
}

inline std::optional<FileIdentity> identity_of(HANDLE file) {
  if (running_under_wine()) return wine_identity_of(file);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// Opened for reading, sharing everything: no other open that lets a copy of
// the program start refuses it.
inline std::optional<FileIdentity> identity_of(const wchar_t* path) {
  const FileHandle file(CreateFileW(path, GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
  if (!file) return std::nullopt;
  return identity_of(file.get());
}

}  // namespace holdrim::win
