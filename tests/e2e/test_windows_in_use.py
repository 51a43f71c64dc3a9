#!/usr/bin/python3
"""The dialogs and windows as a person meets them under a window manager: the buttons' tooltips
and keys, Esc on About, the size menu opened by its key at its button, Enter in the
configuration panel and on the options does nothing, disabled boxes stay legible, the framed
windows stand centred frame and all, the Upgrade window's texts fit their boxes, the video window
outlives Alt+F4 and cannot be moved, a typed missing file in the Open dialog is refused with the
program's own message and sound, and a failure message stands above the transfer banner with
its title shown whole."""
import ctypes
import ctypes.util
import os
import re
import struct
import subprocess
import time

import pyatspi

from harness import (accessible_nodes, check, make_clip, pack, picture_varies, run_scenarios,
                     wait_for)
from test_message_road import message_for, play_until_running, quit_to_dialog

SCREEN = (1280, 1024)


def x11(*args):
    return subprocess.run(list(args), capture_output=True, text=True, check=True).stdout


def window_id(title):
    """The X window of the program's window with this title."""
    found = wait_for(f"the window {title!r}",
                     lambda: x11("xdotool", "search", "--name", f"^{re.escape(title)}$").split())
    return found[0]


def window_property(window, name):
    return x11("xprop", "-id", window, name)


def frame_rectangle(window):
    """The window with its frame, as the window manager placed it: left, top, width, height."""
    geometry = x11("xwininfo", "-id", window)
    left = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", geometry).group(1))
    top = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", geometry).group(1))
    width = int(re.search(r"Width:\s+(\d+)", geometry).group(1))
    height = int(re.search(r"Height:\s+(\d+)", geometry).group(1))
    extents = re.search(r"= (\d+), (\d+), (\d+), (\d+)",
                        window_property(window, "_NET_FRAME_EXTENTS"))
    frame_left, frame_right, frame_top, frame_bottom = (
        map(int, extents.groups()) if extents else (0, 0, 0, 0))
    return (left - frame_left, top - frame_top, width + frame_left + frame_right,
            height + frame_top + frame_bottom)


def check_centred(title):
    """Equal margins, frame included, left and right and at top and bottom of the screen."""
    window = window_id(title)

    def margins():
        left, top, width, height = frame_rectangle(window)
        return left, SCREEN[0] - left - width, top, SCREEN[1] - top - height

    def centred():
        left, right, top, bottom = margins()
        return abs(left - right) <= 2 and abs(top - bottom) <= 2

    # The window manager frames the window a moment after it is shown, and the program then
    # centres it again.
    try:
        wait_for(f"{title} to stand centred", centred, timeout=5)
    except AssertionError:
        left, right, top, bottom = margins()
        check(False, f"{title}: margins left {left}, right {right}, top {top}, bottom {bottom}")


def check_no_title_buttons(title):
    """The window manager puts no frame, and so no button, round the dialog, which draws its
    own caption; the dialog stays out of the task bar."""
    window = window_id(title)
    extents = window_property(window, "_NET_FRAME_EXTENTS")
    check(re.search(r"= 0, 0, 0, 0", extents) or "not found" in extents,
          f"{title}: the window manager frames it: {extents.strip()}")
    check("_NET_WM_STATE_SKIP_TASKBAR" in window_property(window, "_NET_WM_STATE"),
          f"{title}: it is listed in the task bar")


