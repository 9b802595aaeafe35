// The program's own texts, exactly as the user sees them. Several keep the
// original wording and spelling on purpose: users and their documentation
// quote them.
#pragma once

#include <string_view>

namespace holdrim::text {

// The start of TXTmessage, and the wrong-password answer until Ok or Apply
// stores another.
inline constexpr std::string_view kInitialWrongPasswordMessage =
    "Password Incorrect, This Action has been recorder and it will be reported to this "
    "computers Owner.";

// Start-up notice: five paragraphs, the first two parted by two line feeds,
// the rest by CR LF. Paragraph 3 keeps its two spaces after "happen i".
inline constexpr std::string_view kNoticeTitle = "Holdrim Disclaimer and Legal Notice.";
inline constexpr std::string_view kNotice =
    " "
    "\n\n"
    "This message is a legal agreement between the user (you) and the author of this software. "
    "If you click yes then you fully agree to the follwing legal disclaimers. "
    "\r\n"
    "1. I as and end user know that this program amy corrupt my data or damage my computer "
    "hardware, if either of these things may happen i  (the end user are fully responsible for "
    "the repairs, replacement or lost time that this program may have caused. "
    "\r\n"
    "2. I as and end user may not take legal action against this software author for any reason "
    "due to any actions that may have been caused by this program. "
    "\r\n"
    "";

// Password setting.
inline constexpr std::string_view kNewPasswordEmpty =
    "Please enter a password in the \"New password\" and confirm that password in the \"Confirm "
    "Password\" text boxes. You are not allowed to have a blank password.";
inline constexpr std::string_view kConfirmPasswordEmpty =
    "The Confirm Password text box is empty. it is vital that you retype your password so that "
    "it can be confirmed in order to continue.";
inline constexpr std::string_view kPasswordsDiffer =
    "The confirmation of your password was not the same, you may have typed the password "
    "incorrectly. Please be sure to remember your password.";
inline constexpr std::string_view kPasswordConfirmed =
    "The password is confirmed as being the same. You can now set your password.";
inline constexpr std::string_view kPasswordSet =
    "Your new password has been set. please remember your password and save your work before "
    "locking your system.";

// Locking and unlocking.
inline constexpr std::string_view kNewPasswordLabel = "New Password:";
inline constexpr std::string_view kEnterPasswordLabel = "Enter Password:";
inline constexpr std::string_view kBuiltInWrongPasswordMessage =
    "The password given is wrong, type the password and try again. This logon attempt has been "
    "logged and will be reported to the owner.";
// "There were " + count + kAttemptsAfter
inline constexpr std::string_view kAttemptsBefore = "There were ";
inline constexpr std::string_view kAttemptsAfter =
    " unsucesfull password cracking attempts at gaining access to your computer.";
inline constexpr std::string_view kNoAttempts =
    "There were \"NO\" attempts at accessing your system";
// In LBLpwd1's place while a wrong guess's wait runs: "Wait " + seconds + " s".
inline constexpr std::string_view kWaitBefore = "Wait ";
inline constexpr std::string_view kWaitAfter = " s";

// A command-line password that could never be typed into the password box
// is not set: these say why. (The box's limit is kTextLimit.)
inline constexpr std::string_view kCommandLinePasswordTooLong =
    "The password on the command line was not set: it is longer than the 4096 characters the "
    "password box takes, so it could never be typed to unlock. Type a password into the two "
    "boxes, then Test and Set Password it.";
inline constexpr std::string_view kCommandLinePasswordUntypeable =
    "The password on the command line was not set: it holds a Tab or another control "
    "character, which cannot be typed into the password box, so it could never be typed to "
    "unlock. Type a password into the two boxes, then Test and Set Password it.";

// What holds the lock failed at Lock or since: the system's own lock has
// been asked for, and the program stays locked behind it.
inline constexpr std::string_view kCoverNotShown =
    "Holdrim2 could not show its lock screen over the whole screen, so it has asked for the "
    "system's own lock.";
inline constexpr std::string_view kCoverNotPainted =
    "Holdrim2 could not paint its lock screen, so it has asked for the system's own lock.";
inline constexpr std::string_view kTaskKeysNotHeld =
    "Holdrim2 could not hold back the task-switching keys (Alt+Tab, the Windows keys), so it has "
    "asked for the system's own lock.";
inline constexpr std::string_view kAccessRulesNotSet =
    "Holdrim2 could not set the access rules that keep other programs from ending or stopping "
    "it, so it has asked for the system's own lock.";

// Options panel.
inline constexpr std::string_view kMessageTextEmpty =
    "No text was entered in the messages to display when an incorrect password is given.";
inline constexpr std::string_view kPictureLoadFailed =
    "There was an error opening the select bmp graphic file, insure the file is valid and you "
    "have security rites to open this file.";
// "Logoff after " + minutes + kMinutesAfter, likewise for reboot.
// OPTlogoff's and OPTreboot's captions until the slider is first moved.
inline constexpr std::string_view kLogoffAfterUnset = "Logoff after ? minutes.";
inline constexpr std::string_view kRebootAfterUnset = "Reboot after ? minutes.";
inline constexpr std::string_view kLogoffAfterBefore = "Logoff after ";
inline constexpr std::string_view kRebootAfterBefore = "Reboot after ";
inline constexpr std::string_view kMinutesAfter = " minutes.";

// Immediate actions.
inline constexpr std::string_view kConfirmLogoff = "Are you sure that you want to Logoff Windows?";
inline constexpr std::string_view kConfirmLogoffTitle = "Logoff Windows Confirmation.";
inline constexpr std::string_view kConfirmReboot =
    "Are you sure that you want to Reboot your System?";
inline constexpr std::string_view kConfirmRebootTitle = "Reboot your System Confirmation.";
// FRMmain's heading (LBLtitle) and About's text name the version of the
// build; a unit test holds both to it.
inline constexpr std::string_view kTitle = "Holdrim 2.0.1 (beta).";
inline constexpr std::string_view kAbout = "Holdrim 2.0.1 (beta).\r\nBy Pellowan.";

// Beside a password box with the focus while Caps Lock is on, where the
// system itself shows no such warning.
inline constexpr std::string_view kCapsLockWarning =
    "Caps Lock is on: the password may come out wrong.";

// What a screen reader announces for the controls that have no label of
// their own just before them.
inline constexpr std::string_view kMessageBoxName = "Message shown for a wrong password";
inline constexpr std::string_view kSliderName = "Minutes until the log-off or reboot";
inline constexpr std::string_view kSwatchName = "Lock screen colour";

}  // namespace holdrim::text
