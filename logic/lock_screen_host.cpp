#include "lock_screen_host.h"

namespace holdrim {

LockScreenHost::LockScreenHost(LockScreenFactory& factory, KeySuppression& keys, MainWindow& main,
                               System& system)
    : factory_(factory), keys_(keys), main_(main), system_(system) {}
LockScreenHost::~LockScreenHost() = default;
LockScreen& LockScreenHost::get() {
  if (!screen_) screen_ = factory_.create(*this);
  return *screen_;
}
void LockScreenHost::show() { get().show(); }
void LockScreenHost::close() { screen_.reset(); }
void LockScreenHost::on_background_mouse_move(Point) {}
void LockScreenHost::on_background_click() {}
void LockScreenHost::on_picture_click() {}
void LockScreenHost::bring_prompt_forward() {}

}  // namespace holdrim
