#include "tests/e2e/driver/describe.h"

// After windows.h (describe.h), which it builds on.
#include <commctrl.h>

#include <algorithm>
#include <string_view>

#include "tests/e2e/driver/args.h"
#include "tests/e2e/driver/msgbox_icon.h"
#include "tests/e2e/driver/targets.h"
#include "win32/handle.h"

namespace hr2drive {

namespace {

Json& put_rect(Json& j, std::string_view name, const RECT& r) {
  j.key(name);
  return j.rect(r.left, r.top, r.right, r.bottom);
}

// Client area in screen coordinates.
RECT client_on_screen(HWND hwnd) {
  // GetClientRect gives a rectangle that starts at 0,0. Mapping it as two points moves both
  // corners to the screen: a 300 by 200 client area whose corner is at 50,80 becomes
  // 50,80,350,280.
  RECT r;
  GetClientRect(hwnd, &r);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Push buttons and group boxes share the class "Button" with check boxes, so the style has to
// decide. The type is a number in the low bits, not a set of flags, hence the mask and the
// comparisons for equality.
bool is_check_or_radio(HWND hwnd) {
  if (class_of(hwnd) != L"Button") return false;
  LONG type = GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
         type == BS_AUTO3STATE || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// Gives null when no visible icon control exists; identify_icon then answers "none" with no
// scores.
HWND icon_static_of(HWND box) {
  for (HWND child : descendants(box))
    if (class_of(child) == L"Static" &&
        (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child))
      return child;
  return nullptr;
}

// The entries of an icon group resource, as the .rc compiler writes them.
#pragma pack(push, 2)
struct GroupIconEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bits;
  DWORD bytes;
  // With 2-byte packing an entry takes 14 bytes, as in the resource. Default alignment would pad
  // it to 16, and the second entry onwards would be read from the wrong place.
  WORD id;
};
struct GroupIconHeader {
  WORD reserved, type, count;
};
#pragma pack(pop)

}  // namespace

void put_window(Json& j, HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  LONG exstyle = GetWindowLongW(hwnd, GWL_EXSTYLE);
  j.member("hwnd", hex(hwnd))
      .member("class", class_of(hwnd))
      .member("title", text_of(hwnd))
      .member("pid", pid_of(hwnd));
  put_rect(j, "rect", r);
  put_rect(j, "client", client_on_screen(hwnd));
  // The styles go through DWORD because WS_POPUP is the top bit: as a LONG it would come out
  // negative, this way 0x80000000 is written as 2147483648.
  j.member("visible", IsWindowVisible(hwnd) != FALSE)
      .member("enabled", IsWindowEnabled(hwnd) != FALSE)
      .member("style", static_cast<long long>(static_cast<DWORD>(style)))
      .member("exstyle", static_cast<long long>(static_cast<DWORD>(exstyle)))
      .member("topmost", (exstyle & WS_EX_TOPMOST) != 0);
  HWND owner = GetWindow(hwnd, GW_OWNER);
  j.key("owner");
  if (owner)
    j.value(hex(owner));
  else
    j.null();
}

// Focus and active window belong to a thread's input state, so they are asked for through a window
// of that thread; GetFocus would only answer for the driver's own thread.
void put_focus(Json& j, HWND any_window_of_thread) {
  GUITHREADINFO info = thread_info(any_window_of_thread);
  j.key("focus");
  if (info.hwndFocus)
    j.value(name_for(info.hwndFocus));
  else
    j.null();
  j.key("active");
  if (info.hwndActive)
    j.value(name_for(info.hwndActive));
  else
    j.null();
}

void put_control(Json& j, HWND hwnd, HWND main, HWND focus) {
  RECT r;
  GetWindowRect(hwnd, &r);
  RECT origin = client_on_screen(main);
  HWND parent = GetParent(hwnd);
  int id = GetDlgCtrlID(hwnd);
  LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  j.begin_object()
      .member("hwnd", hex(hwnd))
      .member("id", id)
      .member("name", control_name_of(id))
      .member("class", class_of(hwnd))
      .member("text", text_of(hwnd))
      .member("userdata", static_cast<long long>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
  put_rect(j, "rect", r);
  // [x, y, width, height] relative to FRMmain's client area.
  j.key("client").begin_array();
  j.value(static_cast<long long>(r.left - origin.left))
      .value(static_cast<long long>(r.top - origin.top))
      .value(static_cast<long long>(r.right - r.left))
      .value(static_cast<long long>(r.bottom - r.top))
      .end_array();
  j.member("parent", parent == main ? std::string("main") : name_for(parent))
      .member("visible", IsWindowVisible(hwnd) != FALSE)
      .member("shown", (style & WS_VISIBLE) != 0)
      .member("enabled", IsWindowEnabled(hwnd) != FALSE)
      .member("focused", hwnd == focus)
      .member("tabstop", (style & WS_TABSTOP) != 0)
      .member("style", static_cast<long long>(static_cast<DWORD>(style)))
      .member("exstyle",
              static_cast<long long>(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE))));
  j.key("checked");
  if (is_check_or_radio(hwnd)) {
    DWORD_PTR state = 0;
    SendMessageTimeoutW(hwnd, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &state);
    j.value(state == BST_CHECKED);
  } else {
    j.null();
  }
  // A slider's position.
  j.key("value");
  if (class_of(hwnd) == TRACKBAR_CLASSW) {
    DWORD_PTR position = 0;
    SendMessageTimeoutW(hwnd, TBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &position);
    j.value(static_cast<long long>(position));
  } else {
    j.null();
  }
  j.end_object();
}

void describe_msgbox(Json& j, HWND box) {
  DWORD_PTR ignored;
  // WM_NULL does nothing, but its reply shows that the box's thread is handling messages again. It
  // is sent once more after the pause, before the icon's pixels are read from the screen below.
  SendMessageTimeoutW(box, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored);
  Sleep(100);  // let the X server take the flushed painting
  SendMessageTimeoutW(box, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &ignored);
  put_window(j, box);
  HWND text = GetDlgItem(box, 0xFFFF);
  j.key("text");
  if (text)
    j.value(text_of(text));
  else
    j.null();
  j.key("buttons").begin_array();
  for (HWND child : descendants(box)) {
    if (class_of(child) != L"Button" || !IsWindowVisible(child)) continue;
    LONG style = GetWindowLongW(child, GWL_STYLE);
    // The default style can move between push buttons as the focus moves, so "default" tells the
    // state at this moment, not the one the box opened with.
    j.begin_object()
        .member("id", GetDlgCtrlID(child))
        .member("text", text_of(child))
        .member("default", (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        .end_object();
  }
  j.end_array();
  hr2drive::IconMatch icon = hr2drive::identify_icon(icon_static_of(box));
  j.member("icon", icon.name);
  j.key("icon_scores").begin_object();
  for (auto& [name, score] : icon.scores) j.member(name, score);
  j.end_object();
  put_focus(j, box);
}

BOOL CALLBACK put_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  Json& j = *reinterpret_cast<Json*>(data);
  MONITORINFO info{};
  // GetMonitorInfoW needs the size set beforehand to know which structure it is to fill.
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  j.begin_object();
  put_rect(j, "rect", info.rcMonitor);
  put_rect(j, "work", info.rcWork);
  j.member("primary", (info.dwFlags & MONITORINFOF_PRIMARY) != 0);
  j.end_object();
  // TRUE lets the enumeration go on to the next monitor.
  return TRUE;
}

// Works in two steps: the group resource is a directory of sizes and ids, and each id then leads
// to an RT_ICON resource with the image itself. Both checks that call fail come before "images" is
// opened.
void put_icon_group(Json& j, const std::wstring& path, int group_id) {
  // The file is mapped as data, so none of its code runs. The resource pointers used below point
  // into this mapping, so the module has to stay open until the last image is read.
  const holdrim::win::Module module(LoadLibraryExW(
      path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (!module) fail("cannot open the program file");
  HMODULE file = module.get();
  // Leaves size untouched when the resource is not found, which is why callers set it to 0 first.
  auto data = [&](LPCWSTR type, int id, DWORD& size) -> const BYTE* {
    HRSRC found = FindResourceW(file, MAKEINTRESOURCEW(id), type);
    if (!found) return nullptr;
    size = SizeofResource(file, found);
    HGLOBAL loaded = LoadResource(file, found);
    return loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
  };
  DWORD size = 0;
  const BYTE* group = data(RT_GROUP_ICON, group_id, size);
  if (!group || size < sizeof(GroupIconHeader)) fail("no icon group " + std::to_string(group_id));
  const auto* header = reinterpret_cast<const GroupIconHeader*>(group);
  const auto* entries = reinterpret_cast<const GroupIconEntry*>(group + sizeof *header);
  // The header's count is capped by the bytes present. A resource of 34 bytes has room for (34 -
  // 6) / 14 = 2 entries, even if its header claims 5.
  const size_t count =
      std::min<size_t>(header->count, (size - sizeof *header) / sizeof(GroupIconEntry));
  j.key("images").begin_array();
  for (size_t i = 0; i < count; ++i) {
    const GroupIconEntry& e = entries[i];
    DWORD image_size = 0;
    const BYTE* image = data(RT_ICON, e.id, image_size);
    static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length is tested first, so that a shorter image is not read past its end.
    const bool png = image && image_size >= 8 && std::equal(kPng, kPng + 8, image);
    // A byte cannot hold 256, so the format stores that size as 0. An entry whose image is missing
    // is still listed, with "found" false.
    j.begin_object()
        .member("width", e.width ? e.width : 256)
        .member("height", e.height ? e.height : 256)
        .member("colors", e.colors)
        .member("bits", e.bits)
        .member("found", image != nullptr)
        .member("png", png)
        .end_object();
  }
  j.end_array();
}

}  // namespace hr2drive