def gray_levels(image, x, y, width, height):
    """The grey levels (0-255) of a region of a screenshot, row by row."""
    raw = subprocess.run(["convert", str(image), "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                          "-colorspace", "Gray", "-depth", "8", "gray:-"],
                         capture_output=True, check=True).stdout
    return [list(raw[row * width:(row + 1) * width]) for row in range(height)]


def luminance(level):
    value = level / 255
    return value / 12.92 if value <= 0.03928 else ((value + 0.055) / 1.055) ** 2.4


def text_contrast(image, extents):
    """The contrast ratio of a box's darkest (text) pixels against its commonest (background)."""
    x, y, width, height = extents
    levels = [v for row in gray_levels(image, x + 3, y + 3, width - 6, height - 6) for v in row]
    background = max(set(levels), key=levels.count)
    text = min(levels)
    return (luminance(background) + 0.05) / (luminance(text) + 0.05)


def ink_rows(image, extents, background_tolerance=40):
    """Which rows of a box carry text: rows with pixels far from the box's commonest level."""
    x, y, width, height = extents
    rows = gray_levels(image, x, y, width, height)
    levels = [v for row in rows for v in row]
    background = max(set(levels), key=levels.count)
    return [any(abs(v - background) > background_tolerance for v in row) for row in rows]


def visible_part(extents, window):
    """The part of a control's box that lies inside its window."""
    left, top = max(extents[0], window[0]), max(extents[1], window[1])
    right = min(extents[0] + extents[2], window[0] + window[2])
    bottom = min(extents[1] + extents[3], window[1] + window[3])
    return left, top, right - left, bottom - top


def check_text_inside(image, name, extents, lines):
    """The text of a box shows all its lines, none cut at the box's edges."""
    rows = ink_rows(image, extents)
    bands = sum(1 for i, ink in enumerate(rows) if ink and (i == 0 or not rows[i - 1]))
    check(not rows[0] and not rows[-1],
          f"{name}: its text touches the top or bottom edge of its box {extents}: {rows}")
    check(bands == lines, f"{name}: {bands} lines of text shown, {lines} expected")


class FileWatch:
    """Tells whether a file has been opened since the watch began (inotify IN_OPEN)."""
    IN_OPEN = 0x20
    IN_NONBLOCK = 0o4000

    def __init__(self, path):
        self.libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.fd = self.libc.inotify_init1(self.IN_NONBLOCK)
        check(self.fd >= 0, "inotify is not available")
        check(self.libc.inotify_add_watch(self.fd, os.fsencode(path), self.IN_OPEN) >= 0,
              f"cannot watch {path}")

    def opened(self):
        try:
            data = os.read(self.fd, 4096)
        except BlockingIOError:
            return False
        return any(struct.unpack_from("iIII", data, offset)[1] & self.IN_OPEN
                   for offset in range(0, len(data), 16) if offset + 16 <= len(data))

    def close(self):
        os.close(self.fd)


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class ScreenGrabber:
    """Grabs a region of the screen straight from the X server, fast enough to see each step
    of an animation."""
    Z_PIXMAP = 2

    def __init__(self):
        self.xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.xlib.XGetImage.restype = ctypes.POINTER(XImage)
        self.xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.xlib.XFree.argtypes = [ctypes.c_void_p]
        self.xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.display = self.xlib.XOpenDisplay(os.environb[b"DISPLAY"])
        check(self.display, "cannot open the display")
        self.root = self.xlib.XDefaultRootWindow(self.display)

    def grab(self, x, y, width, height):
        """The region's pixels as 32-bit words, row by row (0x00RRGGBB)."""
        image = self.xlib.XGetImage(self.display, self.root, x, y, width, height, 0xFFFFFFFF,
                                    self.Z_PIXMAP)
        rows = image.contents
        data = ctypes.string_at(rows.data, rows.bytes_per_line * height)
        pixels = [struct.unpack_from(f"<{width}I", data, row * rows.bytes_per_line)
                  for row in range(height)]
        self.xlib.XFree(rows.data)
        self.xlib.XFree(image)
        return pixels

    def close(self):
        self.xlib.XCloseDisplay(self.display)


def about_and_upgrade(scenario):
    """About and Upgrade open centred, frame included; Tab to OK and Enter closes About; the
    Upgrade window's texts lie wholly inside their boxes."""
    player = scenario.start(make_clip(scenario.root / "clip.asf", seconds=30))
    player.wait_text("lblMsg", lambda t: t == "Playing")
    player.click("gp(5)")
    player.find("frmAbout")
    check_centred("About Kestova Mail Player")
    player.key("Return")
    player.find("frmAboutKTW")
    check_centred("Upgrade to Kestova Viewer")
    time.sleep(0.3)
    shot = scenario.screenshot("upgrade")
    text1 = player.find("Text1")
    scroll_bars = [node for node in accessible_nodes(text1) if node.getRoleName() == "scroll bar"
                   and node.getState().contains(pyatspi.STATE_SHOWING)]
    check(not scroll_bars, "Text1 shows a scroll bar")
    window = player.extents("frmAboutKTW")
    for name, lines in (("Label1", 1), ("Label2", 1), ("Text1", 5), ("Label4", 2)):
        check_text_inside(shot, name, visible_part(player.extents(name), window), lines)

    # The focused button takes Enter: Tab from Upgrade to OK, Enter closes About alone.
    subprocess.run(["xdotool", "windowactivate", "--sync", window_id("About Kestova Mail Player")],
                   check=True)
    player.key("Tab")
    player.key("Return")
    wait_for("About to close", lambda: not player.exists("frmAbout"))
    check(player.exists("frmAboutKTW"), "OK on About closed the Upgrade window too")
    check(player.running(), "the program ended")


def tooltip_shown(player):
    """The text of the tooltip that shows, if one does."""
    app = player.application()
    for node in accessible_nodes(app) if app else ():
        try:
            if node.getRoleName() == "tool tip" and node.getState().contains(pyatspi.STATE_SHOWING):
                return node.name
        except Exception:
            continue
    return None


def visible_windows(player):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(player.process.pid)],
                           capture_output=True, text=True).stdout.split()
    return set(found)


