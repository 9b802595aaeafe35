#include "main_form.h"

namespace holdrim {

MainForm::MainForm(MainWindow& window, Timer& timer, Chooser& chooser, System& system,
                   LockScreenFactory& lock_factory)
    : window_(window),
      timer_(timer),
      chooser_(chooser),
      system_(system),
      keys_(system),
      lock_(lock_factory, keys_, window, system) {}

void MainForm::on_load() {}
void MainForm::on_click(Control) {}
void MainForm::on_key_down(Control) {}
void MainForm::on_mouse_down(Control) {}
void MainForm::on_change(Control) {}
void MainForm::on_tick() {}

}  // namespace holdrim
