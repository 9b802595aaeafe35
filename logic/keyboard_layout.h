// The keyboard layout as the password prompt shows it, and the order in
// which Win+Space moves through the user's layouts. A layout identifier is
// the system's handle of an input language: its low 16 bits are the
// language (a LANGID), its high bits the device or the variant of the layout.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace holdrim {

using LayoutId = std::uintptr_t;

struct LayoutName {
  // What the prompt shows: the language's two letters, upper case ("EN",
  // "DE"); for a language the table does not know, its LANGID in four hex
  // digits.
  std::string short_name;
  // What a screen reader says: the language, and its country where the
  // table has it ("German (Germany)").
  std::string full_name;
  friend bool operator==(const LayoutName&, const LayoutName&) = default;
};

LayoutName layout_name(LayoutId layout);

// The layout after `current` in the system's list (before it, when not
// forward), round the end; the first one when `current` is not in the list,
// and `current` itself when the list is empty.
LayoutId next_layout(std::span<const LayoutId> layouts, LayoutId current, bool forward);

}  // namespace holdrim
