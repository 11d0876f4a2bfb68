#!/usr/bin/python3
"""Reads the running Quenvar as a screen reader does, over AT-SPI and nothing else: the drive
box's chosen volume, the scan LED's state, the status line's changes while a scan runs, and
an opened document's editor, its name and its lines.

Arguments: the volume the drive box starts on, and the name and the lines of the one INI file
on it. Prints what it reads; exits 1 on the first thing that is not as a reader must hear it.
"""
import sys
import time

import pyatspi
from gi.repository import GLib

volume, file_name, *lines = sys.argv[1:]
SCANNING = "Status line: Scanning system for INI files.. Please Wait"
COMPLETE = "Status line: Scan Complete.."


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def heard(what, value):
    print(f"read: {what}: {value!r}")


def wait_for(seconds, find):
    """Asks find() every tenth of a second until it gives something; fails after seconds."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    return None


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Quenvar":
            return app
    return None


def descendant(root, role, name=None):
    def matches(o):
        return o is not None and o.getRole() == role and (name is None or name(o.name))

    return pyatspi.findDescendant(root, matches)


def has_state(accessible, state):
    return accessible.getState().contains(state)


app = wait_for(30, application)
if not app:
    fail("Quenvar did not show up on the AT-SPI bus")
frame = app[0]

# The drive box says the chosen volume in its name, which is what a reader speaks.
drive_box = descendant(frame, pyatspi.ROLE_COMBO_BOX)
if not drive_box:
    fail("no combo box")
heard("drive box name", drive_box.name)
if drive_box.name != f"Drive: {volume}":
    fail(f"the drive box does not name the chosen volume {volume}")

led = descendant(frame, pyatspi.ROLE_CHECK_BOX, lambda n: n == "Scan indicator")
if not led:
    fail("no LED (a check box named 'Scan indicator')")
heard("LED", f"{led.name}, {led.getRoleName()}, checked={has_state(led, pyatspi.STATE_CHECKED)}, "
      f"read only={has_state(led, pyatspi.STATE_READ_ONLY)}, description={led.description!r}")
if has_state(led, pyatspi.STATE_CHECKED):
    fail("the LED is lit before any scan")

status = descendant(frame, pyatspi.ROLE_STATUS_BAR)
if not status:
    fail("no status bar")
heard("status line", f"{status.name}, description={status.description!r}")
if not status.description:
    fail("the status line has no description")

# The scan, as the reader hears it: the status line's name at each change, read when the
# change is told, and the LED's state with each of its changes.
status_names = []
led_states = []


def on_name_changed(event):
    if event.source == status:
        status_names.append(event.source.name)
        heard("status line changed to", status_names[-1])
        if status_names[-1] == COMPLETE and led_states[-1:] == [0]:
            pyatspi.Registry.stop()


def on_checked_changed(event):
    if event.source == led:
        led_states.append(event.detail1)
        heard(f"LED checked changed at {time.monotonic() - began:.2f} s to", event.detail1)
        if event.detail1 == 0 and status_names[-1:] == [COMPLETE]:
            pyatspi.Registry.stop()


def press(button):
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            action.doAction(i)
            return
    fail(f"the {button.name} button cannot be pressed")


def start_scan():
    press(descendant(frame, pyatspi.ROLE_PUSH_BUTTON, lambda n: n == "Scan"))
    return False


def give_up():
    pyatspi.Registry.stop()
    return False


began = time.monotonic()
pyatspi.Registry.registerEventListener(on_name_changed, "object:property-change:accessible-name")
pyatspi.Registry.registerEventListener(on_checked_changed, "object:state-changed:checked")
GLib.timeout_add(500, start_scan)
GLib.timeout_add(60000, give_up)
pyatspi.Registry.start()
pyatspi.Registry.deregisterEventListener(on_name_changed, "object:property-change:accessible-name")
pyatspi.Registry.deregisterEventListener(on_checked_changed, "object:state-changed:checked")
if SCANNING not in status_names:
    fail("the status line's scanning text was not heard during the scan")
if status_names[-1:] != [COMPLETE]:
    fail("the status line's end of the scan was not heard")
if led_states != [1, 0]:
    fail(f"the LED told of {led_states}, not of going on and then off")

# The found file, opened as the Open button opens the list's selected entry.
found = descendant(frame, pyatspi.ROLE_LIST, lambda n: n == "Found INI files")
entries = [child.name for child in found] if found else []
heard("found files", entries)
if not entries or not entries[0].endswith("/" + file_name):
    fail(f"the list does not hold {file_name}")
found.queryTable().addRowSelection(0)
press(descendant(frame, pyatspi.ROLE_PUSH_BUTTON, lambda n: n == "Open"))
editor_name = f"Text of {file_name}"
editor = wait_for(20, lambda: descendant(frame, pyatspi.ROLE_TEXT, lambda n: n == editor_name))
if not editor:
    fail(f"no editor named {editor_name!r}")
heard("editor name", editor.name)
text = editor.queryText()
whole = text.getText(0, -1)
heard("editor text (start)", whole[:60])
if whole != "\n".join(lines):
    fail("the editor's text is not the file's lines, each ended by '\\n'")
# A line is read whole and followed by its line break, a "\n", also within a paragraph in
# which the editor keeps several lines (a reader says a blank for any other character).
offset = sum(len(line) + 1 for line in lines[:40]) + 2
line, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
with_break = text.getText(start, end + 1)
heard(f"the line at offset {offset} ({start}..{end}) with the character after it", with_break)
if with_break != lines[40] + "\n":
    fail("the editor's line does not come whole, followed by '\\n'")
document_status = descendant(frame, pyatspi.ROLE_STATUS_BAR, lambda n: n.startswith("Document status"))
if not document_status:
    fail("the document's status line has no name")
heard("document status line", document_status.name)
print("PASS: a screen reader reads the drive box, the LED, the scan, and the editor")
