#include "services/own_file.h"

#include <optional>

#include "win32/file_identity.h"
#include "win32/handle.h"
#include "win32/process_image.h"

namespace holdrim::win {

namespace {

struct OwnFile {
  std::wstring path;
  FileHandle held;
  std::optional<FileIdentity> identity;
};

OwnFile& own_file() {
  static OwnFile file;
  return file;
}

}  // namespace

void hold_own_file() {
  OwnFile& file = own_file();
  if (file.held) return;
  std::wstring path = image_of(GetCurrentProcess());
  if (path.empty()) return;
  // Read access, which the sharing checks count (an open for attributes
  // alone would leave the file free to move).
  file.held.reset(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file.held) return;
  file.identity = identity_of(file.held.get());
  if (!file.identity) {
    file.held.reset();
    return;
  }
  file.path = std::move(path);
}

const std::wstring& own_file_path() { return own_file().path; }

bool runs_own_file(HANDLE process) {
  const OwnFile& file = own_file();
  if (!file.identity) return false;
  const std::wstring image = image_of(process);
  if (image.empty()) return false;
  return identity_of(image.c_str()) == file.identity;
}

}  // namespace holdrim::win
