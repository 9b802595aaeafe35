// The decision of the low-level keyboard hook: which key events are held
// back from the system while the task-switching keys must not work. Pure:
// it sees only the hook's own events, one at a time, and keeps the state of
// the modifier keys itself (Wine never sets LLKHF_ALTDOWN, and a hook cannot
// ask the keyboard's state reliably while it runs). Win+Space, Windows' own
// switch of the keyboard layout, is held back with the other Windows keys
// and asked of the program instead, which performs it; Alt+Shift and
// Ctrl+Shift, the switches a user may have set, pass to the system as
// every Alt and Ctrl chord of letters does.
#pragma once

#include <bitset>

namespace holdrim {

// Virtual-key codes the filter knows, as the system numbers them.
namespace vk {
constexpr int kTab = 0x09;
constexpr int kShift = 0x10;
constexpr int kControl = 0x11;
constexpr int kMenu = 0x12;  // Alt
constexpr int kEscape = 0x1B;
constexpr int kSpace = 0x20;
constexpr int kLeftWin = 0x5B;
constexpr int kRightWin = 0x5C;
constexpr int kLeftShift = 0xA0;
constexpr int kRightShift = 0xA1;
constexpr int kLeftControl = 0xA2;
constexpr int kRightControl = 0xA3;
constexpr int kLeftMenu = 0xA4;
constexpr int kRightMenu = 0xA5;  // AltGr arrives as Left Ctrl + Right Alt
}  // namespace vk

struct KeyEvent {
  int key = 0;  // virtual-key code
  bool down = true;
};

// A switch of the keyboard layout that the program is to make: Win+Space
// goes to the next layout, Win+Shift+Space to the one before.
enum class LayoutSwitch { kNone, kNext, kPrevious };

struct KeyVerdict {
  bool held = false;
  LayoutSwitch layout = LayoutSwitch::kNone;
  friend bool operator==(const KeyVerdict&, const KeyVerdict&) = default;
};

class KeyFilter {
 public:
  // Every event must be passed in, held or not, so that the modifiers stay
  // right.
  KeyVerdict judge(KeyEvent e);
  // true: the event is held back.
  bool hold(KeyEvent e) { return judge(e).held; }
  // Starts again (the hook was installed anew) with the given keys down, as
  // the keyboard's state says when the hook comes: Alt held through the
  // click or access key that locks still makes Alt+Tab.
  void reset(const std::bitset<256>& down = {});

 private:
  bool alt() const;
  bool ctrl() const;
  bool win() const;
  bool shift() const;

  std::bitset<256> down_;  // keys down, as this filter saw them
  std::bitset<256> held_;  // keys whose down was held back: their up is too
};

}  // namespace holdrim
