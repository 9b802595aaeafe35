// What a key typed, as the lock screen hears it.
#pragma once

#include <string_view>

namespace holdrim {

// true when the text (UTF-8) is one or more characters that show: letters,
// digits, punctuation, symbols. Control characters (Enter, Esc, Tab,
// Backspace, Ctrl+letter), spaces of every width and the invisible
// formatting characters are not.
bool is_visible_text(std::string_view utf8);

}  // namespace holdrim
