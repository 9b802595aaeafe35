#include "logic/key_filter.h"

namespace holdrim {

namespace {

// The generic codes count as the left-hand key: the system sends the sided
// ones to low-level hooks, but a program may inject either.
int sided(int key) {
  switch (key) {
    case vk::kShift:
      return vk::kLeftShift;
    case vk::kControl:
      return vk::kLeftControl;
    case vk::kMenu:
      return vk::kLeftMenu;
    default:
      return key;
  }
}

bool is_win(int key) { return key == vk::kLeftWin || key == vk::kRightWin; }

}  // namespace

bool KeyFilter::alt() const { return down_[vk::kLeftMenu] || down_[vk::kRightMenu]; }
bool KeyFilter::ctrl() const { return down_[vk::kLeftControl] || down_[vk::kRightControl]; }
bool KeyFilter::win() const { return down_[vk::kLeftWin] || down_[vk::kRightWin]; }
bool KeyFilter::shift() const { return down_[vk::kLeftShift] || down_[vk::kRightShift]; }

void KeyFilter::reset(const std::bitset<256>& down) {
  down_ = down;
  held_.reset();
}

KeyVerdict KeyFilter::judge(KeyEvent e) {
  if (e.key < 0 || e.key > 255) return {};
  const int key = sided(e.key);

  if (!e.down) {
    // A key goes up as its down went: the system saw no held-back down, so
    // it sees no up either, and a key it saw go down it sees come up (its
    // idea of which keys are down stays right, here and after the unlock).
    const bool hold_up = held_[key];
    down_[key] = false;
    held_[key] = false;
    return {.held = hold_up};
  }

  // Auto-repeat goes as the first down went, and switches no layout again.
  if (down_[key]) return {.held = held_[key]};
  down_[key] = true;

  bool hold_down = false;
  LayoutSwitch layout = LayoutSwitch::kNone;
  if (is_win(key) || win()) {
    // The Windows key alone and with anything: Win+D, Win+Tab, Win+Ctrl+D,
    // Win+R, Win+X... Win+Space and Win+Shift+Space are the layout's
    // switch, which the program makes itself; Win+Ctrl+Space and
    // Win+Alt+Space (an input method's keys) switch nothing.
    hold_down = true;
    if (key == vk::kSpace && !ctrl() && !alt())
      layout = shift() ? LayoutSwitch::kPrevious : LayoutSwitch::kNext;
  } else if (key == vk::kTab) {
    // Alt+Tab and Alt+Shift+Tab; also Ctrl+Alt+Tab, the switcher that stays
    // open. Ctrl+Tab and Shift+Tab are ordinary keys in the prompt.
    hold_down = alt();
  } else if (key == vk::kEscape) {
    // Alt+Esc, Ctrl+Esc, Ctrl+Shift+Esc (Task Manager).
    hold_down = alt() || ctrl();
  }
  // Everything else passes: letters and digits with any modifiers, so every
  // Ctrl+Alt character (AltGr) of a password can be typed.
  held_[key] = hold_down;
  return {.held = hold_down, .layout = layout};
}

}  // namespace holdrim
