// One recording fake for the whole seam: FRMmain, TMRend, CDLG1, the system
// services and the lock screens it creates. Each call leaves its mark in plain
// state (what is enabled, shown, focused, which message boxes were shown, what
// was switched when the program ended...), which is what tests look at first.
// Every call that does something is also logged in order as a readable line,
// for the few tests where the order is the behaviour. What the logic reads
// back (texts, checked states, slider, size, answers, cursor, screen) is plain
// state a test sets up.
#pragma once

#include <charconv>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "logic/controls.h"
#include "logic/texts.h"
#include "logic/ui.h"
#include "logic/watchdog.h"

namespace holdrim {
// Found by GoogleTest beside EventRecord.
inline void PrintTo(const EventRecord& r, std::ostream* os) {
  *os << "{" << static_cast<int>(r.id);
  for (const std::string& i : r.inserts) *os << ", \"" << i << "\"";
  *os << "}";
}

}  // namespace holdrim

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

// A colour the logic never set: no 0x00BBGGRR colour has a high byte.
constexpr Color kNotSet = 0xFFFFFFFF;

// A message box as it was shown.
struct Box {
  Box(std::string_view text, int style, std::string_view title = kAppTitle)
      : text(text), style(style), title(title) {}
  std::string text;
  int style;
  std::string title;
  friend bool operator==(const Box&, const Box&) = default;
  friend void PrintTo(const Box& b, std::ostream* os) {
    *os << "{style " << b.style << ", \"" << b.title << "\": \"" << b.text << "\"}";
  }
};
using Boxes = std::vector<Box>;

// What was left switched when the program ended.
struct Switches {
  bool keys_suppressed = false;  // Ctrl+Alt+Del
  bool task_keys_held = false;
  bool lock_shown = false;  // as a fault handler would read it
  bool lock_screen_alive = false;
  bool hotkeys_off = false;  // the accessibility hotkeys
  friend bool operator==(const Switches&, const Switches&) = default;
  friend void PrintTo(const Switches& s, std::ostream* os) {
    *os << "{keys_suppressed " << s.keys_suppressed << ", task_keys_held " << s.task_keys_held
        << ", lock_shown " << s.lock_shown << ", lock_screen_alive " << s.lock_screen_alive
        << ", hotkeys_off " << s.hotkeys_off << "}";
  }
};

class FakeWorld;

// What a lock screen holds; it outlives the screen so tests can look back.
struct LockScreenRecord {
  bool alive = true;
  bool shown = false;
  Color background = kNotSet;
  Color picture_background = kNotSet;
  std::string picture;   // the file last loaded, empty for none
  int loads = 0;         // pictures asked for, loaded or not
  bool in_front = true;  // false: something came above it (a test sets this)
  int raises = 0;
  int shape_checks = 0;
  int fits = 0;  // the monitors read again
};

class FakeLockScreen final : public LockScreen {
 public:
  FakeLockScreen(FakeWorld& world, LockScreenRecord& record) : world_(world), record_(record) {}
  ~FakeLockScreen() override;
  bool show() override;
  void set_background(Color color) override;
  void set_picture_background(Color color) override;
  bool load_picture(const std::string& path) override;
  bool in_front() const override { return record_.in_front; }
  void raise() override;
  bool keep_shape() override;
  bool painted() override;
  void fit_to_monitors() override;

 private:
  FakeWorld& world_;
  LockScreenRecord& record_;
};

