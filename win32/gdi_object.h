// GdiObject<T>: owns one GDI object (a brush, a font, a bitmap...) and
// deletes it when it goes. Movable, not copyable.
#pragma once

#include <windows.h>

#include <utility>

namespace holdrim::win {

template <class T>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(T handle) : handle_(handle) {}
  ~GdiObject() { reset(); }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  GdiObject(GdiObject&& other) noexcept : handle_(other.release()) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  T get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

  // Hands the object over: the caller deletes it.
  T release() { return std::exchange(handle_, nullptr); }
  // Deletes the object held, if any, and holds `handle` instead.
  void reset(T handle = nullptr) {
    if (handle_) DeleteObject(handle_);
    handle_ = handle;
  }

 private:
  T handle_ = nullptr;
};

using Brush = GdiObject<HBRUSH>;
using Font = GdiObject<HFONT>;
using Bitmap = GdiObject<HBITMAP>;

}  // namespace holdrim::win
