// A small JSON writer: the driver answers every command with one JSON object
// on one line, which the Python harness reads with json.loads.
#pragma once

#include <string>
#include <string_view>

namespace hr2drive {

class Json {
 public:
  // Objects and arrays: open, add members or elements, close.
  Json& begin_object();
  Json& end_object();
  Json& begin_array();
  Json& end_array();
  // Member name inside an object; the value follows.
  Json& key(std::string_view name);

  Json& value(std::string_view utf8);
  Json& value(const char* utf8) { return value(std::string_view(utf8)); }
  Json& value(std::wstring_view text);
  Json& value(const wchar_t* text) { return value(std::wstring_view(text)); }
  Json& value(long long n);
  Json& value(int n) { return value(static_cast<long long>(n)); }
  Json& value(unsigned n) { return value(static_cast<long long>(n)); }
  Json& value(unsigned long n) { return value(static_cast<long long>(n)); }
  Json& value(double d);
  Json& value(bool b);
  Json& null();
  // A rectangle as [left, top, right, bottom].
  Json& rect(long left, long top, long right, long bottom);

  template <typename T>
  Json& member(std::string_view name, const T& v) {
    key(name);
    return value(v);
  }

  const std::string& str() const { return out_; }

 private:
  void separate();
  std::string out_;
  bool need_comma_ = false;
};

}  // namespace hr2drive
