"""The program's own texts that several end-to-end test files compare, and
the plain values they share."""

import harness

BLACK = (0, 0, 0)
SCREEN = [0, 0, *harness.SCREEN_SIZE]

INITIAL_MESSAGE = ("Password Incorrect, This Action has been recorder and it will be reported "
                   "to this computers Owner.")
BUILT_IN_MESSAGE = ("The password given is wrong, type the password and try again. This logon "
                    "attempt has been logged and will be reported to the owner.")
NO_ATTEMPTS = 'There were "NO" attempts at accessing your system'
LOAD_ERROR = ("There was an error opening the select bmp graphic file, insure the file is "
              "valid and you have security rites to open this file.")


def attempts_text(count):
    return (f"There were {count} unsucesfull password cracking attempts at gaining access "
            "to your computer.")
