// The operating system's services as the logic needs them, over user32,
// gdi32 and advapi32.
#pragma once

#include "logic/ui.h"

namespace holdrim::win {

class WinSystem final : public System {
 public:
  void set_key_suppression(bool on) override;
  void log_off() override;
  void reboot() override;
  int message_box(std::string_view text, int style, std::string_view title) override;
  std::string command_line() const override;
  Size screen_size() const override;
  Point cursor_position() const override;
  void end_now() override;
};

}  // namespace holdrim::win
