"""Plays the shared behaviour table through the installed Linux program, as a person would.

    behaviour.py BUILD_DIR TABLE DESIGN XPROBE ARTIFACT_DIR

Stages `cmake --install` of BUILD_DIR, starts an X server and an accessibility bus of its own,
and for each row of TABLE (ui/frame/behaviour.json) starts the installed program afresh under
the row's locale and text size, plays the row's steps with real keys, clicks, drags and pastes
(xdotool, xclip), and reads back what anyone can observe: the boxes' texts, lines, selections
and the focus through the accessibility bus (AT-SPI, as a screen reader reads them; at the
row's end the output box's text once more through Ctrl+A and Ctrl+C in it), the error
boxes as the X server lists them, the clipboard through xclip, and what a screen reader was
given to speak from the accessibility bus's events. DESIGN is the window's definition, the
boxes the layout rows compare with. Prints one line per row, 'ok qt: <row>' or
'FAIL qt: <row>: <what> expected <expected>, saw <seen>', and leaves these lines, a screenshot
of the screen after each row and the program's output for it in a folder of the run's own,
ARTIFACT_DIR/runs/<time>-<pid> (ARTIFACT_DIR/latest links to the newest; the newest 20 are
kept). A sixth argument plays only the rows whose name contains it. Exits 1 when a row failed.
"""

import json
import os
import shutil
import sys
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "hardening"))
import harness  # noqa: E402

PROGRAM = "qt"
CONTROLS = ("Label1", "Label2", "Image1", "Image2", "Edit1", "Edit2", "Button1", "Memo1")
# The table's roles as the accessibility bus names them: a top-level window with a caption is a
# frame there, a picture an image.
ROLES = {"window": "frame", "label": "label", "graphic": "image", "text": "text",
         "push button": "push button"}
# The table's key names that xdotool spells otherwise; single letters are lower case there.
KEY_NAMES = {"Enter": "Return", "Space": "space", "Backspace": "BackSpace", "Escape": "Escape",
             "Ctrl": "ctrl", "Shift": "shift", "Alt": "alt"}
# The politeness values of a live region that speaks.
LIVE = ("polite", "assertive")


class Mismatch(Exception):
    def __init__(self, what, expected, seen):
        super().__init__("%s expected %s, saw %s" % (what, show(expected), show(seen)))
        self.what, self.expected, self.seen = what, expected, seen


def show(value):
    return json.dumps(value, ensure_ascii=False)


def xdotool_key(name):
    return "+".join(KEY_NAMES.get(part, part.lower() if len(part) == 1 else part)
                    for part in name.split("+"))


def window_design(path):
    """The window's definition: {"boxes": {control: (left, top, width, height)}, "kinds":
    {control: kind}, "textHeight": T at the design density, "editBorders": what an input box
    adds to T}, from ui/frame/form_design.json or from a Qt window definition (.ui)."""
    if path.endswith(".json"):
        with open(path, encoding="utf-8") as source:
            design = json.load(source)
        return {
            "boxes": {control["name"]: tuple(control["box"][edge] for edge in
                                             ("left", "top", "width", "height"))
                      for control in design["controls"]},
            "kinds": {control["name"]: control["kind"] for control in design["controls"]},
            "textHeight": design["textHeight"], "editBorders": design["editBorders"]}
    boxes, kinds = {}, {}
    for widget in ElementTree.parse(path).iter("widget"):
        name = widget.get("name")
        if name not in CONTROLS:
            continue
        rect = widget.find("./property[@name='geometry']/rect")
        boxes[name] = tuple(int(rect.find(edge).text) for edge in ("x", "y", "width", "height"))
        kinds[name] = {"QLabel": "label", "PictureBox": "picture", "EditBox": "edit",
                       "QPushButton": "button", "MemoBox": "memo"}.get(widget.get("class"), "")
    return {"boxes": boxes, "kinds": kinds, "textHeight": 13, "editBorders": 8}