def window_rectangle(window):
    geometry = x11("xwininfo", "-id", window)
    return tuple(int(re.search(pattern, geometry).group(1)) for pattern in (
        r"Absolute upper-left X:\s+(-?\d+)", r"Absolute upper-left Y:\s+(-?\d+)",
        r"Width:\s+(\d+)", r"Height:\s+(\d+)"))


def keys_and_tooltips(scenario):
    """A pointer resting on a picture button shows its action and key; the slider is named
    Position; Z opens the size menu at its button wherever the pointer is; Esc closes About as
    its OK does."""
    player = scenario.start(make_clip(scenario.root / "clip.asf", seconds=30))
    player.wait_text("lblMsg", lambda t: t == "Playing")
    check(player.find("hs").name == "Position", f"the slider is named {player.find('hs').name!r}")
    tips = [("gp(0)", "Play from start (Home)"), ("gp(2)", "Pause (Space)"),
            ("gp(3)", "Picture size (Z)"), ("gp(4)", "Quit (Esc)"), ("gp(5)", "About (F1)")]
    for button, tip in tips:
        left, top, width, height = player.extents(button)
        subprocess.run(["xdotool", "mousemove", "--sync", str(left + width // 2),
                        str(top + height // 2)], check=True)
        shown = wait_for(f"the tooltip of {button}", lambda: tooltip_shown(player) == tip and tip,
                         timeout=10)
        check(shown == tip, f"{button}: tooltip {shown!r}")
    scenario.screenshot("tooltip")

    # The menu is a window of its own, outside the accessible tree: it is the window that the
    # key brings up.
    subprocess.run(["xdotool", "mousemove", "--sync", "20", "20"], check=True)
    before = visible_windows(player)
    player.key("z")
    menu_window = wait_for("the size menu", lambda: list(visible_windows(player) - before))[0]
    menu = window_rectangle(menu_window)
    scenario.screenshot("size-menu")
    button = player.extents("gp(3)")
    below, above = button[1] + button[3], button[1] - menu[3]
    check(abs(menu[0] - button[0]) <= 2 and min(abs(menu[1] - below), abs(menu[1] - above)) <= 2,
          f"the size menu opened at {menu}, not at its button {button}")
    player.key("Escape")
    wait_for("the size menu to close", lambda: menu_window not in visible_windows(player))
    check(player.running(), "Esc on the menu ended the program")

    player.key("F1")
    player.find("frmAbout")
    player.key("Escape")
    wait_for("About to close on Esc", lambda: not player.exists("frmAbout"))
    time.sleep(0.5)
    check(player.running(), "Esc on About ended the program")
    player.click("gp(4)")
    check(player.wait_exit(30) == 0, "Quit did not end the program")


def nothing_carried_out(player, office, message, what):
    time.sleep(0.7)
    check(player.running() and player.exists("frmASFdelete"), f"{what}: the dialog went away")
    check(message.exists(), f"{what}: the message file was deleted")
    check(office.control_files() == [], f"{what}: something was sent to the Post Office")


def enter_in_the_dialog(scenario):
    """Enter on each option and in each box of the configuration panel, pressed for real, neither
    deletes nor sends anything; the disabled boxes stay legible; a click on `hiden` closes the
    open panel; the dialog stands centred with its frame."""
    clip = make_clip(scenario.root / "hello.asf", seconds=3)
    office = scenario.post_office(clips=[clip])
    message = message_for(scenario, office, "CANDOWNLOAD=True")
    player = scenario.start(message)
    play_until_running(scenario, player)
    quit_to_dialog(scenario, player)
    check_centred("Kestova Mail Transport Complete")
    check_no_title_buttons("Kestova Mail Transport Complete")
    for option in ("optSelect(0)", "optSelect(1)", "optSelect(2)"):
        player.click(option)
        player.key("Return")
        nothing_carried_out(player, office, message, f"Enter on {option}")

    # No access password is stored yet, so the empty entry opens the panel.
    left, top, width, height = player.extents("hiden")
    subprocess.run(["xdotool", "mousemove", "--sync", str(left + width // 2),
                    str(top + height // 2), "click", "--repeat", "2", "--delay", "80", "1"],
                   check=True)
    player.find("inputBox")
    player.key("Return")
    player.find("fraFTPHost")
    for box in ("txtFTPHost", "txtFTPLogin", "txtFTPPassword"):
        player.click(box)
        player.key("Return")
        nothing_carried_out(player, office, message, f"Enter in {box}")
        check(player.exists("fraFTPHost"), f"Enter in {box} closed the panel")

    # The mail host box is disabled for good, the host box since it lost the focus.
    time.sleep(0.3)
    shot = scenario.screenshot("panel")
    for box in ("txtFTPMailHost", "txtFTPHost"):
        check(not player.find(box).getState().contains(pyatspi.STATE_ENABLED), f"{box} is enabled")
        contrast = text_contrast(shot, player.extents(box))
        check(contrast >= 4.5, f"{box}: its text has a contrast of {contrast:.1f}:1 to its box")

    player.click("hiden")
    wait_for("the panel to close", lambda: not player.exists("fraFTPHost"))
    player.press("optSelect(0)")
    player.press("cmdOK")
    check(player.wait_exit(60) == 0, "the program did not end cleanly")
    check(not message.exists(), "the message file is still there")


def video_window_stays(scenario):
    """Alt+F4 on the video window, pressed for real, leaves the picture and the playback; the
    window cannot be dragged away and is listed in no task bar or pager."""
    player = scenario.start(make_clip(scenario.root / "clip.asf", seconds=30))
    player.wait_text("lblMsg", lambda t: t == "Playing")
    window = window_id("Event Loop Handler (Hidden)")
    state = window_property(window, "_NET_WM_STATE")
    check("_NET_WM_STATE_SKIP_TASKBAR" in state and "_NET_WM_STATE_SKIP_PAGER" in state,
          f"the video window is listed: {state.strip()}")
    before = player.extents("frmEventLoop")
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False)
    player.key("alt+F4")
    time.sleep(1)
    check(player.exists("frmEventLoop"), "Alt+F4 closed the video window")
    # openbox moves any window dragged with Alt held, unless the window forbids it.
    x, y = before[0] + before[2] // 2, before[1] + before[3] // 2
    drag = ["xdotool", "mousemove", "--sync", str(x), str(y), "keydown", "alt", "mousedown", "1"]
    for step in range(1, 11):
        drag += ["sleep", "0.03", "mousemove", "--sync", str(x + 15 * step), str(y + 10 * step)]
    subprocess.run(drag + ["mouseup", "1", "keyup", "alt"], check=True)
    time.sleep(1.5)
    check(player.running(), "the program ended")
    check(player.exists("frmEventLoop"), "the video window is gone")
    check(player.extents("frmEventLoop") == before,
          f"the video window moved from {before} to {player.extents('frmEventLoop')}")
    time_before = player.text("lblTime")
    player.wait_text("lblTime", lambda t: t > time_before)
    check(player.text("lblMsg") == "Playing", f"status {player.text('lblMsg')!r}")
    shot = scenario.screenshot("after-alt-f4")
    check(picture_varies(shot, *player.extents("frmEventLoop")), "the clip's picture is gone")


def missing_file_in_open_dialog(scenario):
    """A typed name that does not exist comes back from the Open dialog to the program, which
    plays its error sound and says so in its own words, then asks again."""
    error_sound = FileWatch(scenario.program / "ding.wav")
    try:
        player = scenario.start()
        dialog = player.find("cmdialog")
        names = [node.name for node in accessible_nodes(dialog) if node.name]
        check("Kestova Mail (.ktw)" in names and not any("*.KTW" in name for name in names),
              f"the filter reads {[n for n in names if 'Kestova' in n]}")
        player.type_text(str(scenario.root / "no such message.ktw"))
        player.key("Return")
        title, text = player.message_box()
        scenario.screenshot("does-not-exist")
        check(title == "Kestova Mail Player", f"title {title!r}")
        check(text == "The filename you selected does not exist.  Please select another file.",
              f"text {text!r}")
        check(wait_for("the error sound", error_sound.opened, timeout=5), "no error sound")
        player.key("Return")
        wait_for("the Open dialog again", lambda: not player.exists("msgBox") and
                 player.exists("cmdialog"))
        player.key("Escape")
        check(player.wait_exit() == 0, "cancelling the Open dialog did not end the program")
    finally:
        error_sound.close()


def stacking_order():
    """The managed windows from the bottom of the stack to its top."""
    listed = x11("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
    return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", listed)]


def title_bar_ink(window):
    """Which columns of a window's title bar, as the window manager drew it, carry ink: a pixel
    far from the commonest colour of its row."""
    left, top, width, _ = frame_rectangle(window)
    extents = re.search(r"= (\d+), (\d+), (\d+), (\d+)",
                        window_property(window, "_NET_FRAME_EXTENTS"))
    bar = int(extents.group(3)) if extents else 0
    check(bar > 6, f"window {window} has no title bar")
    grabber = ScreenGrabber()
    try:
        rows = grabber.grab(left, top + 3, width, bar - 6)
    finally:
        grabber.close()

    def grey(pixel):
        return ((pixel >> 16 & 255) * 3 + (pixel >> 8 & 255) * 6 + (pixel & 255)) // 10
    ink = [False] * width
    for row in rows:
        levels = [grey(pixel) for pixel in row]
        background = sorted(levels)[len(levels) // 2]
        for x, level in enumerate(levels):
            ink[x] = ink[x] or abs(level - background) > 60
    return ink


def check_title_shown_whole(window, title):
    """The window manager shows the window's whole title, not a shortened one: the ink of the
    title as drawn on a wide window of another program, which shows it whole, is found in the
    window's title bar."""
    reference = subprocess.Popen(["xmessage", "-title", title, "-geometry", "900x60+10+10", "x"],
                                 stderr=subprocess.DEVNULL)
    try:
        wide = wait_for("the reference window", lambda: [
            w for w in x11("xdotool", "search", "--name", f"^{re.escape(title)}$").split()
            if w != window and frame_rectangle(w)[2] > 800])[0]
        time.sleep(0.5)
        profile = title_bar_ink(wide)
    finally:
        reference.kill()
        reference.wait()
    # The middle of the wide title bar holds the title alone, neither the icon nor a button.
    middle = [x for x in range(100, len(profile) - 150) if profile[x]]
    check(middle, "the reference title shows no text")
    template = profile[middle[0]:middle[-1] + 1]
    subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False)
    time.sleep(0.3)
    actual = title_bar_ink(window)
    best = max((sum(a == b for a, b in zip(actual[at:], template)) / len(template)
                for at in range(max(1, len(actual) - len(template) + 1))), default=0)
    check(best >= 0.95, f"the title {title!r} is shortened in its title bar "
          f"({len(actual)} px wide for a title of {len(template)} px; best match {best:.0%})")


def check_message_above_banner(player, banner_size):
    """The open message box lies above the always-on-top banner, shows its title whole, and a
    real click on its OK reaches it."""
    title, _ = player.message_box(timeout=60)
    order = stacking_order()

    def managed(name):
        found = x11("xdotool", "search", "--name", f"^{re.escape(name)}$").split()
        return [w for w in map(int, found) if w in order]
    banner = [w for w in managed("Kestova Mail Player")
              if frame_rectangle(str(w))[2:] == banner_size]
    boxes = [w for w in managed(title) if w not in banner]
    check(banner and boxes and order.index(boxes[0]) > order.index(banner[0]),
          f"the message box {boxes} is not above the banner {banner} (stacking {order})")
    check_title_shown_whole(str(boxes[0]), title)
    box = player.find("msgBox")
    ok = [node for node in accessible_nodes(box) if node.getRoleName() == "push button"][0]
    extents = ok.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(extents.x + extents.width // 2),
                    str(extents.y + extents.height // 2), "click", "1"], check=True)
    wait_for("the message box to close", lambda: boxes[0] not in stacking_order(), timeout=10)


def failure_above_banner(scenario):
    """A transfer that fails while the banner stands above all windows: each of the two failure
    messages stands above the banner, and its OK can be clicked."""
    clip = make_clip(scenario.root / "hello.asf", seconds=3)
    office = scenario.post_office(clips=[clip])
    message = pack(scenario.root / "hello.ktw", "WHO=demo/alice", "SEQ=7",
                   f"ASR={office.url('hello.asf')}", f"HOSTNAME={office.host}",
                   f"LOGINNAME={office.user}", "PASSWORD=not the password",
                   f"MAILHOST={office.mailhost}")
    player = scenario.start(message)
    play_until_running(scenario, player)
    quit_to_dialog(scenario, player)
    player.press("optSelect(0)")
    player.press("cmdOK")
    player.find("frmAudioStream", timeout=30)
    banner_size = player.extents("frmAudioStream")[2:]
    scenario.screenshot("first-failure")
    check_message_above_banner(player, banner_size)
    check_message_above_banner(player, banner_size)
    status = player.wait_exit(30)
    check(status == 1, f"the run ended on a failure message with status {status}, not 1")
    check(office.control_files() == [], "a control file arrived despite the refused login")


def slider_follows_growing_length(scenario):
    """A clip whose length the engine learns while playing (under 2 s at first, 8 s in the end):
    the slider's range grows with it, and the slider shows the position beyond the first range."""
    player = scenario.start(make_clip(scenario.root / "piped.asf", seconds=8, piped=True))
    player.wait_text("lblMsg", lambda t: t == "Playing")
    # The slider is sampled while the clip plays and moves once per whole second: on a loaded
    # machine the first sample may come late, so the clip runs well beyond its first range.
    first = player.find("hs").queryValue().maximumValue
    furthest = 0
    deadline = time.monotonic() + 30
    while player.text("lblMsg") != "Stopped":
        check(time.monotonic() < deadline, "the clip did not come to its end")
        furthest = max(furthest, player.find("hs").queryValue().currentValue)
        time.sleep(0.05)
    slider = player.find("hs").queryValue()
    check(first < 60, f"the clip told its whole length at once ({first / 10} s): no test")
    check(slider.maximumValue >= 78, f"the slider's range stayed at {slider.maximumValue / 10} s")
    check(furthest > first,
          f"the slider went no further than {furthest / 10} s, the end of the first range")


def player_window_rectangle():
    """Where the player window stands once open: 2010 twips from the screen's right edge and
    500 twips above its bottom, 1365 x 2925 twips, in pixels of 15 twips."""
    width, height = round(1365 / 15), round(2925 / 15)
    return (round((SCREEN[0] * 15 - 1365 - 2010) / 15), round((SCREEN[1] * 15 - 2925 - 500) / 15),
            width, height)


def open_animation_painted(scenario):
    """Every step of the player window's open animation is painted before it is seen: no frame
    shows a blank (white) part of the growing window."""
    clip = make_clip(scenario.root / "clip.asf", seconds=30)
    left, top, width, height = player_window_rectangle()
    grabber = ScreenGrabber()
    blank, appeared = [], None
    try:
        scenario.start(clip)
        deadline = time.monotonic() + 40
        # Grab until the window has stood for two seconds.
        while time.monotonic() < deadline and (appeared is None or time.monotonic() < appeared + 2):
            pixels = [pixel & 0xFFFFFF for row in grabber.grab(left, top, width, height)
                      for pixel in row]
            if appeared is None and any(pixels):
                appeared = time.monotonic()
            blank.append(pixels.count(0xFFFFFF) / len(pixels))
    finally:
        grabber.close()
    check(appeared is not None, "the player window did not appear")
    check(max(blank) < 0.1, f"a frame of the open animation is {max(blank):.0%} blank "
          f"({sum(b >= 0.1 for b in blank)} of {len(blank)} frames)")

if __name__ == "__main__":
    run_scenarios(
        ("about-and-upgrade", about_and_upgrade),
        ("keys-and-tooltips", keys_and_tooltips),
        ("enter-in-the-dialog", enter_in_the_dialog),
        ("video-window-stays", video_window_stays),
        ("missing-file-in-open-dialog", missing_file_in_open_dialog),
        ("failure-above-banner", failure_above_banner),
        ("open-animation-painted", open_animation_painted),
        ("slider-follows-growing-length", slider_follows_growing_length),
    )
