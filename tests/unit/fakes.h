// One recording fake for the whole seam: FRMmain, TMRend, CDLG1, the system
// services and the lock screens it creates. Every call that does something is
// logged in order as a readable line; what the logic reads back (texts,
// checked states, slider, size, answers, cursor, screen) is plain state a
// test sets up.
#pragma once

#include <charconv>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "logic/controls.h"
#include "logic/ui.h"

namespace holdrim::unit {

inline std::string hex(Color c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(c));
  return buf;
}

// Shortest text that reads back as the same double: 6562.5, 2190, -37.5.
inline std::string num(double v) {
  char buf[32];
  auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return std::string(buf, end);
}

class FakeWorld;

// What a lock screen holds; it outlives the screen so tests can look back.
struct LockScreenRecord {
  bool alive = true;
  bool shown = false;
  Color background = kBlack;
  Color picture_background = kBlack;
  std::string picture;   // the file last loaded, empty for none
  bool in_front = true;  // false: something came above it (a test sets this)
};

class FakeLockScreen final : public LockScreen {
 public:
  FakeLockScreen(FakeWorld& world, LockScreenRecord& record) : world_(world), record_(record) {}
  ~FakeLockScreen() override;
  void show() override;
  void set_background(Color color) override;
  void set_picture_background(Color color) override;
  bool load_picture(const std::string& path) override;
  bool in_front() const override { return record_.in_front; }
  void raise() override;

 private:
  FakeWorld& world_;
  LockScreenRecord& record_;
};

