// Switches the Ctrl+Alt+Del suppression and remembers what the program last
// asked for, so that leaving the program never leaves it switched on.
#pragma once

#include "logic/ui.h"

namespace holdrim {

class KeySuppression {
 public:
  explicit KeySuppression(System& system) : system_(system) {}
  void on() {
    system_.set_key_suppression(true);
    last_on_ = true;
  }
  void off() {
    system_.set_key_suppression(false);
    last_on_ = false;
  }
  bool last_on() const { return last_on_; }

 private:
  System& system_;
  bool last_on_ = false;
};

}  // namespace holdrim
