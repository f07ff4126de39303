"""Reads and drives a running program through the accessibility bus (AT-SPI), as a screen reader
or another assistive tool does; this works the same on X11 and on Wayland.

    atspi_driver.py PID STEPS_JSON

STEPS_JSON is a list of steps, each a list: ["box", timeout] waits for an error box (an alert)
and gives {"caption", "labels", "texts"}; ["set", name, text] sets the text of the text box
with that accessible name; ["read", name] gives its text (the box's hidden parts, as a screen
reader skips them, are left out); ["box-ends", timeout] waits for an error box and gives the
left edges, in screen pixels, of the first and the last character of its text, and its
character count; ["press", name] presses the button
with that name; ["top-levels"] gives [role, name] of each top-level window. Prints a JSON list
with one result per step; exits 1 when a step fails, with the reason on standard error.
"""

import json
import sys
import time

import pyatspi


class StepFailed(Exception):
    pass


def application(pid, timeout=20):
    deadline = time.monotonic() + timeout
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        if time.monotonic() > deadline:
            raise StepFailed("no accessible application with process id %d" % pid)
        time.sleep(0.1)


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child
            yield from descendants(child)


def find(app, role, name):
    for node in descendants(app):
        if node.getRoleName() == role and node.name == name:
            return node
    raise StepFailed("no %s named %r" % (role, name))


def error_box(app, timeout):
    deadline = time.monotonic() + timeout
    while True:
        for i in range(app.childCount):
            top = app.getChildAtIndex(i)
            if top is not None and top.getRoleName() == "alert":
                found = {"caption": top.name, "labels": [], "texts": []}
                for node in descendants(top):
                    if not node.getState().contains(pyatspi.STATE_SHOWING):
                        continue
                    if node.getRoleName() == "label" and node.name:
                        found["labels"].append(node.name)
                    elif node.getRoleName() == "text":
                        found["texts"].append(node.queryText().getText(0, -1))
                return found
        if time.monotonic() > deadline:
            raise StepFailed("no error box within %s s" % timeout)
        time.sleep(0.1)


def box_ends(app, timeout):
    deadline = time.monotonic() + timeout
    while True:
        for i in range(app.childCount):
            top = app.getChildAtIndex(i)
            if top is None or top.getRoleName() != "alert":
                continue
            for node in descendants(top):
                if node.getRoleName() == "text" and node.getState().contains(
                        pyatspi.STATE_SHOWING):
                    text = node.queryText()
                    count = text.characterCount
                    first = text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS)
                    last = text.getCharacterExtents(count - 1, pyatspi.DESKTOP_COORDS)
                    return [first[0], last[0], count]
        if time.monotonic() > deadline:
            raise StepFailed("no error box with a text within %s s" % timeout)
        time.sleep(0.1)


def press(app, name):
    button = find(app, "push button", name)
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "Press", "click"):
            action.doAction(i)
            return True
    raise StepFailed("the button %r has no press action" % name)


def run(pid, steps):
    app = application(pid)
    results = []
    for step in steps:
        kind, args = step[0], step[1:]
        if kind == "box":
            results.append(error_box(app, float(args[0])))
        elif kind == "box-ends":
            results.append(box_ends(app, float(args[0])))
        elif kind == "set":
            box = find(app, "text", args[0])
            results.append(box.queryEditableText().setTextContents(args[1]))
        elif kind == "read":
            results.append(find(app, "text", args[0]).queryText().getText(0, -1))
        elif kind == "press":
            results.append(press(app, args[0]))
        elif kind == "top-levels":
            results.append([[app.getChildAtIndex(i).getRoleName(), app.getChildAtIndex(i).name]
                            for i in range(app.childCount)])
        else:
            raise StepFailed("unknown step %r" % kind)
    return results


def main():
    try:
        print(json.dumps(run(int(sys.argv[1]), json.loads(sys.argv[2]))))
    except StepFailed as failure:
        print(failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
