// A started program on the recording fake, and the user's gestures on it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "logic/main_form.h"
#include "logic/window_sizes.h"
#include "tests/unit/fakes.h"

namespace holdrim::unit {

using Log = std::vector<std::string>;

inline std::string msgbox(int style, std::string_view text, std::string_view title = kAppTitle) {
  return "msgbox " + std::to_string(style) + " " + std::string(title) + " | " + std::string(text);
}

class Rig : public testing::Test {
 protected:
  FakeWorld w;
  MainForm form{w, w, w, w, w, w, w, w, w};

  // Load with the notice accepted, then the window shown as the entry does;
  // the log and the message boxes start empty afterwards.
  void start(std::string command_tail = "") {
    w.command_tail = std::move(command_tail);
    w.answers.push_back(kAnswerYes);
    form.on_load();
    w.window_visible = true;
    w.take();
    w.boxes.clear();
  }

  void click(Control c) { form.on_click(c); }
  // A click as a person makes it: on the options panel, opened first; on
  // Apply, enabled first by a change (an edit of the message, say).
  void press(Control c) {
    if (in_lower_band(c) && w.height_ <= kCollapsedAtMost) click(Control::CMDoptions);
    if (c == Control::CMDapply) form.on_change(Control::TXTmessage);
    click(c);
  }
  void select(Control option) {
    w.select_option(option);
    press(option);
  }
  void move_slider(int minutes) {
    w.slider = minutes;
    form.on_change(Control::Slider1);
  }
  void ticks(int n) {
    for (int i = 0; i < n && !w.ended; ++i) form.on_tick();
  }
  // An unlock attempt with the given text in TXTpwd1, as the user makes it:
  // the prompt is up (a mouse move brought it) and Unlock is pressed.
  void attempt(const std::string& typed) {
    w.texts[Control::TXTpwd1] = typed;
    click(Control::CMDunlocksys);
  }
  // true when `text` is the password kept: it opens the lock.
  bool opens(std::string_view text) {
    const SecretText typed(text);
    return form.state().password.matches(w, typed.bytes());
  }
  // Count how often a line occurs in the log so far.
  int count(const std::string& line) const {
    int n = 0;
    for (const auto& l : w.log) n += l == line;
    return n;
  }
  // Both lines are in the log so far, the first occurrence of `first` ahead
  // of the first of `then`. Only for the steps whose order is the behaviour.
  testing::AssertionResult before(const std::string& first, const std::string& then) const {
    const auto a = std::find(w.log.begin(), w.log.end(), first);
    const auto b = std::find(w.log.begin(), w.log.end(), then);
    if (a == w.log.end()) return testing::AssertionFailure() << "no \"" << first << "\"";
    if (b == w.log.end()) return testing::AssertionFailure() << "no \"" << then << "\"";
    if (a > b)
      return testing::AssertionFailure() << "\"" << then << "\" before \"" << first << "\"";
    return testing::AssertionSuccess();
  }
};

}  // namespace holdrim::unit