class FakeWorld final : public MainWindow,
                        public Timer,
                        public Chooser,
                        public System,
                        public LockScreenFactory {
 public:
  FakeWorld() {
    // FRMmain as the layout creates it.
    texts[Control::LBLpwd1] = "New Password:";
    texts[Control::TXTmessage] =
        "Password Incorrect, This Action has been recorder and it will be reported to this "
        "computers Owner.";
    texts[Control::OPTlogoff] = "Logoff after ? minutes.";
    texts[Control::OPTreboot] = "Reboot after ? minutes.";
    for (Control c : {Control::CMDlock, Control::CMDset, Control::CMDapply, Control::Slider1})
      disabled.insert(c);
    hidden.insert(Control::CMDunlocksys);
    checks.insert(Control::CHKmessage);
    checks.insert(Control::OPTnone);
  }

  // ---- The log ----
  std::vector<std::string> log;
  void record(std::string line) { log.push_back(std::move(line)); }
  // The log since the last call, and a fresh start.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }

  // ---- FRMmain ----
  double width_ = 0, height_ = 0;
  double left_ = 0, top_ = 0;
  double caption_height = 345;  // frame and caption: 23 pixels at 96 DPI
  std::optional<Rect> work;     // the work area; the whole screen when unset
  bool window_visible = false;
  bool on_top = false;
  std::map<Control, std::string> texts;
  std::set<Control> hidden, disabled, checks;
  int slider = 1;
  Color swatch = kBlack;

  double width() const override { return width_; }
  double height() const override { return height_; }
  void set_width(double twips) override {
    width_ = twips;
    record("set_width " + num(twips));
  }
  void set_height(double twips) override {
    height_ = twips;
    record("set_height " + num(twips));
  }
  void move(double left, double top) override {
    left_ = left;
    top_ = top;
    record("move " + num(left) + " " + num(top));
  }
  Rect title_bar() const override { return {left_, top_, left_ + width_, top_ + caption_height}; }
  Rect work_area() const override { return work.value_or(Rect{0, 0, screen.width, screen.height}); }
  void show() override {
    window_visible = true;
    record("show");
  }
  void hide() override {
    window_visible = false;
    record("hide");
  }
  bool visible() const override { return window_visible; }
  void set_always_on_top(bool on) override {
    on_top = on;
    record(std::string("on_top ") + (on ? "1" : "0"));
  }
  void focus(Control c) override { record("focus " + name(c)); }
  void select_all(Control c) override { record("select_all " + name(c)); }
  std::string text(Control c) const override {
    auto it = texts.find(c);
    return it == texts.end() ? std::string() : it->second;
  }
  void set_text(Control c, std::string_view t) override {
    texts[c] = std::string(t);
    record("set_text " + name(c) + " " + std::string(t));
  }
  void set_visible(Control c, bool v) override {
    if (v)
      hidden.erase(c);
    else
      hidden.insert(c);
    record("set_visible " + name(c) + (v ? " 1" : " 0"));
  }
  void set_enabled(Control c, bool e) override {
    if (e)
      disabled.erase(c);
    else
      disabled.insert(c);
    record("set_enabled " + name(c) + (e ? " 1" : " 0"));
  }
  bool checked(Control c) const override { return checks.count(c) != 0; }
  int slider_value() const override { return slider; }
  void set_swatch_color(Color color) override {
    swatch = color;
    record("swatch " + hex(color));
  }

  bool enabled(Control c) const override { return disabled.count(c) == 0; }
  bool shown(Control c) const { return hidden.count(c) == 0; }
  // The option buttons form one group: selecting one clears the others.
  void select_option(Control c) {
    for (Control o : {Control::OPTlogoff, Control::OPTreboot, Control::OPTnone}) checks.erase(o);
    checks.insert(c);
  }
  void set_checked(Control c, bool on) {
    if (on)
      checks.insert(c);
    else
      checks.erase(c);
  }

  // ---- TMRend ----
  bool timer_running = false;
  void start(int interval_ms) override {
    timer_running = true;
    record("timer.start " + std::to_string(interval_ms));
  }
  void stop() override {
    timer_running = false;
    record("timer.stop");
  }

  // ---- CDLG1 ----
  Color chosen_color = kBlack;
  std::string chosen_file;
  void show_color() override { record("chooser.color"); }
  void show_open() override { record("chooser.open"); }
  Color color() const override { return chosen_color; }
  std::string file_name() const override { return chosen_file; }

  // ---- System ----
  std::deque<int> answers;  // message box answers, first asked first
  std::string command_tail;
  Size screen{19200, 14400};
  Point cursor{400, 300};
  bool keys_suppressed = false;
  bool ended = false;

  void set_key_suppression(bool on) override {
    keys_suppressed = on;
    record(on ? "keys on" : "keys off");
  }
  // What the fault handler would read is state only; the hook is logged, its
  // order against the lock screen being the behaviour.
  bool task_keys_held = false;
  bool lock_shown = false;
  bool default_desktop_input = true;
  bool lock_workstation_works = false;
  void set_task_keys_held(bool on) override {
    task_keys_held = on;
    record(on ? "hook on" : "hook off");
  }
  void set_lock_shown(bool shown) override { lock_shown = shown; }
  bool lock_workstation() override {
    record("lock_workstation");
    return lock_workstation_works;
  }
  bool default_desktop_has_input() const override { return default_desktop_input; }
  bool ending_session = true;  // what the system says at an end-session message
  void log_off() override { record("log_off"); }
  bool session_ending() const override { return ending_session; }
  void reboot() override { record("reboot"); }
  int message_box(std::string_view text, int style, std::string_view title) override {
    record("msgbox " + std::to_string(style) + " " + std::string(title) + " | " +
           std::string(text));
    if (answers.empty()) return (style & 4) ? 7 : 1;  // No, or OK
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  std::string command_line() const override { return command_tail; }
  Size screen_size() const override { return screen; }
  Point cursor_position() const override { return cursor; }
  void end_now() override {
    ended = true;
    record("end_now");
  }

  // ---- Lock screens ----
  std::vector<std::unique_ptr<LockScreenRecord>> lock_screens;  // every one ever created
  LockScreenEvents* lock_events = nullptr;                      // the live one's
  std::set<std::string> unreadable_files;

  std::unique_ptr<LockScreen> create(LockScreenEvents& events) override {
    record("lock.create");
    lock_events = &events;
    lock_screens.push_back(std::make_unique<LockScreenRecord>());
    return std::make_unique<FakeLockScreen>(*this, *lock_screens.back());
  }
  // The live lock screen, or null.
  LockScreenRecord* lock() {
    if (lock_screens.empty() || !lock_screens.back()->alive) return nullptr;
    return lock_screens.back().get();
  }

  static std::string name(Control c) { return std::string(control_name(c)); }
};

inline FakeLockScreen::~FakeLockScreen() {
  record_.alive = false;
  world_.lock_events = nullptr;
  world_.record("lock.destroy");
}
inline void FakeLockScreen::show() {
  record_.shown = true;
  world_.record("lock.show");
}
inline void FakeLockScreen::set_background(Color color) {
  record_.background = color;
  world_.record("lock.background " + hex(color));
}
inline void FakeLockScreen::set_picture_background(Color color) {
  record_.picture_background = color;
  world_.record("lock.picture_background " + hex(color));
}
inline void FakeLockScreen::raise() {
  record_.in_front = true;
  world_.record("lock.raise");
}
inline bool FakeLockScreen::load_picture(const std::string& path) {
  world_.record("lock.load " + path);
  if (world_.unreadable_files.count(path)) return false;
  record_.picture = path;
  return true;
}

}  // namespace holdrim::unit
