// UniqueHandle<Traits>: the one owner of a handle of the system's, which
// closes it, the way its kind is closed, when the owner goes. Movable, not
// copyable.
//
// A traits class says what the handle is, which value holds none and how one
// is closed:
//
//   struct IconTraits {
//     using Type = HICON;
//     static Type none() { return nullptr; }
//     static void close(Type icon) { DestroyIcon(icon); }
//   };
//   using Icon = UniqueHandle<IconTraits>;
//
// A call that hands a new handle back through a pointer writes it straight
// into its owner:
//
//   KernelHandle token;
//   if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return;
#pragma once

#include <windows.h>

#include <utility>

namespace holdrim::win {

template <class Traits>
class UniqueHandle {
 public:
  using Type = typename Traits::Type;

  UniqueHandle() = default;
  explicit UniqueHandle(Type handle) : handle_(handle) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  Type get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::none(); }

  // Hands the handle over, unclosed: the caller or the system owns it now.
  [[nodiscard]] Type release() { return std::exchange(handle_, Traits::none()); }
  // Closes the handle held, if any, and holds `handle` instead. The old one
  // is still held while it is closed: destroying a window sends it messages,
  // whose handlers may still compare against it. The last error is the one
  // from before the close, so that a caller can reset its handles on the way
  // out of a failure and still report why it failed.
  void reset(Type handle = Traits::none()) {
    if (handle_ != Traits::none()) {
      const DWORD error = GetLastError();
      Traits::close(handle_);
      SetLastError(error);
    }
    handle_ = handle;
  }
  // Closes the handle held, if any, and gives the address where a call that
  // makes a handle writes it.
  Type* put() {
    reset();
    return &handle_;
  }

 private:
  Type handle_ = Traits::none();
};

// Kernel objects that hold none as nullptr: threads, processes, tokens.
struct KernelHandleTraits {
  using Type = HANDLE;
  static Type none() { return nullptr; }
  static void close(Type handle) { CloseHandle(handle); }
};
using KernelHandle = UniqueHandle<KernelHandleTraits>;

// Kernel objects that hold none as INVALID_HANDLE_VALUE, as CreateFileW and
// CreateToolhelp32Snapshot answer a failure.
struct FileHandleTraits {
  using Type = HANDLE;
  static Type none() { return INVALID_HANDLE_VALUE; }
  static void close(Type handle) { CloseHandle(handle); }
};
using FileHandle = UniqueHandle<FileHandleTraits>;

// A view of a section (MapViewOfFile).
struct MappedViewTraits {
  using Type = void*;
  static Type none() { return nullptr; }
  static void close(Type view) { UnmapViewOfFile(view); }
};
using MappedView = UniqueHandle<MappedViewTraits>;

// A top-level window, destroyed with the windows it owns and its children;
// those are not owned again.
struct WindowTraits {
  using Type = HWND;
  static Type none() { return nullptr; }
  static void close(Type hwnd) { DestroyWindow(hwnd); }
};
using Window = UniqueHandle<WindowTraits>;

struct IconTraits {
  using Type = HICON;
  static Type none() { return nullptr; }
  static void close(Type icon) { DestroyIcon(icon); }
};
using Icon = UniqueHandle<IconTraits>;

// SetWindowsHookExW.
struct WindowsHookTraits {
  using Type = HHOOK;
  static Type none() { return nullptr; }
  static void close(Type hook) { UnhookWindowsHookEx(hook); }
};
using WindowsHook = UniqueHandle<WindowsHookTraits>;

// SetWinEventHook.
struct WinEventHookTraits {
  using Type = HWINEVENTHOOK;
  static Type none() { return nullptr; }
  static void close(Type hook) { UnhookWinEvent(hook); }
};
using WinEventHook = UniqueHandle<WinEventHookTraits>;

struct DesktopTraits {
  using Type = HDESK;
  static Type none() { return nullptr; }
  static void close(Type desktop) { CloseDesktop(desktop); }
};
using Desktop = UniqueHandle<DesktopTraits>;

// FindFirstFileW.
struct FileSearchTraits {
  using Type = HANDLE;
  static Type none() { return INVALID_HANDLE_VALUE; }
  static void close(Type search) { FindClose(search); }
};
using FileSearch = UniqueHandle<FileSearchTraits>;

// A DLL loaded by the caller (LoadLibraryExW).
struct ModuleTraits {
  using Type = HMODULE;
  static Type none() { return nullptr; }
  static void close(Type module) { FreeLibrary(module); }
};
using Module = UniqueHandle<ModuleTraits>;

// A GDI object: a brush, a font, a bitmap. One selected into a DC cannot be
// deleted: it must be selected out first (SelectedObject).
template <class T>
struct GdiObjectTraits {
  using Type = T;
  static Type none() { return nullptr; }
  static void close(Type object) { DeleteObject(object); }
};
using Brush = UniqueHandle<GdiObjectTraits<HBRUSH>>;
using Font = UniqueHandle<GdiObjectTraits<HFONT>>;
using Bitmap = UniqueHandle<GdiObjectTraits<HBITMAP>>;
// A region handed to SetWindowRgn belongs to the window once the call
// succeeds: release() it then.
using Region = UniqueHandle<GdiObjectTraits<HRGN>>;

// A DC the program made (CreateCompatibleDC), deleted with DeleteDC; a
// window's DC, which is given back instead, is WindowDc's (win32/dc.h).
struct CreatedDcTraits {
  using Type = HDC;
  static Type none() { return nullptr; }
  static void close(Type dc) { DeleteDC(dc); }
};
using CreatedDc = UniqueHandle<CreatedDcTraits>;

}  // namespace holdrim::win
