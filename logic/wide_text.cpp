#include "logic/wide_text.h"

namespace holdrim {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool is_high_surrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// put(byte) for each byte of c's UTF-8 form.
template <typename Put>
void put_utf8(Put&& put, char32_t c) {
  if (c < 0x80) {
    put(static_cast<char>(c));
  } else if (c < 0x800) {
    put(static_cast<char>(0xC0 | (c >> 6)));
    put(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    put(static_cast<char>(0xE0 | (c >> 12)));
    put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    put(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    put(static_cast<char>(0xF0 | (c >> 18)));
    put(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    put(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// put(byte) for each byte of the units' UTF-8 (WTF-8) form.
template <typename Put>
void each_utf8_byte(std::u16string_view units, Put&& put) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (is_high_surrogate(c) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    put_utf8(put, c);  // an unpaired surrogate keeps its own value
  }
}

// put(unit) for each UTF-16 unit of c.
template <typename Put>
void put_utf16(Put&& put, char32_t c) {
  if (c < 0x10000) {
    put(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    put(static_cast<char16_t>(0xD800 | (c >> 10)));
    put(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
  }
}

// put(unit) for each UTF-16 unit the bytes stand for.
template <typename Put>
void each_utf16_unit(std::string_view bytes, Put&& put) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int length = 0;
    char32_t c = 0;
    char32_t least = 0;  // the smallest value of this length: anything below is overlong
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
      least = 0x10000;
    }
    bool whole = length > 0 && i + length <= bytes.size();
    for (int k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) whole = false;
      c = (c << 6) | (next & 0x3F);
    }
    if (!whole || c < least || c > 0x10FFFF) {
      put(kReplacement);
      ++i;  // one replacement for the lead byte; what follows is read afresh
      continue;
    }
    put_utf16(put, c);  // a surrogate value comes back as the unit it was
    i += length;
  }
}

}  // namespace

std::string utf8_from_utf16(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  each_utf8_byte(units, [&out](char b) { out += b; });
  return out;
}

SecretText utf8_secret(std::u16string_view units) {
  // Measured first: the text is written once, into a buffer of its size.
  std::size_t length = 0;
  each_utf8_byte(units, [&length](char) { ++length; });
  SecretText out(length);
  char* at = out.data();
  each_utf8_byte(units, [&at](char b) { *at++ = b; });
  return out;
}

std::u16string utf16_from_utf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  each_utf16_unit(bytes, [&out](char16_t u) { out += u; });
  return out;
}

std::size_t utf16_length(std::string_view bytes) {
  std::size_t length = 0;
  each_utf16_unit(bytes, [&length](char16_t) { ++length; });
  return length;
}

}  // namespace holdrim
