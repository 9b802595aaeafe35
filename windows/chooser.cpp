/*
 * Both choosers return at once: no dialog opens, nothing is stored.
 */
#include "windows/chooser.h"

namespace holdrim::win {

void CommonDialogChooser::show_color() {}
void CommonDialogChooser::show_open() {}

}  // namespace holdrim::win
