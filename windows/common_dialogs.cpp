#include "windows/common_dialogs.h"

#include <commdlg.h>

#include <vector>

#include "win32/color.h"
#include "win32/modal_owner.h"
#include "win32/system_dll.h"
#include "win32/utf.h"
#include "windows/timer_filter.h"

namespace holdrim::win {

namespace {

constexpr wchar_t kOpenTitle[] = L"Holdrim 2 Graphic Properties.";
// One entry: its description, then the patterns it lists (bitmaps and the
// other kinds the lock screen can show), ending in a double NUL.
constexpr wchar_t kOpenFilter[] =
    L"Bitmap Files *.bmp\0*.bmp;*.dib;*.rle;*.png;*.jpg;*.jpeg;*.gif\0";
// The dialog adds "." itself: "*.bmp" here would give "name.*.bmp".
constexpr wchar_t kDefaultExtension[] = L"bmp";
// Room for long paths.
constexpr DWORD kFileBufferLength = 32768;

// The common dialogs come with the first Colour or Bitmap click: loaded at
// start they would bring printing and the shell with them into every run.
// Should they be missing, a chooser shows nothing, as if cancelled.
constexpr wchar_t kCommonDialogs[] = L"comdlg32.dll";

}  // namespace

void WinChooser::show_color() {
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = owner_;
  cc.lpCustColors = custom_colors_;  // kept for the whole run
  cc.Flags = 0;                      // no colour preselected
  static const auto choose_color =
      system_function<decltype(&ChooseColorW)>(kCommonDialogs, "ChooseColorW");
  if (!choose_color) return;
  ModalOwner keep(owner_);
  const TimerFilter::ChooserOpen open;
  if (choose_color(&cc)) color_ = from_colorref(cc.rgbResult);
}

void WinChooser::show_open() {
  std::vector<wchar_t> file(kFileBufferLength, L'\0');  // no initial name
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner_;
  ofn.lpstrFilter = kOpenFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = kFileBufferLength;
  ofn.lpstrTitle = kOpenTitle;
  ofn.lpstrDefExt = kDefaultExtension;
  // The chosen file need not exist: no FILEMUSTEXIST or PATHMUSTEXIST.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
  static const auto get_open_file_name =
      system_function<decltype(&GetOpenFileNameW)>(kCommonDialogs, "GetOpenFileNameW");
  if (!get_open_file_name) return;
  ModalOwner keep(owner_);
  const TimerFilter::ChooserOpen open;
  if (get_open_file_name(&ofn)) file_name_ = narrow(file.data());
}

}  // namespace holdrim::win
