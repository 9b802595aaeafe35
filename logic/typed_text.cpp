#include "logic/typed_text.h"

#include "logic/secret_text.h"
#include "logic/wide_text.h"

namespace holdrim {

namespace {

bool shows(char16_t unit) {
  if (unit <= 0x20 || (unit >= 0x7F && unit <= 0xA0)) return false;  // controls, spaces
  switch (unit) {
    case 0x1680:  // ogham space mark
    case 0x2028:  // line and paragraph separators
    case 0x2029:
    case 0x202F:  // narrow no-break space
    case 0x205F:  // medium mathematical space
    case 0x3000:  // ideographic space
    case 0xFEFF:  // zero-width no-break space
    case 0xFFFD:  // what is left of bytes that were no UTF-8
      return false;
    default:
      break;
  }
  if (unit >= 0x2000 && unit <= 0x200F) return false;  // spaces, zero-width marks
  return true;
}

}  // namespace

bool is_visible_text(std::string_view utf8) {
  // What the key typed on the cover: a character of the password, wiped
  // once looked at.
  std::u16string units = utf16_from_utf8(utf8);
  bool visible = !units.empty();
  for (char16_t unit : units)
    if (!shows(unit)) visible = false;  // surrogates of a pair show as the character does
  secure_zero(units.data(), units.size() * sizeof(char16_t));
  return visible;
}

}  // namespace holdrim
