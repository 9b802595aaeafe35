// FRMmain's layout as data: one row per control, one row per engraved line.
// main_window_build.cpp creates the window from these tables in one loop; nothing
// here depends on Windows, so the tables can be checked at compile time.
//
// Positions and sizes are twips. Rows inside a frame are relative to the
// frame. Access keys come from the "&" in the captions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "logic/ui.h"
#include "logic/window_sizes.h"

namespace holdrim::win {

enum class Kind {
  Picture,   // IMGspider (bitmap) and IMGLogo (icon)
  Label,     // static text
  TextBox,   // single-line edit
  Button,    // push button
  CheckBox,  // CHKmessage
  Option,    // option (radio) button
  Frame,     // group box with a caption
  Slider,    // trackbar
  Swatch,    // PICcolor: a clickable colour box
};

// Which part of the window a control belongs to. The lower band takes no
// input while the window is collapsed.
enum class Band { Upper, Lower };

// Presentation, as bits. How a control starts (disabled, hidden, checked,
// a first text of the logic's) is logic/controls.h's first_state, which the
// unit tests' fakes read too.
enum State : std::uint32_t {
  kNone = 0,
  kPassword = 1u << 0,  // every character shown as "*"
  kAutoSize = 1u << 1,  // label: sized to its text, one line
  kWrap = 1u << 2,      // label: text wraps inside its box
  kTitleFont = 1u << 3,
  kOverlay = 1u << 4,  // drawn above the picture it lies on (LBLme on IMGspider)
  kWhite = 1u << 5,    // white background
  kGroup = 1u << 6,    // first control of an option-button group
};

struct Row {
  Control control;
  Kind kind;
  Band band;
  std::optional<Control> frame;  // nullopt: directly in the window
  int left, top, width, height;
  const wchar_t* caption;  // kFirstText: the logic's (first_state)
  std::uint32_t state;
  int tab;  // place in the tab order, -1 when not focusable
};

constexpr bool has(const Row& row, std::uint32_t state) { return (row.state & state) != 0; }

inline constexpr std::optional<Control> kInWindow = std::nullopt;
inline constexpr const wchar_t* kFirstText = nullptr;

// clang-format off
inline constexpr std::array<Row, kControlCount> kLayout = {{
  // Upper band.
  {Control::IMGspider,    Kind::Picture, Band::Upper, kInWindow, 0,    0,    2010, 1755, L"", kNone, -1},
  {Control::LBLtitle,     Kind::Label,   Band::Upper, kInWindow, 2220, 0,    2565, 360,  kFirstText, kAutoSize | kTitleFont, -1},
  {Control::IMGLogo,      Kind::Picture, Band::Upper, kInWindow, 5340, 360,  480,  480,  L"", kNone, -1},
  {Control::LBLpwd1,      Kind::Label,   Band::Upper, kInWindow, 2220, 420,  810,  375,  kFirstText, kWrap, -1},
  {Control::TXTpwd1,      Kind::TextBox, Band::Upper, kInWindow, 3120, 480,  1335, 315,  L"", kPassword | kWhite, 4},
  {Control::CMDtest,      Kind::Button,  Band::Upper, kInWindow, 4560, 480,  675,  330,  L"&Test", kNone, 6},
  {Control::LBLpwd2,      Kind::Label,   Band::Upper, kInWindow, 2220, 840,  795,  435,  L"Confirm Password:", kWrap, -1},
  {Control::TXTpwd2,      Kind::TextBox, Band::Upper, kInWindow, 3120, 900,  1335, 330,  L"", kPassword | kWhite, 5},
  {Control::CMDset,       Kind::Button,  Band::Upper, kInWindow, 4560, 900,  1275, 330,  L"&Set Password", kNone, 7},
  {Control::CMDlock,      Kind::Button,  Band::Upper, kInWindow, 2160, 1380, 800,  330,  L"&Lock", kNone, 2},
  {Control::CMDunlocksys, Kind::Button,  Band::Upper, kInWindow, 2160, 1380, 800,  330,  L"&Unlock", kNone, 24},
  {Control::CMDoptions,   Kind::Button,  Band::Upper, kInWindow, 3120, 1380, 800,  330,  L"&Options", kNone, 1},
  {Control::CMDabout,     Kind::Button,  Band::Upper, kInWindow, 4080, 1380, 800,  330,  L"&About", kNone, 3},
  {Control::CMDexit,      Kind::Button,  Band::Upper, kInWindow, 5040, 1380, 800,  330,  L"E&xit", kNone, 0},
  {Control::LBLme,        Kind::Label,   Band::Upper, kInWindow, 600,  1560, 1230, 195,  L"By Pellowan.", kAutoSize | kOverlay, -1},
  // Lower band: the options panel.
  {Control::FRAmessage,   Kind::Frame,    Band::Lower, kInWindow,           60,   1860, 2895, 1215, L"Messages:", kNone, -1},
  {Control::CHKmessage,   Kind::CheckBox, Band::Lower, Control::FRAmessage, 180,  240,  2535, 375,  L"Display this message when an incorrect password is given.", kNone, 11},
  {Control::TXTmessage,   Kind::TextBox,  Band::Lower, Control::FRAmessage, 480,  720,  2235, 285,  kFirstText, kNone, 12},
  {Control::FRAbg,        Kind::Frame,    Band::Lower, kInWindow,           3000, 1860, 2895, 1215, L"Graphic Options:", kNone, -1},
  {Control::LBLgfx,       Kind::Label,    Band::Lower, Control::FRAbg,      120,  240,  2655, 375,  L"Display the following graphic options when the system is locked.", kWrap, -1},
  {Control::CMDcolor,     Kind::Button,   Band::Lower, Control::FRAbg,      240,  720,  800,  330,  L"&Color", kNone, 13},
  {Control::PICcolor,     Kind::Swatch,   Band::Lower, Control::FRAbg,      1140, 720,  350,  330,  L"", kNone, 15},
  {Control::CMDbmp,       Kind::Button,   Band::Lower, Control::FRAbg,      1860, 720,  800,  330,  L"&Bitmap", kNone, 14},
  {Control::FRAsystem,    Kind::Frame,    Band::Lower, kInWindow,           60,   3120, 3975, 2235, L"System Guff:", kNone, -1},
  {Control::LBLtime,      Kind::Label,    Band::Lower, Control::FRAsystem,  180,  240,  3675, 435,  L"You can set Holdrim to Logoff or Reboot after a set ammount of time. Good for if you want to go home.", kWrap, -1},
  {Control::OPTlogoff,    Kind::Option,   Band::Lower, Control::FRAsystem,  180,  780,  2235, 255,  kFirstText, kGroup, 18},
  {Control::Slider1,      Kind::Slider,   Band::Lower, Control::FRAsystem,  2340, 840,  1515, 435,  L"", kGroup, 21},
  {Control::OPTreboot,    Kind::Option,   Band::Lower, Control::FRAsystem,  180,  1080, 2235, 195,  kFirstText, kNone, 19},
  {Control::OPTnone,      Kind::Option,   Band::Lower, Control::FRAsystem,  180,  1500, 1095, 195,  L"None", kNone, 20},
  {Control::CMDlogoff,    Kind::Button,   Band::Lower, Control::FRAsystem,  180,  1800, 1755, 315,  L"Logoff &Windows Now.", kNone, 17},
  {Control::CMDreboot,    Kind::Button,   Band::Lower, Control::FRAsystem,  2040, 1800, 1755, 315,  L"&Reboot System Now.", kNone, 16},
  {Control::FRActrl,      Kind::Frame,    Band::Lower, kInWindow,           4140, 3120, 1755, 1755, L"Test Ctrl+Alt+Del:", kNone, -1},
  {Control::LBLd,         Kind::Label,    Band::Lower, Control::FRActrl,    120,  240,  1575, 675,  L"Demo of disabling the Win95 Ctrl+Alt+Del Key function.", kWrap, -1},
  {Control::CMDd,         Kind::Button,   Band::Lower, Control::FRActrl,    180,  900,  1455, 330,  L"Disable", kNone, 22},
  {Control::CMDe,         Kind::Button,   Band::Lower, Control::FRActrl,    180,  1320, 1455, 330,  L"Enable", kNone, 23},
  {Control::CMDok,        Kind::Button,   Band::Lower, kInWindow,           3120, 5520, 800,  330,  L"&Ok", kNone, 10},
  {Control::CMDcancel,    Kind::Button,   Band::Lower, kInWindow,           4080, 5520, 800,  330,  L"Cancel", kNone, 9},
  {Control::CMDapply,     Kind::Button,   Band::Lower, kInWindow,           5040, 5520, 800,  330,  L"Apply", kNone, 8},
}};
// clang-format on

// Line1(0) to Line1(7), in order: engraved separators, each a grey line with
// a white one 15 twips below it, one pixel thick.
struct LineRow {
  Color color;
  std::optional<Control> frame;
  int x1, y1, x2, y2;
};

inline constexpr Color kLineGrey = 0x00808080;
inline constexpr Color kLineWhite = 0x00FFFFFF;

inline constexpr std::array<LineRow, 8> kLines = {{
    {kLineGrey, kInWindow, 2160, 1300, 5820, 1300},
    {kLineWhite, kInWindow, 2160, 1315, 5820, 1315},
    {kLineWhite, kInWindow, 2160, 375, 5220, 375},
    {kLineGrey, kInWindow, 2160, 360, 5220, 360},
    {kLineGrey, Control::FRAsystem, 180, 1320, 3840, 1320},
    {kLineWhite, Control::FRAsystem, 180, 1335, 3840, 1335},
    {kLineGrey, Control::FRAsystem, 180, 720, 3840, 720},
    {kLineWhite, Control::FRAsystem, 180, 735, 3840, 735},
}};

// Labels that name the control after them. Each is created directly before
// its control, so that it comes just before it in the window order, which is
// where a screen reader looks for an edit box's name. Being no tab stops, they
// leave the tab order as it is.
struct LabelRow {
  Control label;
  Control named;
};
inline constexpr std::array<LabelRow, 2> kLabelsFor = {{
    {Control::LBLpwd1, Control::TXTpwd1},
    {Control::LBLpwd2, Control::TXTpwd2},
}};

const Row& row_of(Control c);

}  // namespace holdrim::win
