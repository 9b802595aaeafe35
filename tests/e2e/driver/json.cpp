#include "tests/e2e/driver/json.h"

#include <cstdio>

#include "win32/utf.h"

namespace hr2drive {

void Json::separate() {
  if (need_comma_) out_ += ',';
  need_comma_ = true;
}

Json& Json::begin_object() {
  separate();
  out_ += '{';
  need_comma_ = false;
  return *this;
}

Json& Json::end_object() {
  // No separate() here, as it would put a comma before the bracket. The closed object is itself an
  // item of whatever encloses it, so the flag is set without a stack of levels.
  out_ += '}';
  need_comma_ = true;
  return *this;
}

Json& Json::begin_array() {
  separate();
  out_ += '[';
  need_comma_ = false;
  return *this;
}

Json& Json::end_array() {
  out_ += ']';
  need_comma_ = true;
  return *this;
}

Json& Json::key(std::string_view name) {
  // The name is written as a string value, which brings the comma and the escaping. Clearing the
  // flag afterwards keeps a comma from following the colon: a second member b with 2 adds ,"b":2.
  value(name);
  out_ += ':';
  need_comma_ = false;
  return *this;
}

Json& Json::value(std::string_view s) {
  separate();
  out_ += '"';
  // Bytes are taken as unsigned so that those of a UTF-8 sequence, 0x80 and up, are copied as they
  // are and not mistaken for control characters.
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\r':
        out_ += "\\r";
        break;
      case '\t':
        out_ += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out_ += buf;
        } else {
          out_ += static_cast<char>(c);
        }
    }
  }
  out_ += '"';
  return *this;
}

// Every unit outside printable ASCII as \uXXXX, JSON's own escape, which
// carries an unpaired surrogate of a window's text to the harness unchanged.
Json& Json::value(std::wstring_view text) {
  separate();
  out_ += '"';
  for (wchar_t unit : text) {
    if (unit == L'"' || unit == L'\\') {
      out_ += '\\';
      out_ += static_cast<char>(unit);
    } else if (unit >= 0x20 && unit < 0x7F) {
      out_ += static_cast<char>(unit);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(unit));
      out_ += buf;
    }
  }
  out_ += '"';
  return *this;
}

Json& Json::value(long long n) {
  separate();
  out_ += std::to_string(n);
  return *this;
}

Json& Json::value(double d) {
  separate();
  char buf[32];
  // Keeps six significant digits: 0.9876543 is written as 0.987654 and 1.0 as 1. The number must
  // be finite, since JSON has no form for infinity or NaN.
  std::snprintf(buf, sizeof buf, "%.6g", d);
  out_ += buf;
  return *this;
}

Json& Json::value(bool b) {
  separate();
  out_ += b ? "true" : "false";
  return *this;
}

Json& Json::null() {
  separate();
  out_ += "null";
  return *this;
}

Json& Json::rect(long left, long top, long right, long bottom) {
  begin_array();
  value(static_cast<long long>(left));
  value(static_cast<long long>(top));
  value(static_cast<long long>(right));
  value(static_cast<long long>(bottom));
  return end_array();
}

}  // namespace hr2drive
