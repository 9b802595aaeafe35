#include "tests/e2e/driver/targets.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "tests/e2e/driver/args.h"
#include "tests/support/window_lists.h"
#include "windows/window_ids.h"

namespace hr2drive {

using holdrim::win::top_level_windows;

namespace {

// Hidden windows count too, so FRMmain is still found while it is out of sight.
HWND find_main() { return find_top(holdrim::kMainClass, false); }

// Gives -1 for a name that is no control, which resolve reports as an unknown target, apart from a
// known control whose window is not there.
int control_id_of(std::string_view name) {
  const std::optional<holdrim::Control> c = holdrim::control_named(name);
  return c ? holdrim::control_id(*c) : -1;
}

}  // namespace

std::wstring class_of(HWND hwnd) {
  wchar_t buf[256] = {};
  GetClassNameW(hwnd, buf, 256);
  return buf;
}

// The text of a window of another process, asked from its own thread so that
// edit controls answer with what they hold.
std::wstring text_of(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                           &length)) {
    wchar_t buf[1024] = {};  // hung: what the window manager knows
    GetWindowTextW(hwnd, buf, 1024);
    return buf;
  }
  // One more than the length, for the terminator that WM_GETTEXT writes. For "abc" it asks for 4
  // characters, 3 are reported as copied, and the resize below drops the terminator.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied);
  text.resize(copied);
  return text;
}

DWORD pid_of(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  return pid;
}

std::vector<HWND> descendants(HWND parent) { return holdrim::win::descendant_windows(parent); }

HWND find_top(const wchar_t* cls, bool visible_only) {
  for (HWND hwnd : top_level_windows())
    if (class_of(hwnd) == cls && (!visible_only || IsWindowVisible(hwnd))) return hwnd;
  return nullptr;
}

// #32770 is the system's class for dialogs, so another visible standard dialog matches as well as
// a message box.
HWND find_msgbox() { return find_top(L"#32770", true); }

HWND child_with_id(HWND parent, int id) {
  for (HWND hwnd : descendants(parent))
    if (GetDlgCtrlID(hwnd) == id) return hwnd;
  return nullptr;
}

std::string control_name_of(int id) {
  const std::optional<holdrim::Control> c = holdrim::control_from_id(id);
  return c ? std::string(holdrim::control_name(*c)) : std::string();
}

HWND resolve(const std::string& target) {
  HWND hwnd = nullptr;
  if (target.rfind("0x", 0) == 0) {
    // Base 16 accepts the 0x prefix, so what hex() printed in an earlier answer can be passed back
    // as a target. Text without digits gives a null handle, which IsWindow refuses.
    hwnd =
        reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(target.c_str(), nullptr, 16)));
    if (!IsWindow(hwnd)) fail("no window " + target);
    return hwnd;
  }
  if (target == "main") {
    hwnd = find_main();
  } else if (target == "lock") {
    hwnd = find_top(holdrim::kLockClass, false);
  } else if (target == "msgbox") {
    hwnd = find_msgbox();
  } else if (target == "PIClock") {
    HWND lock = find_top(holdrim::kLockClass, false);
    // With no lock screen hwnd stays null and ends in the "not found" failure below.
    if (lock) hwnd = child_with_id(lock, holdrim::kPicLockId);
  } else {
    int id = control_id_of(target);
    if (id < 0) fail("unknown target " + target);
    HWND main = find_main();
    if (main) hwnd = child_with_id(main, id);
  }
  if (!hwnd) fail("not found: " + target);
  return hwnd;
}

std::string hex(HWND hwnd) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)));
  return buf;
}

GUITHREADINFO thread_info(HWND hwnd) {
  GUITHREADINFO info{};
  // GetGUIThreadInfo fails unless the size is set. The rest starts zeroed, so a thread without a
  // focus window leaves a null handle, which name_for turns into "".
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info);
  return info;
}

std::string name_for(HWND hwnd) {
  if (!hwnd) return {};
  std::wstring cls = class_of(hwnd);
  if (cls == holdrim::kMainClass) return "FRMmain";
  if (cls == holdrim::kLockClass) return "FRMlock";
  if (cls == holdrim::kCoverClass) return "cover";
  if (cls == L"#32770") return "msgbox";
  HWND root = GetAncestor(hwnd, GA_ROOT);
  std::wstring root_cls = class_of(root);
  // Control ids mean something only within their own top-level window, so the root's class is
  // checked before an id is turned into a name. The climb stops at the first ancestor whose id has
  // one.
  if (root_cls == holdrim::kMainClass) {
    // A control, or a part of one (the edit inside a combo box, say).
    for (HWND h = hwnd; h && h != root; h = GetParent(h)) {
      std::string name = control_name_of(GetDlgCtrlID(h));
      if (!name.empty()) return name;
    }
  }
  if (root_cls == holdrim::kLockClass && GetDlgCtrlID(hwnd) == holdrim::kPicLockId)
    return "PIClock";
  return hex(hwnd);
}

}  // namespace hr2drive
