"""FRMmain's layout as the program must show it, and checks of it from outside.

Positions and sizes are twips (1/1440 inch); positions of a frame's controls
are relative to the frame. On screen they become pixels at the system DPI.
"""

from harness import twips_to_px

WIDTH = 6075
COLLAPSED_HEIGHT = 2190
EXPANDED_HEIGHT = 6375
CAPTION = "Holdrim2 Windoze 95 System Lock."

# name: (container, left, top, width, height); width None: a label that sizes
# to its text, so only its place is fixed.
CONTROLS = {
    "IMGspider": ("main", 0, 0, 2010, 1755),
    "LBLtitle": ("main", 2220, 0, None, None),
    "IMGLogo": ("main", 5340, 360, 480, 480),
    "LBLpwd1": ("main", 2220, 420, 810, 375),
    "TXTpwd1": ("main", 3120, 480, 1335, 315),
    "CMDtest": ("main", 4560, 480, 675, 330),
    "LBLpwd2": ("main", 2220, 840, 795, 435),
    "TXTpwd2": ("main", 3120, 900, 1335, 330),
    "CMDset": ("main", 4560, 900, 1275, 330),
    "CMDlock": ("main", 2160, 1380, 800, 330),
    "CMDunlocksys": ("main", 2160, 1380, 800, 330),
    "CMDoptions": ("main", 3120, 1380, 800, 330),
    "CMDabout": ("main", 4080, 1380, 800, 330),
    "CMDexit": ("main", 5040, 1380, 800, 330),
    "LBLme": ("main", 600, 1560, None, None),
    "FRAmessage": ("main", 60, 1860, 2895, 1215),
    "CHKmessage": ("FRAmessage", 180, 240, 2535, 375),
    "TXTmessage": ("FRAmessage", 480, 720, 2235, 285),
    "FRAbg": ("main", 3000, 1860, 2895, 1215),
    "LBLgfx": ("FRAbg", 120, 240, 2655, 375),
    "CMDcolor": ("FRAbg", 240, 720, 800, 330),
    "PICcolor": ("FRAbg", 1140, 720, 350, 330),
    "CMDbmp": ("FRAbg", 1860, 720, 800, 330),
    "FRAsystem": ("main", 60, 3120, 3975, 2235),
    "LBLtime": ("FRAsystem", 180, 240, 3675, 435),
    "OPTlogoff": ("FRAsystem", 180, 780, 2235, 255),
    "Slider1": ("FRAsystem", 2340, 840, 1515, 435),
    "OPTreboot": ("FRAsystem", 180, 1080, 2235, 195),
    "OPTnone": ("FRAsystem", 180, 1500, 1095, 195),
    "CMDlogoff": ("FRAsystem", 180, 1800, 1755, 315),
    "CMDreboot": ("FRAsystem", 2040, 1800, 1755, 315),
    "FRActrl": ("main", 4140, 3120, 1755, 1755),
    "LBLd": ("FRActrl", 120, 240, 1575, 675),
    "CMDd": ("FRActrl", 180, 900, 1455, 330),
    "CMDe": ("FRActrl", 180, 1320, 1455, 330),
    "CMDok": ("main", 3120, 5520, 800, 330),
    "CMDcancel": ("main", 4080, 5520, 800, 330),
    "CMDapply": ("main", 5040, 5520, 800, 330),
}

UPPER_BAND = [name for name, (container, _, top, _, _) in CONTROLS.items()
              if container == "main" and top < 1860]

# The tab order; while collapsed with no password set, Tab visits only the
# enabled, visible controls of the upper band.
TAB_ORDER = ["CMDexit", "CMDoptions", "CMDlock", "CMDabout", "TXTpwd1", "TXTpwd2", "CMDtest",
             "CMDset", "CMDapply", "CMDcancel", "CMDok", "CHKmessage", "TXTmessage", "CMDcolor",
             "CMDbmp", "PICcolor", "CMDreboot", "CMDlogoff", "OPTlogoff", "OPTreboot",
             "OPTnone", "Slider1", "CMDd", "CMDe", "CMDunlocksys"]


def expected_window_rect(dpi, screen_width_px, screen_height_px, height=COLLAPSED_HEIGHT):
    """(left, top, width, height) in pixels: left = sw/2 - w/2 and top =
    sh/2 - 1.5 h, computed on twips."""
    sw = screen_width_px * 1440.0 / dpi
    sh = screen_height_px * 1440.0 / dpi
    left = sw / 2 - WIDTH / 2
    top = sh / 2 - 1.5 * height
    return tuple(twips_to_px(v, dpi) for v in (left, top, WIDTH, height))


def layout_mismatches(controls, dpi, tolerance=1.0):
    """Every place where the controls (Session.controls()) differ from the
    layout by more than the tolerance in pixels, as readable lines."""
    problems = []
    for name, (container, left, top, width, height) in CONTROLS.items():
        control = controls.get(name)
        if control is None:
            problems.append(f"{name}: missing")
            continue
        x, y, w, h = control["client"]
        if container != "main":
            frame = controls.get(container)
            if frame is None:
                problems.append(f"{name}: its frame {container} is missing")
                continue
            x -= frame["client"][0]
            y -= frame["client"][1]
        actual = {"left": x, "top": y, "width": w, "height": h}
        wanted = {"left": left, "top": top, "width": width, "height": height}
        for what, twips in wanted.items():
            if twips is None:
                continue
            px = twips_to_px(twips, dpi)
            if abs(actual[what] - px) > tolerance:
                where = f" in {container}" if container != "main" else ""
                problems.append(f"{name}{where}: {what} {actual[what]} px, "
                                f"wanted {px:.2f} ({twips} twips)")
    return problems
