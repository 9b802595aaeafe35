// CDLG1: the colour chooser and the file-open chooser, remembering their last
// results for the whole run.
#pragma once

#include <windows.h>

#include <string>

#include "logic/ui.h"

namespace holdrim::win {

class WinChooser final : public Chooser {
 public:
  WinChooser() = default;
  void set_owner(HWND owner) { owner_ = owner; }

  void show_color() override;
  void show_open() override;
  Color color() const override { return color_; }
  std::string file_name() const override { return file_name_; }
  void remember(Color color, const std::string& file_name) override {
    color_ = color;
    file_name_ = file_name;
  }

 private:
  HWND owner_ = nullptr;
  Color color_ = kBlack;
  std::string file_name_;
  COLORREF custom_colors_[16] = {};
};

}  // namespace holdrim::win
