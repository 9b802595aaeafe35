// How the program's windows and controls can be told apart from outside:
// window class names and control ids. The end-to-end driver uses these too.
// No Windows header: plain values.
#pragma once

#include <string_view>

#include "logic/ui.h"

namespace holdrim {

// Control ids are 100 + the control's place in holdrim::Control, clear of
// IDOK and IDCANCEL, which the dialog manager sends on Enter and Escape.
constexpr int kFirstControlId = 100;
constexpr int control_id(Control c) { return kFirstControlId + static_cast<int>(c); }

constexpr std::string_view kControlNames[kControlCount] = {
    "IMGspider", "LBLtitle",  "IMGLogo",   "LBLpwd1",   "TXTpwd1",    "CMDtest",   "LBLpwd2",
    "TXTpwd2",   "CMDset",    "CMDlock",   "CMDunlocksys", "CMDoptions", "CMDabout", "CMDexit",
    "LBLme",     "FRAmessage", "CHKmessage", "TXTmessage", "FRAbg",     "LBLgfx",    "CMDcolor",
    "PICcolor",  "CMDbmp",    "FRAsystem", "LBLtime",   "OPTlogoff",  "Slider1",   "OPTreboot",
    "OPTnone",   "CMDlogoff", "CMDreboot", "FRActrl",   "LBLd",       "CMDd",      "CMDe",
    "CMDok",     "CMDcancel", "CMDapply",
};
constexpr std::string_view control_name(Control c) { return kControlNames[static_cast<int>(c)]; }

// Window classes.
constexpr wchar_t kOwnerClass[] = L"Holdrim2.Owner";  // hidden owner: keeps windows off the task bar
constexpr wchar_t kMainClass[] = L"Holdrim2.FRMmain";
constexpr wchar_t kLockClass[] = L"Holdrim2.FRMlock";
constexpr wchar_t kCoverClass[] = L"Holdrim2.Cover";  // plain cover of a further monitor
constexpr int kPicLockId = 50;                        // PIClock, the only child of FRMlock

constexpr wchar_t kMainCaption[] = L"Holdrim2 Windoze 95 System Lock.";

}  // namespace holdrim
