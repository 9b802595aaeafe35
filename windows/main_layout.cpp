#include "windows/main_layout.h"

namespace holdrim::win {

namespace {

constexpr bool focusable(Kind k) {
  return k != Kind::Label && k != Kind::Frame && k != Kind::Picture;
}

// The table is indexed by the control: row i describes Control i.
constexpr bool rows_in_control_order() {
  for (int i = 0; i < kControlCount; ++i)
    if (static_cast<int>(kLayout[i].control) != i) return false;
  return true;
}

// Every focusable control is a tab stop, each place in the tab order is taken
// exactly once, and nothing else has a place.
constexpr bool tab_order_complete() {
  int places = 0;
  for (const Row& r : kLayout) {
    if (focusable(r.kind) != (r.tab >= 0)) return false;
    if (r.tab >= 0) ++places;
  }
  for (int place = 0; place < places; ++place) {
    int holders = 0;
    for (const Row& r : kLayout) holders += r.tab == place;
    if (holders != 1) return false;
  }
  return true;
}

// Children of a frame belong to the frame's band and lie inside it.
constexpr bool frames_hold_their_children() {
  for (const Row& r : kLayout) {
    if (!r.frame) continue;
    const Row& f = kLayout[static_cast<int>(*r.frame)];
    if (f.kind != Kind::Frame || f.band != r.band) return false;
    if (r.left < 0 || r.top < 0 || r.left + r.width > f.width || r.top + r.height > f.height)
      return false;
  }
  return true;
}

// Each naming label is a label without a tab place, and names a tab stop.
constexpr bool labels_name_tab_stops() {
  for (const LabelRow& l : kLabelsFor) {
    const Row& label = kLayout[static_cast<int>(l.label)];
    if (label.kind != Kind::Label || label.tab >= 0) return false;
    if (kLayout[static_cast<int>(l.named)].tab < 0) return false;
  }
  return true;
}

// A row has no caption exactly where the logic gives the control its first
// text.
constexpr bool first_texts_from_the_logic() {
  for (const Row& r : kLayout)
    if ((r.caption == kFirstText) == first_state(r.control).text.empty()) return false;
  return true;
}

static_assert(rows_in_control_order());
static_assert(first_texts_from_the_logic());
static_assert(labels_name_tab_stops());
static_assert(tab_order_complete());
static_assert(frames_hold_their_children());

}  // namespace

const Row& row_of(Control c) { return kLayout[static_cast<int>(c)]; }

}  // namespace holdrim::win
