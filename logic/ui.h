// The seam between the program's logic and the platform.
//
// Everything the handlers need from the windows and the operating system is
// declared here in the program's own words. windows/ and services/ implement
// these classes with Win32; the unit tests implement them with recording fakes.
// No Windows type appears here, so this header builds anywhere.
//
// Texts are UTF-8. Positions and sizes of windows are twips (1/1440 inch)
// unless a name says pixels. Colours are 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "logic/controls.h"
#include "logic/events.h"
#include "logic/secret_text.h"

namespace holdrim {

using Color = std::uint32_t;  // 0x00BBGGRR
constexpr Color kBlack = 0x00000000;

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle on the screen in twips; right and bottom lie just outside it.
struct Rect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Control: every control of FRMmain, in logic/controls.h.

// FRMmain as the handlers see it.
class MainWindow {
 public:
  virtual ~MainWindow() = default;

  // Outer size and place (frame and caption included), in twips.
  virtual double width() const = 0;
  virtual double height() const = 0;
  virtual void set_width(double twips) = 0;
  virtual void set_height(double twips) = 0;
  virtual void move(double left, double top) = 0;
  // The strip along the window's top that a person drags it by: the
  // caption with the frame around it, full width, on the screen.
  virtual Rect title_bar() const = 0;
  // The work area (the screen without the task bar) of the monitor the
  // window is on, or of the nearest one when it is on none.
  virtual Rect work_area() const = 0;

  // show() also brings the window in front of every other window of the
  // program (the lock screen included) and activates it.
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual bool visible() const = 0;
  // While locked the prompt must stay above the cover and above other
  // programs' windows.
  virtual void set_always_on_top(bool on) = 0;
  virtual void focus(Control c) = 0;
  // Selects the whole text of a text box, so that typing replaces it.
  virtual void select_all(Control c) = 0;
  // Types text into a text box at its caret, as the keyboard would: over
  // the selection, within the box's limit.
  virtual void type_into(Control c, std::string_view text) = 0;