def scaled(box, text_height, design_height):
    """A box moved and sized as the window's scaling rule does: edges times T / 13, rounded."""
    left, top, width, height = box

    def edge(value):
        return (value * text_height * 2 + design_height) // (design_height * 2)

    return (edge(left), edge(top), edge(left + width) - edge(left), edge(top + height) - edge(top))


class Session:
    """One X server and one accessibility bus for the whole run, and the pyatspi bindings,
    which connect to that bus when they are first imported."""

    def __init__(self, xprobe):
        self.ws = harness.Workspace(xprobe)
        self.ws.start_xvfb()
        self.ws.start_dbus()
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.ws.env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = self.ws.env["DISPLAY"]
        import pyatspi
        from gi.repository import GLib
        self.atspi = pyatspi
        self.context = GLib.MainContext.default()
        self.events = []
        pyatspi.Registry.registerEventListener(self.events.append, "object:announcement",
                                               "object:text-changed:insert")

    def pump(self):
        while self.context.iteration(False):
            pass

    def close(self):
        self.ws.close()


class Run:
    """The program started afresh for one row, and what a person and a screen reader observe of
    it."""

    def __init__(self, session, binary, row, log):
        self.session = session
        self.ws = session.ws
        self.atspi = session.atspi
        env = dict(self.ws.env)
        locale = row.get("locale", "C.UTF-8")
        env.update(LC_ALL=locale, LANG=locale)
        if row.get("textSize", "default") == "large":
            env["QT_FONT_DPI"] = "144"
        self.program = harness.Program(self.ws, binary, env=env, accessible=True, log=log)
        self.app = self.application()
        # Every property is asked for when it is read: the program changes them all the time.
        from gi.repository import Atspi
        self.app.set_cache_mask(Atspi.Cache.NONE)
        self.holders = []
        self.before_click = None
        self.settle()
        session.pump()
        session.events.clear()

    def application(self):
        found = harness.wait_until(20, lambda: next(
            (app for app in self.children(self.atspi.Registry.getDesktop(0))
             if self.process_id(app) == self.program.pid), None), step=0.1)
        if found is None:
            raise RuntimeError("the program did not appear on the accessibility bus")
        return found

    @staticmethod
    def process_id(app):
        try:
            return app.get_process_id()
        except Exception:
            return None

    @staticmethod
    def children(node):
        return [child for child in (node.getChildAtIndex(i) for i in range(node.childCount))
                if child is not None]

    def descendants(self, node):
        for child in self.children(node):
            yield child
            yield from self.descendants(child)

    def settle(self):
        if self.program.settle() is None:
            raise RuntimeError("the program stopped answering")
        self.session.pump()

    def close(self):
        for holder in self.holders:
            self.ws.release(holder)
        return self.program.close()

    # What the accessibility bus shows.
    def main_window(self):
        for top in self.children(self.app):
            if top.getRoleName() not in ("alert", "dialog"):
                return top
        raise Mismatch("the main window", harness.CAPTION,
                       [top.name for top in self.children(self.app)])

    def controls(self):
        """{control: accessible} of the main window, told apart by role and place, not by the
        names the table checks: labels, pictures and one-line boxes from left to right, the
        button, the multi-line box."""
        nodes = list(self.descendants(self.main_window()))
        by_role = {}
        for node in nodes:
            by_role.setdefault(node.getRoleName(), []).append(node)

        def left(node):
            return node.queryComponent().getExtents(self.atspi.DESKTOP_COORDS).x

        def multi_line(node):
            return node.getState().contains(self.atspi.STATE_MULTI_LINE)

        texts = by_role.get("text", [])
        lines = sorted((node for node in texts if not multi_line(node)), key=left)
        found = {"Form1": self.main_window(), "Memo1": next(
            (node for node in texts if multi_line(node)), None)}
        labels = sorted(by_role.get("label", []), key=left)
        # A picture the program does not present as one still has its place and its name.
        pictures = by_role.get("image") or [
            node for node in nodes if node.name and node.getRoleName() == "filler"]
        pictures = sorted(pictures, key=left)
        buttons = by_role.get("push button", [])
        for names, group in ((("Label1", "Label2"), labels), (("Image1", "Image2"), pictures),
                             (("Edit1", "Edit2"), lines), (("Button1",), buttons)):
            for name, node in zip(names, group):
                found[name] = node
        return found

    def control(self, name):
        if name in ("ErrorOK", "ErrorText"):
            box = self.error_box_accessible()
            if box is None:
                raise Mismatch("an error box to reach " + name, "open", None)
            role = "push button" if name == "ErrorOK" else "text"
            for node in self.descendants(box):
                if node.getRoleName() == role and node.getState().contains(
                        self.atspi.STATE_SHOWING):
                    return node
            raise Mismatch(name, "in the error box", None)
        node = self.controls().get(name)
        if node is None:
            raise Mismatch(name, "on the accessibility bus", None)
        return node

    def error_box_accessible(self):
        for top in self.children(self.app):
            if top.getRoleName() in ("alert", "dialog") and top.getState().contains(
                    self.atspi.STATE_SHOWING):
                return top
        return None

    def extents(self, node):
        return node.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)

    def text(self, name):
        return self.control(name).queryText().getText(0, -1)

    def lines(self, node):
        """The lines the box lays its text out in, as [start, end) offsets: a line that wraps
        ends at the wrap, after the blanks there (the accessibility bus leaves them out of the
        line); a line that ends its paragraph ends before the line break."""
        text = node.queryText()
        whole = text.getText(0, -1)
        found = []
        offset = 0
        while True:
            _line, start, end = text.getTextAtOffset(offset, self.atspi.TEXT_BOUNDARY_LINE_START)
            # Each line starts where the one before it ended, and takes at least a character.
            start = offset
            end = max(end, start + (start < len(whole) and whole[start] != "\n"))
            while end < len(whole) and whole[end].isspace() and whole[end] != "\n":
                end += 1
            found.append((start, end))
            if end >= len(whole):
                return whole, found
            offset = end + 1 if whole[end] == "\n" else end

    def line(self, node, index):
        whole, found = self.lines(node)
        start, end = found[min(index, len(found) - 1)]
        return whole[start:end]

    def focus(self):
        """The control with the keyboard focus, with the window that takes the keys when it is
        not that control's window."""
        candidates = dict(self.controls())
        box = self.error_box_accessible()
        for name in ("ErrorOK", "ErrorText"):
            if box is not None:
                try:
                    candidates[name] = self.control(name)
                except Mismatch:
                    pass
        focused = [name for name, node in candidates.items()
                   if node.getState().contains(self.atspi.STATE_FOCUSED)]
        if len(focused) != 1:
            return focused or None
        name = focused[0]
        keys_to = self.ws.focused_window()
        window = self.error_windows() if name.startswith("Error") else [self.program.window]
        if keys_to not in window:
            return "%s (but the keys go to window %s)" % (name, keys_to)
        return name

    def error_windows(self):
        return self.program.error_boxes()

    def error_box(self):
        windows = self.error_windows()
        if not windows:
            return None
        caption = self.ws.window_name(windows[0])
        try:
            text = self.text("ErrorText")
        except Mismatch:
            text = None
        focus = self.focus()
        return {"caption": caption, "text": text,
                "focus": focus if isinstance(focus, str) else show(focus)}

    def selection(self, name):
        text = self.control(name).queryText()
        if text.getNSelections() == 0:
            return None
        start, end = text.getSelection(0)
        return [start, end] if start != end else None

    def layout_boxes(self):
        """Each control's box in client coordinates: its place on the screen less the client
        area's."""
        origin = self.extents(self.main_window())
        boxes = {}
        for name, node in self.controls().items():
            if name == "Form1":
                continue
            box = self.extents(node)
            boxes[name] = (box.x - origin.x, box.y - origin.y, box.width, box.height)
        return boxes

    def announced(self):
        """The text of the last announcement, or of the last text put into a live region that
        does not have the focus, since the program started."""
        self.session.pump()
        last = None
        for event in self.session.events:
            if event.type == "object:announcement":
                last = str(event.any_data)
                continue
            try:
                attributes = event.source.getAttributes() or []
                focused = event.source.getState().contains(self.atspi.STATE_FOCUSED)
            except Exception:
                continue
            pairs = dict(pair.split(":", 1) for pair in attributes if ":" in pair)
            if not focused and (pairs.get("container-live") in LIVE or pairs.get("live") in LIVE):
                last = str(event.any_data)
        return last

    def clipboard(self):
        data = self.ws.clipboard()
        return data.decode("utf-8", "replace") if data is not None else None

    # The steps.
    def click(self, name, repeat=1):
        box = self.extents(self.control(name))
        self.before_click = self.memo_state()
        self.ws.xdotool("mousemove", box.x + box.width // 2, box.y + box.height // 2,
                        "click", "--repeat", repeat, "1")

    def memo_state(self):
        node = self.control("Memo1")
        return node.queryText().getText(0, -1), self.line(node, 0)

    def select_message(self, start, end):
        node = self.control("ErrorText")
        text = node.queryText()

        def before(offset):
            box = text.getCharacterExtents(offset, self.atspi.DESKTOP_COORDS)
            return box[0] + (1 if box[2] >= 4 else 0), box[1] + box[3] // 2

        x1, y1 = before(start)
        x2, y2 = before(end)
        self.ws.xdotool("mousemove", x1, y1, "mousedown", "1")
        self.settle()
        self.ws.xdotool("mousemove", (x1 + x2) // 2, y1)
        self.settle()
        self.ws.xdotool("mousemove", x2, y2)
        self.settle()
        self.ws.xdotool("mouseup", "1")

    def hold_clipboard(self, text):
        self.holders.append(self.ws.hold_clipboard(text.encode("utf-8")))

    def step(self, step):
        if "expect" in step:
            self.check(step["expect"])
        elif "click" in step:
            self.click(step["click"])
        elif "doubleClick" in step:
            self.click(step["doubleClick"], repeat=2)
        elif "type" in step:
            self.ws.xdotool("type", "--delay", "20", step["type"])
        elif "key" in step:
            for _ in range(step.get("times", 1)):
                self.ws.xdotool("key", xdotool_key(step["key"]))
        elif "paste" in step:
            self.hold_clipboard(step["paste"])
            self.ws.xdotool("key", "ctrl+v")
        elif "clipboard" in step:
            self.hold_clipboard(step["clipboard"])
        elif "selectMessage" in step:
            self.select_message(*step["selectMessage"])
        else:
            raise RuntimeError("a step this player does not know: %s" % show(step))
        self.settle()

    # The expectations.
    def check(self, expect):
        for what, expected in expect.items():
            seen = self.observe(what, expected)
            if what in ("layout", "firstLineReplacedBy"):
                if seen is not None:
                    raise Mismatch(what, expected, seen)
            elif seen != expected:
                raise Mismatch(what, expected, seen)

    def observe(self, what, expected):
        if what in ("Edit1", "Edit2", "Memo1"):
            return self.text(what)
        if what == "firstLine":
            return self.line(self.control("Memo1"), 0)
        if what == "shown":
            return self.shown_line()
        if what == "firstLineReplacedBy":
            return self.first_line_replaced(expected)
        if what == "focus":
            return self.focus()
        if what == "selection":
            return {name: self.selection(name) for name in expected}
        if what == "selectionEmpty":
            return expected if self.selection(expected) is None else self.selection(expected)
        if what == "errorBox":
            return self.error_box()
        if what == "errorBoxes":
            return len(self.error_windows())
        if what == "clipboard":
            return self.clipboard()
        if what == "announced":
            # Events travel on the bus apart from the keys and clicks that the program has been
            # seen to handle: they get a little time to arrive.
            deadline = time.monotonic() + 5
            seen = self.announced()
            while seen != expected and time.monotonic() < deadline:
                time.sleep(0.1)
                seen = self.announced()
            return seen
        if what == "accessible":
            return self.accessible(expected)
        if what == "layout":
            return self.layout(expected)
        raise RuntimeError("an expectation this player does not know: " + what)

    def shown_line(self):
        """The line at the top of Memo1's view. A plain text box scrolls by whole lines, and its
        vertical scroll bar (there even when it is not shown) stands at the number of the line
        at the top; the box wraps its lines, so the horizontal one stays at 0. (The bus's
        character boxes and point lookups of such a box leave its scrolling out.)"""
        node = self.control("Memo1")
        top = max([int(bar.queryValue().currentValue) for bar in self.descendants(node)
                   if bar.getRoleName() == "scroll bar"] or [0])
        return self.line(node, top)

    def check_copied_memo(self, expected):
        """Memo1's text as a person takes it: a click into it, Ctrl+A and Ctrl+C (of a text that
        is not empty: an empty selection copies nothing); with an error box open the window
        takes no clicks, and the bus's text stands alone."""
        if self.error_windows():
            return
        box = self.extents(self.control("Memo1"))
        origin = self.extents(self.main_window())
        copied = self.program.read_box((box.x - origin.x + box.width // 2,
                                        box.y - origin.y + box.height // 2))
        seen = copied.decode("utf-8", "replace") if copied is not None else None
        if seen != expected:
            raise Mismatch("Memo1 copied with Ctrl+A, Ctrl+C", expected, seen)

    def first_line_replaced(self, result):
        if self.before_click is None:
            return "no click to compare with"
        text, first_line = self.before_click
        paragraph = text.split("\n", 1)[0]
        if len(first_line) >= len(paragraph):
            return "a first line that did not wrap: %s" % show(first_line)
        expected = result + text[len(first_line):]
        seen = self.text("Memo1")
        return None if seen == expected else "Memo1 %s for %s" % (show(seen), show(expected))

    def accessible(self, expected):
        seen = {}
        for name, want in expected.items():
            node = self.control(name)
            role = node.getRoleName()
            table_role = next((key for key, value in ROLES.items() if value == role), role)
            seen[name] = {"name": node.name, "role": table_role}
            if set(want) - {"name", "role"}:
                raise RuntimeError("an accessible property this player does not know")
        return seen

    def layout(self, kind):
        design = self.session.design
        boxes = self.layout_boxes()
        # The program's own measure of the text height shows in its input boxes, T + borders
        # high; the labels, as high as their text, must agree.
        borders = design["editBorders"]
        text_height = design["textHeight"] if kind == "design" else boxes["Edit1"][3] - borders
        wrong = []
        for name, box in design["boxes"].items():
            want = box if kind == "design" else scaled(box, text_height, design["textHeight"])
            control_kind = design["kinds"].get(name)
            if control_kind == "edit":
                want = (want[0], want[1], want[2], text_height + borders)
            seen = boxes.get(name)
            if seen is None:
                wrong.append("%s missing" % name)
                continue
            if control_kind == "label":
                # A label sizes itself to its text in the window's font and keeps its left and
                # top edges; its height is the text height.
                if seen[:2] != want[:2] or seen[3] != text_height or seen[2] <= 0:
                    wrong.append("%s at %s (wanted left, top %s, height %d)"
                                 % (name, list(seen), list(want[:2]), text_height))
                continue
            if tuple(seen) != tuple(want):
                wrong.append("%s at %s, not %s" % (name, list(seen), list(want)))
        if kind == "scaled" and text_height <= design["textHeight"]:
            wrong.append("the text height %d is not larger at the larger text" % text_height)
        return "; ".join(wrong) if wrong else None


def run_folder(top):
    name = time.strftime("%Y%m%dT%H%M%SZ", time.gmtime()) + "-%d" % os.getpid()
    runs = os.path.join(top, "runs")
    os.makedirs(os.path.join(runs, name))
    latest = os.path.join(top, "latest")
    if os.path.islink(latest):
        os.unlink(latest)
    os.symlink(os.path.join("runs", name), latest)
    for old in sorted(os.listdir(runs))[:-20]:
        shutil.rmtree(os.path.join(runs, old), ignore_errors=True)
    return os.path.join(runs, name)


def play(session, binary, row, artifacts, index):
    expect = dict(row.get("expect", {}))
    platform = row.get("platforms", {}).get(PROGRAM, {})
    if "skip" in platform:
        return "skip %s: %s (%s)" % (PROGRAM, row["name"], platform["skip"]), True
    expect.update(platform.get("expect", {}))
    try:
        run = Run(session, binary, row, "row-%02d.log" % index)
    except Exception as error:
        return "FAIL %s: %s: the program did not start: %r" % (PROGRAM, row["name"], error), False
    try:
        for number, step in enumerate(row.get("steps", []), 1):
            try:
                run.step(step)
            except Mismatch as mismatch:
                raise Mismatch("after step %d, %s" % (number, mismatch.what), mismatch.expected,
                               mismatch.seen) from None
        run.check(expect)
        if expect.get("Memo1"):
            run.check_copied_memo(expect["Memo1"])
        verdict = "ok %s: %s" % (PROGRAM, row["name"]), True
    except Mismatch as mismatch:
        verdict = "FAIL %s: %s: %s" % (PROGRAM, row["name"], mismatch), False
    except Exception as error:  # the program or a tool gave out: the row says what
        verdict = "FAIL %s: %s: %s" % (PROGRAM, row["name"], repr(error)), False
    finally:
        session.ws.run(["import", "-window", "root",
                        os.path.join(artifacts, "row-%02d.png" % index)])
        code = run.close()
        shutil.copy(run.program.log, artifacts)
    if verdict[1] and code != 0:
        verdict = ("FAIL %s: %s: exit code expected 0, saw %s" % (PROGRAM, row["name"], code),
                   False)
    return verdict


def main():
    if len(sys.argv) < 6:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    build, table_path, design_path, xprobe, artifacts = sys.argv[1:6]
    only = sys.argv[6] if len(sys.argv) > 6 else None
    artifacts = run_folder(artifacts)
    print("artefacts: " + artifacts, flush=True)
    sys.stdout.reconfigure(errors="backslashreplace")
    with open(table_path, encoding="utf-8") as source:
        table = json.load(source)
    session = Session(xprobe)
    try:
        session.design = window_design(design_path)
        prefix = os.path.join(session.ws.dir, "prefix")
        install = session.ws.run(["cmake", "--install", build, "--prefix", prefix], timeout=120)
        if install.returncode != 0:
            print("FAIL %s: cmake --install: %s" % (PROGRAM, install.stderr.decode()[-500:]))
            return 1
        binary = os.path.join(prefix, "bin", "formula")
        failed = 0
        with open(os.path.join(artifacts, "checks.log"), "w", encoding="utf-8") as log:
            for index, row in enumerate(table["rows"], 1):
                if only and only not in row["name"]:
                    continue
                line, passed = play(session, binary, row, artifacts, index)
                failed += not passed
                print(line, flush=True)
                print(line, file=log, flush=True)
        print("%s: %d rows failed; screenshots in %s" % (PROGRAM, failed, artifacts))
        return 1 if failed else 0
    finally:
        session.close()


if __name__ == "__main__":
    sys.exit(main())