class FakeWorld final : public MainWindow,
                        public Timer,
                        public Chooser,
                        public System,
                        public LockScreenFactory,
                        public Cryptography,
                        public Watchdog,
                        public PolicySource,
                        public EventLog {
 public:
  FakeWorld() {
    // FRMmain as the window layer makes it.
    for (const FirstState& f : kFirstStates) {
      if (!f.text.empty()) texts[f.control] = std::string(f.text);
      if (f.flags & kStartsDisabled) disabled.insert(f.control);
      if (f.flags & kStartsHidden) hidden.insert(f.control);
      if (f.flags & kStartsChecked) checks.insert(f.control);
    }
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
  int shows = 0;  // each show() brings the window to the front
  bool on_top = false;
  std::optional<Control> focused;
  std::optional<Control> all_selected;  // the text box whose whole text is selected
  std::map<Control, std::string> texts;
  std::set<Control> hidden, disabled, checks;
  int slider = 1;
  Color swatch = kNotSet;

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
    ++shows;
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
  void focus(Control c) override {
    focused = c;
    record("focus " + name(c));
  }
  void select_all(Control c) override {
    all_selected = c;
    record("select_all " + name(c));
  }
  // As an edit control types: over the whole text when it is all selected,
  // else at the end (where the caret is after the logic's own changes).
  void type_into(Control c, std::string_view t) override {
    if (all_selected == c) {
      texts[c].clear();
      all_selected.reset();
    }
    texts[c] += t;
    record("type " + name(c) + " " + std::string(t));
  }
  std::string text(Control c) const override {
    auto it = texts.find(c);
    return it == texts.end() ? std::string() : it->second;
  }
  std::set<Control> secrets_read;  // the boxes read as secrets
  SecretText secret_text(Control c) const override {
    const_cast<FakeWorld*>(this)->secrets_read.insert(c);
    return SecretText(std::string_view(text(c)));
  }
  void wipe_text(Control c) override {
    texts[c].clear();
    if (all_selected == c) all_selected.reset();
    record("wipe_text " + name(c));
  }
  void set_text(Control c, std::string_view t) override {
    texts[c] = std::string(t);
    if (all_selected == c) all_selected.reset();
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

  void set_slider_value(int value) override { slider = value; }
  bool enabled(Control c) const override { return disabled.count(c) == 0; }
  bool shown(Control c) const { return hidden.count(c) == 0; }
  // The option buttons form one group: selecting one clears the others.
  void select_option(Control c) {
    for (Control o : {Control::OPTlogoff, Control::OPTreboot, Control::OPTnone}) checks.erase(o);
    checks.insert(c);
  }
  void set_checked(Control c, bool on) override {
    if (on)
      checks.insert(c);
    else
      checks.erase(c);
  }

  // ---- TMRend ----
  bool timer_running = false;
  int timer_interval = 0;
  void start(int interval_ms) override {
    timer_running = true;
    timer_interval = interval_ms;
    record("timer.start " + std::to_string(interval_ms));
  }
  void stop() override {
    timer_running = false;
    timer_interval = 0;
    record("timer.stop");
  }

  // ---- CDLG1 ----
  // What the choosers remember; a test sets them, or sets what the user picks
  // in the chooser the next time it is shown.
  Color chosen_color = kBlack;
  std::string chosen_file;
  std::optional<Color> color_to_pick;
  std::optional<std::string> file_to_pick;
  int color_chooser_shows = 0, open_chooser_shows = 0;
  void show_color() override {
    ++color_chooser_shows;
    if (color_to_pick) chosen_color = *std::exchange(color_to_pick, std::nullopt);
    record("chooser.color");
  }
  void show_open() override {
    ++open_chooser_shows;
    if (file_to_pick) chosen_file = *std::exchange(file_to_pick, std::nullopt);
    record("chooser.open");
  }
  Color color() const override { return chosen_color; }
  std::string file_name() const override { return chosen_file; }
  void remember(Color color, const std::string& file) override {
    chosen_color = color;
    chosen_file = file;
  }

  // ---- System ----
  std::deque<int> answers;  // message box answers, first asked first
  std::string command_tail;
  Size screen{19200, 14400};
  Point cursor{400, 300};
  bool keys_suppressed = false;
  bool ended = false;
  std::optional<Switches> at_end;             // taken when the program ends
  std::optional<bool> watchdog_at_end;        // left running, to lock the workstation
  Boxes boxes;                                // every message box shown, in turn
  std::vector<std::string> session_requests;  // "log_off", "reboot"
  int system_locks = 0;                       // calls of lock_workstation

  void set_key_suppression(bool on) override {
    keys_suppressed = on;
    record(on ? "keys on" : "keys off");
  }
  bool task_keys_held = false;
  bool lock_shown = false;
  bool default_desktop_input = true;
  bool lock_workstation_works = false;
  void set_task_keys_held(bool on) override {
    task_keys_held = on;
    record(on ? "hook on" : "hook off");
  }
  bool task_keys_fail = false;  // the hook cannot be put in place
  bool task_keys_failed() const override { return task_keys_held && task_keys_fail; }
  bool rules_fail = false;  // the access rules could not be set
  bool access_rules_failed() const override { return rules_fail; }
  bool hotkeys_off = false;  // the accessibility hotkeys
  void set_accessibility_hotkeys_off(bool off) override {
    hotkeys_off = off;
    record(off ? "hotkeys off" : "hotkeys on");
  }
  int hook_remakes = 0;
  void remake_task_keys_hook() override {
    ++hook_remakes;
    record("hook remade");
  }
  void set_lock_shown(bool shown) override { lock_shown = shown; }
  bool lock_workstation() override {
    ++system_locks;
    record("lock_workstation");
    return lock_workstation_works;
  }
  bool default_desktop_has_input() const override { return default_desktop_input; }
  bool desktop_switch_events = false;  // the system tells of each switch
  bool reports_desktop_switches() const override { return desktop_switch_events; }
  // ---- Watchdog ----
  // A test ends it (kill_watchdog) or freezes it as another program would.
  bool watchdog = false;  // one runs
  int watchdogs_started = 0;
  bool watchdog_starts = true;   // false: the system refuses to start one
  bool beating = false;          // beats come on their own: the thread is busy
  bool watchdog_frozen = false;  // it runs, and answers no beat
  int beats = 0;
  std::vector<std::uint8_t> watchdog_record;  // the record it holds
  int records_handed = 0;                     // at a start or an update
  void start(std::span<const std::uint8_t> bytes) override {
    record("watchdog.start");
    hand(bytes);
    if (watchdog || !watchdog_starts) return;
    watchdog = true;
    ++watchdogs_started;
  }
  void update(std::span<const std::uint8_t> bytes) override {
    record("watchdog.update");
    hand(bytes);
  }
  void hand(std::span<const std::uint8_t> bytes) {
    watchdog_record.assign(bytes.begin(), bytes.end());
    ++records_handed;
  }
  void dismiss() override {
    record("watchdog.dismiss");
    watchdog = false;
  }
  bool running() override { return watchdog; }
  void beat() override { ++beats; }
  void keep_beating(bool busy) override {
    record(busy ? "watchdog.busy" : "watchdog.idle");
    beating = busy;
  }
  bool answered() override { return watchdog && !watchdog_frozen; }
  void end() override {
    record("watchdog.end");
    watchdog = false;
    watchdog_frozen = false;
  }
  void kill_watchdog() { watchdog = false; }
  bool watchdog_told_asleep = false;
  void asleep(bool asleep) override {
    watchdog_told_asleep = asleep;
    record(asleep ? "watchdog.asleep" : "watchdog.awake");
  }
  bool ending_session = true;  // what the system says at an end-session message
  void log_off() override {
    session_requests.push_back("log_off");
    record("log_off");
  }
  bool session_ending() const override { return ending_session; }
  void reboot() override {
    session_requests.push_back("reboot");
    record("reboot");
  }
  // Runs while the next message box is open, as the box's own message loop
  // would run ticks and other events.
  std::function<void()> while_box_open;
  int message_box(std::string_view text, int style, std::string_view title) override {
    boxes.emplace_back(text, style, title);
    if (while_box_open) std::exchange(while_box_open, nullptr)();
    record("msgbox " + std::to_string(style) + " " + std::string(title) + " | " +
           std::string(text));
    if (answers.empty()) return (style & 4) ? 7 : 1;  // No, or OK
    int a = answers.front();
    answers.pop_front();
    return a;
  }
  bool command_line_taken = false;
  SecretText take_command_line() override {
    command_line_taken = true;
    return SecretText(std::string_view(command_tail));
  }
  std::uint64_t now_ms = 1'000'000;  // the clock; tests move it
  std::uint64_t milliseconds() const override { return now_ms; }
  Size screen_size() const override { return screen; }
  Point cursor_position() const override { return cursor; }
  void end_now() override {
    ended = true;
    at_end = Switches{keys_suppressed, task_keys_held, lock_shown, lock() != nullptr, hotkeys_off};
    watchdog_at_end = watchdog;
    record("end_now");
  }

  // ---- Lock screens ----
  std::vector<std::unique_ptr<LockScreenRecord>> lock_screens;  // every one ever created
  LockScreenEvents* lock_events = nullptr;                      // the live one's
  std::set<std::string> unreadable_files;
  // What the window layer reports of every lock screen; a test sets these.
  bool lock_shows = true;       // false: it cannot be shown
  bool lock_shape_kept = true;  // false: its shape cannot be put back
  bool lock_paints = true;      // false: painting it fails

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

  // ---- Cryptography ----
  // A stand-in for PBKDF2: a keyed mix of every byte of salt and password,
  // so that any two different texts hash differently, as with the real one.
  // Records the hashes made and can be made to fail.
  int hashes = 0;
  int hashes_beating = 0;  // made while beats came on their own
  std::uint64_t iterations_asked = 0;
  bool crypto_fails = false;
  // The key is the password's first bytes, zero after them: a test chooses
  // where two hashes differ.
  bool hash_is_text = false;
  std::uint8_t next_salt = 1;
  bool random(std::span<std::uint8_t> out) override {
    if (crypto_fails) return false;
    for (auto& b : out) b = next_salt++;
    return true;
  }
  bool pbkdf2(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
              std::uint64_t iterations, std::span<std::uint8_t> key) override {
    ++hashes;
    if (beating) ++hashes_beating;
    iterations_asked = iterations;
    if (crypto_fails) return false;
    if (hash_is_text) {
      for (std::size_t i = 0; i < key.size(); ++i) key[i] = i < password.size() ? password[i] : 0;
      return true;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
      std::uint64_t h = 0xcbf29ce484222325ull ^ i;  // FNV-1a, a different start per byte
      for (auto b : salt) h = (h ^ b) * 0x100000001b3ull;
      h = (h ^ 0xFF) * 0x100000001b3ull;  // salt and password apart
      for (auto b : password) h = (h ^ b) * 0x100000001b3ull;
      h ^= password.size();
      key[i] = static_cast<std::uint8_t>(h >> 24);
    }
    return true;
  }

  // ---- Group Policy ----
  // The values a test pins, by scope and name; every name the logic asked
  // for, in either scope.
  std::map<std::pair<PolicyScope, std::string>, PolicyValue> policy_values;
  mutable std::set<std::string> policy_names_read;
  void pin(PolicyScope scope, std::string_view name, std::uint32_t number) {
    policy_values[{scope, std::string(name)}] = {PolicyValue::Kind::kNumber, number, {}};
  }
  void pin(PolicyScope scope, std::string_view name, std::string_view text) {
    policy_values[{scope, std::string(name)}] = {PolicyValue::Kind::kText, 0, std::string(text)};
  }
  void unpin(PolicyScope scope, std::string_view name) {
    policy_values.erase({scope, std::string(name)});
  }
  std::optional<PolicyValue> policy_value(PolicyScope scope, std::string_view name) const override {
    policy_names_read.insert(std::string(name));
    auto it = policy_values.find({scope, std::string(name)});
    if (it == policy_values.end()) return std::nullopt;
    return it->second;
  }

  // ---- The event log ----
  std::vector<EventRecord> events;
  void report(EventRecord r) override { events.push_back(std::move(r)); }
  // The ids reported since the last call, and a fresh start.
  std::vector<EventId> take_event_ids() {
    std::vector<EventId> ids;
    for (const EventRecord& r : events) ids.push_back(r.id);
    events.clear();
    return ids;
  }

  static std::string name(Control c) { return std::string(control_name(c)); }
};

inline FakeLockScreen::~FakeLockScreen() {
  record_.alive = false;
  world_.lock_events = nullptr;
  world_.record("lock.destroy");
}
inline bool FakeLockScreen::show() {
  record_.shown = true;
  world_.record("lock.show");
  return world_.lock_shows;
}
inline bool FakeLockScreen::keep_shape() {
  ++record_.shape_checks;
  return world_.lock_shape_kept;
}
inline bool FakeLockScreen::painted() { return world_.lock_paints; }
inline void FakeLockScreen::fit_to_monitors() {
  ++record_.fits;
  world_.record("lock.fit");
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
  ++record_.raises;
  world_.record("lock.raise");
}
inline bool FakeLockScreen::load_picture(const std::string& path) {
  ++record_.loads;
  world_.record("lock.load " + path);
  if (world_.unreadable_files.count(path)) return false;
  record_.picture = path;
  return true;
}

}  // namespace holdrim::unit
