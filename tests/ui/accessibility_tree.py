#!/usr/bin/python3
"""Reads Torvane's windows from outside, as a screen reader does.

Starts an X server (Xvfb), a private session bus and the accessibility bus,
runs the real `torvane` on them and reads its tree over AT-SPI: the main
window as it opens, then the About box and Serial Setting, each opened by
pressing its button through the tree. Every control a reader names must have
the name, the rule (description) and the enabled state that
accessible-names.json gives, in that order; nothing hidden may be there.

Usage: accessibility_tree.py TORVANE ACCESSIBLE_NAMES_JSON
Exit 0: the tree is as expected; 1: it is not (each fault printed);
77: skipped, with the reason printed, because the accessibility bus could
not be started on this machine.
"""

import json
import os
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77
DEADLINE_S = 30

# The roles a reader names: what the user acts on, and the progress bar.
NAMEABLE = {"push button", "check box", "radio button", "text", "entry", "combo box",
            "table", "list", "spin button", "slider", "progress bar"}


class ProgramEnded(RuntimeError):
    pass


def wait_for(what, probe, deadline_s=DEADLINE_S):
    """Polls probe until it returns something true; fails at the deadline."""
    end = time.monotonic() + deadline_s
    while time.monotonic() < end:
        value = probe()
        if value:
            return value
        time.sleep(0.05)
    raise TimeoutError("waited %d s for %s" % (deadline_s, what))


def start_display():
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], stdout=subprocess.PIPE)
    number = xvfb.stdout.readline().decode().strip()
    if not number:
        raise RuntimeError("Xvfb did not start")
    # The program is started only once the display takes a connection.
    wait_for("Xvfb to take connections on :" + number, lambda: display_accepts(number))
    return xvfb, ":" + number


def display_accepts(number):
    for address in ("/tmp/.X11-unix/X" + number, "\0/tmp/.X11-unix/X" + number):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
            try:
                probe.connect(address)
                return True
            except OSError:
                pass
    return False


def start_buses(env):
    """The session bus and the accessibility bus; None when they cannot start."""
    # Missing programs are a missing install step (scripts/install-deps), not
    # a machine without a bus: those fail here.
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, env=env)
    address = bus.stdout.readline().decode().strip()
    if not address:
        bus.wait()
        return None, "the session bus did not start (dbus-daemon exited %s)" % bus.returncode
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                env=env)

    from gi.repository import Gio, GLib
    connection = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def a11y_bus():
        try:
            reply = connection.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                         "GetAddress", None, None, Gio.DBusCallFlags.NONE,
                                         1000, None)
            return reply.unpack()[0]
        except GLib.Error:
            return None if launcher.poll() is None else "gone"

    try:
        answer = wait_for("the accessibility bus", a11y_bus, 10)
    except TimeoutError:
        answer = "gone"
    if answer == "gone":
        return [bus, launcher], "the accessibility bus did not start (at-spi-bus-launcher)"
    return [bus, launcher], None


def states_of(node, Atspi):
    states = node.get_state_set()
    return {"enabled": states.contains(Atspi.StateType.ENABLED),
            "showing": states.contains(Atspi.StateType.SHOWING)}


def reader_name(node, Atspi):
    """As a reader says it: a combo box by its label (Qt names it by its entry)."""
    if node.get_role_name() == "combo box":
        for relation in node.get_relation_set():
            if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
                label = relation.get_target(0).get_name().strip()
                return label[:-1].strip() if label.endswith(":") else label
        return ""
    return node.get_name()


def collect(node, Atspi, found):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        if child.get_role_name() in NAMEABLE:
            found.append(child)
        else:
            collect(child, Atspi, found)


def read_window(window, Atspi):
    found = []
    collect(window, Atspi, found)
    return [{"role": node.get_role_name(), "name": reader_name(node, Atspi),
             "own name": node.get_name(),
             "description": node.get_description() or "", "node": node,
             **states_of(node, Atspi)} for node in found]


