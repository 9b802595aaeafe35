// UTF-16 text, as Windows holds it, to the program's UTF-8 and back, without
// losing anything.
//
// Windows text is a sequence of 16-bit units that need not be valid UTF-16: a
// password box takes an unpaired surrogate as readily as any character. The
// system's own conversion turns every unpaired surrogate into U+FFFD, which
// makes different texts equal ("pw" + U+D800 and "pw" + U+FFFD). Here an
// unpaired surrogate is written as the three bytes its value would take
// (WTF-8), so that two different texts stay different and every text comes
// back unit for unit.
#pragma once

#include <string>
#include <string_view>

#include "logic/secret_text.h"

namespace holdrim {

// Proper pairs become one four-byte sequence; an unpaired surrogate becomes
// the three-byte form of its value.
std::string utf8_from_utf16(std::u16string_view units);

// The same for a secret: no partial copy is left in memory on the way.
SecretText utf8_secret(std::u16string_view units);

// The reverse of utf8_from_utf16. Bytes that form no sequence (stray
// continuation bytes, overlong or cut-off sequences) become U+FFFD each, as
// the system's conversion makes them.
std::u16string utf16_from_utf8(std::string_view bytes);

// How many units utf16_from_utf8 makes of the bytes, without making them:
// for a secret, of which no copy may be left behind.
std::size_t utf16_length(std::string_view bytes);

}  // namespace holdrim