  // Text of a text box, caption of anything else.
  virtual std::string text(Control c) const = 0;
  // The text of a password box, read without leaving a copy behind.
  virtual SecretText secret_text(Control c) const = 0;
  // Empties a password box, its text overwritten first so that the box's
  // own buffer does not keep it.
  virtual void wipe_text(Control c) = 0;
  virtual void set_text(Control c, std::string_view text) = 0;
  virtual void set_visible(Control c, bool visible) = 0;
  virtual void set_enabled(Control c, bool enabled) = 0;
  virtual bool enabled(Control c) const = 0;
  // Checked state of CHKmessage, selected state of the option buttons.
  virtual bool checked(Control c) const = 0;
  virtual int slider_value() const = 0;            // Slider1
  virtual void set_swatch_color(Color color) = 0;  // PICcolor background
  // For a program started again as it was: CHKmessage's or an option
  // button's state (only that button's), and Slider1's value.
  virtual void set_checked(Control c, bool checked) = 0;
  virtual void set_slider_value(int value) = 0;
};

// Events of FRMmain's controls, delivered by the window layer.
class MainWindowEvents {
 public:
  virtual ~MainWindowEvents() = default;
  virtual void on_click(Control c) = 0;
  virtual void on_key_down(Control c) = 0;
  virtual void on_mouse_down(Control c) = 0;
  // Enter in a text box. (Enter on a focused button is its click.)
  virtual void on_enter(Control c) = 0;
  // A text box's text changed, or the slider was moved.
  virtual void on_change(Control c) = 0;
  // Someone is at the window: a key went down in it (no cursor), or the
  // mouse moved over it (the cursor's screen position in pixels, only ever
  // compared: a window that appears under a still cursor is sent a move).
  virtual void on_user_input(std::optional<Point> cursor) = 0;
};

// TMRend. The tick arrives through TimerEvents.
class Timer {
 public:
  virtual ~Timer() = default;
  // Runs with the given interval from now on (a running timer restarts).
  virtual void start(int interval_ms) = 0;
  // Interval 0, disabled.
  virtual void stop() = 0;
};

class TimerEvents {
 public:
  virtual ~TimerEvents() = default;
  virtual void on_tick() = 0;
};

// CDLG1: one colour chooser and one file-open chooser that remember their
// last result for the whole run. The fixed titles and filters belong to the
// implementation.
class Chooser {
 public:
  virtual ~Chooser() = default;
  // Modal; return when the chooser closes, chosen or cancelled.
  virtual void show_color() = 0;
  virtual void show_open() = 0;
  virtual Color color() const = 0;            // black until chosen
  virtual std::string file_name() const = 0;  // empty until chosen
  // What a program started again remembers from the run before.
  virtual void remember(Color color, const std::string& file_name) = 0;
};

// FRMlock, the full-screen cover. Created hidden; destroyed by destroying the
// object. Key suppression is not its business: the logic switches it around
// creation and destruction.
class LockScreen {
 public:
  virtual ~LockScreen() = default;
  // Modeless, in front of everything, on every monitor. false: it could not
  // be made or shown everywhere.
  virtual bool show() = 0;
  virtual void set_background(Color color) = 0;          // the window
  virtual void set_picture_background(Color color) = 0;  // PIClock
  // Loads a picture file into PIClock. false: the file could not be loaded
  // as a picture, and PIClock keeps what it had.
  virtual bool load_picture(const std::string& path) = 0;
  // Once shown: true while it is still shown in its place and size, no window
  // of another program lies above it, and the keyboard is with the program.
  virtual bool in_front() const = 0;
  // Shows it again in its place and size, above every other window, and
  // gives it the keyboard.
  virtual void raise() = 0;
  // Once shown: puts back at once whatever another program changed of its
  // shape (its window region, styles and extended styles, parent and owner),
  // on every monitor. false: something could not be put back.
  virtual bool keep_shape() = 0;
  // Once shown, called once a tick: false when painting it failed, or when
  // it still waited to be painted at the last call and still does.
  virtual bool painted() = 0;
  // The monitors read again, as after a change of them: FRMlock fills the
  // primary one, each further one has its cover, a gone one's cover goes.
  virtual void fit_to_monitors() = 0;
};

// Mouse and key events of the lock screen, delivered by the window layer.
// Positions are the cursor's screen position in pixels, only ever compared.
class LockScreenEvents {
 public:
  virtual ~LockScreenEvents() = default;
  virtual void on_background_mouse_move(Point cursor) = 0;
  // A key went down while the lock screen had the keyboard. The key itself
  // goes no further.
  virtual void on_key() = 0;
  // What that key typed, after its on_key (UTF-8; one character, or the
  // several a keyboard layout makes of one key). repeated: typed by the
  // key's auto-repeat while it is held. Keys that type nothing (modifiers,
  // arrows, dead keys waiting for the next one) come without it.
  virtual void on_typed(std::string_view text, bool repeated) = 0;
  virtual void on_background_click() = 0;
  virtual void on_picture_click() = 0;
  // Something may have put the shown lock screen out of front: another
  // program's window took the keyboard, or the cover itself was moved,
  // hidden or deactivated.
  virtual void on_disturbed() = 0;
};

class LockScreenFactory {
 public:
  virtual ~LockScreenFactory() = default;
  virtual std::unique_ptr<LockScreen> create(LockScreenEvents& events) = 0;
};

// Message box styles: sums of the standard codes.
namespace style {
constexpr int kOk = 0;
constexpr int kStop = 16;
constexpr int kQuestion = 32;
constexpr int kInformation = 64;
constexpr int kYesNoStopDefaultNo = 276;  // 4 + 16 + 256
}  // namespace style
constexpr int kAnswerYes = 6;
constexpr std::string_view kAppTitle = "Holdrim2";

// The operating system's services.
class System {
 public:
  virtual ~System() = default;
  // Ctrl+Alt+Del suppression through the screen-saver-running parameter.
  virtual void set_key_suppression(bool on) = 0;
  // The low-level keyboard hook that holds the task-switching keys back
  // (Alt+Tab, the Windows keys...), on a thread of its own that puts it in
  // place moments after the call.
  virtual void set_task_keys_held(bool on) = 0;
  // true once the hook last asked for could not be put in place: its thread
  // or the hook itself could not be made.
  virtual bool task_keys_failed() const = 0;
  // true when the access rules that keep the user's other programs from
  // ending, suspending or reading the program could not be set: the
  // process's own, at its start, or a thread's, at its start or at the last
  // Lock.
  virtual bool access_rules_failed() const = 0;
  // While the keys are held: the hook made again, in place of one that the
  // system may have removed without a word (Windows removes a low-level
  // hook that does not answer in time, as when the program stood still).
  // The new one is in place before the old one goes.
  virtual void remake_task_keys_hook() = 0;
  // The hotkeys of the system's accessibility features that open windows
  // above every other (five presses of Shift, Num Lock held...): off, those
  // that were on are switched off; on, those are switched back. The features
  // themselves stay as they are. A broken process's end switches them back
  // too.
  virtual void set_accessibility_hotkeys_off(bool off) = 0;
  // Whether the lock screen is shown: a fault while it is shown ends in the
  // system's own lock. Kept where a broken process can still read it.
  virtual void set_lock_shown(bool shown) = 0;
  // The system's own lock of the workstation. false: it did not lock.
  virtual bool lock_workstation() = 0;
  // false while another desktop than the user's default one takes the input
  // (the secure desktop of Ctrl+Alt+Del, say).
  virtual bool default_desktop_has_input() const = 0;
  // true where the system tells of every switch of the input desktop
  // (SystemEvents::on_desktop_switch), so that the tick need not look.
  virtual bool reports_desktop_switches() const = 0;
  // Ask for the end of the session; the program goes on until the session
  // really ends (SystemEvents::on_end_session), which another program may
  // refuse.
  virtual void log_off() = 0;
  virtual void reboot() = 0;
  // true while the system is ending the session. The end-session message
  // alone proves nothing: any program can send it.
  virtual bool session_ending() const = 0;
  // Modal, owned by the active window. Returns the answer (6 is Yes).
  virtual int message_box(std::string_view text, int style, std::string_view title) = 0;
  // The whole argument text after the program name; empty when none.
  // Taking it overwrites the process's own copies of its command line, so
  // that a program that reads them later does not find the password.
  virtual SecretText take_command_line() = 0;
  // Milliseconds of a clock that only goes forward (since the system
  // started, say); only differences are read. No other program can move it,
  // unlike the timer's ticks, which another program can post.
  virtual std::uint64_t milliseconds() const = 0;
  virtual Size screen_size() const = 0;       // twips
  virtual Point cursor_position() const = 0;  // screen pixels
  // Ends the process. Fakes record the call and return; callers return
  // straight after it.
  virtual void end_now() = 0;
};

// The system's own cryptography, for the password: only a salted, slow hash
// of it is kept.
class Cryptography {
 public:
  virtual ~Cryptography() = default;
  // Fills `out` with random bytes fit for a salt. false: it could not.
  virtual bool random(std::span<std::uint8_t> out) = 0;
  // PBKDF2-HMAC-SHA256 of `password` and `salt` over `iterations` rounds,
  // filling `key`. false: it could not, and `key` means nothing.
  virtual bool pbkdf2(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                      std::uint64_t iterations, std::span<std::uint8_t> key) = 0;
};

// Where an administrator pins the program's options: the values under
// Software\Policies\Holdrim2 of the machine and of the user, as the
// system's Group Policy writes them.
enum class PolicyScope { kMachine, kUser };

// A value as it is stored: a number (a 32-bit DWORD), a text (an expandable
// text comes expanded), or of some other type, which no policy takes.
struct PolicyValue {
  enum class Kind { kNumber, kText, kOther };
  Kind kind = Kind::kOther;
  std::uint32_t number = 0;
  std::string text;  // UTF-8
};

class PolicySource {
 public:
  virtual ~PolicySource() = default;
  // The value of that name in that scope; nothing when there is none.
  virtual std::optional<PolicyValue> policy_value(PolicyScope scope,
                                                  std::string_view name) const = 0;
};

// The system's event log. report() hands the record over and returns at
// once: the writing never holds up the lock or the prompt.
class EventLog {
 public:
  virtual ~EventLog() = default;
  virtual void report(EventRecord record) = 0;
};

// Events of the session, delivered by the window and service layers.
class SystemEvents {
 public:
  virtual ~SystemEvents() = default;
  // The session's end was decided: ending is true when it really ends now,
  // false when it was cancelled (someone refused).
  virtual void on_end_session(bool ending) = 0;
  // The input desktop may have changed.
  virtual void on_desktop_switch() = 0;
  // The system is going to sleep or to hibernate, or has woken from either.
  // Any program can send the messages that tell of them, so neither opens
  // anything.
  virtual void on_suspend() = 0;
  virtual void on_wake() = 0;
  // The watchdog's process ended. (Told only by the message loop, but the
  // logic looks for itself before it acts.)
  virtual void on_watchdog_ended() = 0;
  // The watchdog, told to leave, asks: true once the right password has
  // ended the lock, by the logic's own record. (Any program can ask.)
  virtual bool lock_over() const = 0;
  // The system says its settings changed, Group Policy's among them: the
  // policy is read again.
  virtual void on_policy_changed() = 0;
};

}  // namespace holdrim