def compare(title, read, expected, faults):
    print("%s, read from outside:" % title)
    for control in read:
        own = "" if control["own name"] == control["name"] else \
            " (its own name %r, its label's %r)" % (control["own name"], control["name"])
        print("  %-13s %-24r %-30r %s%s%s" % (control["role"], control["name"],
                                             control["description"],
                                             "enabled" if control["enabled"] else "disabled",
                                             "" if control["showing"] else ", not showing", own))
    got = [(c["name"], c["description"], not c["enabled"]) for c in read]
    want = [(c["name"], c.get("description", ""), c.get("startsDisabled", False))
            for c in expected]
    if got != want:
        faults.append("%s: read %r, expected %r" % (title, got, want))
    names = [c["name"] for c in read]
    for name in set(names):
        if name == "" or names.count(name) > 1:
            faults.append("%s: %d controls named %r" % (title, names.count(name), name))
    for control in read:
        if not control["showing"]:
            faults.append("%s: %r is in the tree but not showing" % (title, control["name"]))


def find_window(app, title):
    for i in range(app.get_child_count()):
        child = app.get_child_at_index(i)
        if child is not None and child.get_name() == title:
            return child
    return None


def press(control):
    if control.get_n_actions() == 0:
        raise RuntimeError("%r cannot be pressed" % control.get_name())
    control.do_action(0)


def main():
    torvane, table_path = sys.argv[1], sys.argv[2]
    with open(table_path, encoding="utf-8") as file:
        windows = {w["title"]: w["controls"] for w in json.load(file)["windows"]}

    started = []
    scratch = tempfile.TemporaryDirectory()
    try:
        xvfb, display = start_display()
        started.append(xvfb)
        env = {k: v for k, v in os.environ.items() if not k.startswith("AT_SPI")}
        env.update(DISPLAY=display, XDG_RUNTIME_DIR=scratch.name)
        os.chmod(scratch.name, 0o700)
        buses, reason = start_buses(env)
        started.extend(buses or [])
        if reason:
            print("SKIP: %s, so the tree cannot be read from outside here." % reason)
            return SKIP
        # The reader talks to this display's buses only.
        os.environ.clear()
        os.environ.update(env)
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        Atspi.init()

        app_env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       XDG_CONFIG_HOME=os.path.join(scratch.name, "config"),
                       XDG_DATA_HOME=os.path.join(scratch.name, "data"))
        desktop = Atspi.get_desktop(0)

        def application():
            if program.poll() is not None:
                raise ProgramEnded("torvane ended (status %d) before it reached the bus"
                                   % program.returncode)
            for i in range(desktop.get_child_count()):
                child = desktop.get_child_at_index(i)
                if child is not None and child.get_name() == os.path.basename(torvane):
                    return child
            return None

        # Under load the program has once found no server on the display that
        # Xvfb had just named, and ended at once; that is the display's start,
        # not the window's tree, so it is started again, at most twice.
        for attempt in range(3):
            program = subprocess.Popen([torvane], env=app_env)
            started.append(program)
            try:
                app = wait_for("torvane on the accessibility bus", application)
                break
            except ProgramEnded as ended:
                if attempt == 2:
                    raise
                print("%s; starting it again" % ended)
        faults = []
        main_window = wait_for("the main window", lambda: find_window(app, "Torvane"))
        def shown_controls():
            read = read_window(main_window, Atspi)
            return read if read and all(c["showing"] for c in read) else None

        main_read = wait_for("the main window's controls", shown_controls)
        compare("Torvane", main_read, windows["Torvane"], faults)
        if any(c["name"] == "OK" for c in main_read):
            faults.append("Torvane: the hidden OK is in the tree")

        for button, title in (("About", "About Torvane"), ("Option", "Serial Setting")):
            control = next(c["node"] for c in main_read if c["name"] == button)
            press(control)
            window = wait_for(title, lambda: find_window(app, title))
            compare(title, read_window(window, Atspi), windows[title], faults)
            if title == "About Torvane":
                ok = next(c["node"] for c in read_window(window, Atspi) if c["name"] == "OK")
                press(ok)
                wait_for("the About box to close", lambda: find_window(app, title) is None)

        for fault in faults:
            print("FAULT: " + fault)
        print("%d passed, %d failed" % (0 if faults else 1, 1 if faults else 0))
        return 1 if faults else 0
    finally:
        for process in reversed(started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        scratch.cleanup()


if __name__ == "__main__":
    sys.exit(main())
