// Every control of FRMmain, listed once. The Control values, the controls'
// names and their window ids (windows/window_ids.h) all come from this list,
// so a control added here is known to the handlers, the window layer, the
// unit tests' fakes and the end-to-end driver at once. The window layer's
// layout table must have a row for it too, which it checks at compile time.
// How each control starts is here too, for the window layer and the fakes.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

#include "logic/texts.h"

// X(name) for each control, in the order of holdrim::Control. A control's
// window id is its place here, so the order is kept.
// clang-format off
#define HOLDRIM_CONTROLS(X) \
  /* Upper band. */ \
  X(IMGspider) \
  X(LBLtitle) \
  X(IMGLogo) \
  X(LBLpwd1) \
  X(TXTpwd1) \
  X(CMDtest) \
  X(LBLpwd2) \
  X(TXTpwd2) \
  X(CMDset) \
  X(CMDlock) \
  X(CMDunlocksys) \
  X(CMDoptions) \
  X(CMDabout) \
  X(CMDexit) \
  X(LBLme) \
  /* Lower band: the options panel. */ \
  X(FRAmessage) \
  X(CHKmessage) \
  X(TXTmessage) \
  X(FRAbg) \
  X(LBLgfx) \
  X(CMDcolor) \
  X(PICcolor) \
  X(CMDbmp) \
  X(FRAsystem) \
  X(LBLtime) \
  X(OPTlogoff) \
  X(Slider1) \
  X(OPTreboot) \
  X(OPTnone) \
  X(CMDlogoff) \
  X(CMDreboot) \
  X(FRActrl) \
  X(LBLd) \
  X(CMDd) \
  X(CMDe) \
  X(CMDok) \
  X(CMDcancel) \
  X(CMDapply)
// clang-format on

namespace holdrim {

// Every control of FRMmain. The window layer's layout table has one row for
// each; the handlers name the controls they touch with these values.
enum class Control {
#define HOLDRIM_CONTROL_VALUE(name) name,
  HOLDRIM_CONTROLS(HOLDRIM_CONTROL_VALUE)
#undef HOLDRIM_CONTROL_VALUE
};

// The controls' designer names, in Control order.
inline constexpr std::string_view kControlNames[] = {
#define HOLDRIM_CONTROL_NAME(name) #name,
    HOLDRIM_CONTROLS(HOLDRIM_CONTROL_NAME)
#undef HOLDRIM_CONTROL_NAME
};

constexpr int kControlCount = static_cast<int>(std::size(kControlNames));

constexpr std::string_view control_name(Control c) { return kControlNames[static_cast<int>(c)]; }

// The options panel: the controls from FRAmessage on, which take no input
// while FRMmain is folded to its upper band.
constexpr bool in_lower_band(Control c) { return c >= Control::FRAmessage; }

// The control a designer name names, if any.
constexpr std::optional<Control> control_named(std::string_view name) {
  for (int i = 0; i < kControlCount; ++i)
    if (kControlNames[i] == name) return static_cast<Control>(i);
  return std::nullopt;
}

// How a control starts when FRMmain is made, where it does not start
// enabled, shown, unchecked and with the caption of the window layer's
// layout. The window layer makes its controls so and the unit tests' fake
// FRMmain starts so: what the logic finds before any handler has run.
enum StartFlags : std::uint32_t {
  kStartsDisabled = 1u << 0,
  kStartsHidden = 1u << 1,
  kStartsChecked = 1u << 2,  // check box checked, option button selected
};

struct FirstState {
  Control control;
  std::uint32_t flags = 0;
  // The first text, where it is one of the program's texts that the logic
  // writes or reads too (the layout's row then has no caption).
  std::string_view text = {};
};

inline constexpr FirstState kFirstStates[] = {
    {Control::LBLtitle, 0, text::kTitle},
    {Control::LBLpwd1, 0, text::kNewPasswordLabel},
    {Control::CMDset, kStartsDisabled},
    {Control::CMDlock, kStartsDisabled},
    {Control::CMDunlocksys, kStartsHidden},
    {Control::CHKmessage, kStartsChecked},
    {Control::TXTmessage, 0, text::kInitialWrongPasswordMessage},
    {Control::OPTlogoff, 0, text::kLogoffAfterUnset},
    {Control::Slider1, kStartsDisabled},
    {Control::OPTreboot, 0, text::kRebootAfterUnset},
    {Control::OPTnone, kStartsChecked},
    {Control::CMDapply, kStartsDisabled},
};

constexpr FirstState first_state(Control c) {
  for (const FirstState& f : kFirstStates)
    if (f.control == c) return f;
  return {c};
}

constexpr bool starts(Control c, std::uint32_t flags) {
  return (first_state(c).flags & flags) != 0;
}

}  // namespace holdrim
