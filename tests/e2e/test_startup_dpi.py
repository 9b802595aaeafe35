"""The main window as it first shows at 144 DPI: sizes and places in pixels
follow the DPI."""

import harness
import test_startup


class MainWindowAt144Dpi(test_startup.MainWindowTest):
    dpi = 144


if __name__ == "__main__":
    harness.main()
