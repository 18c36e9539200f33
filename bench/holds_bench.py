#!/usr/bin/env python3
"""Hold benchmark: the program as scripts/run starts it (launcher, engine and module) under Xvfb,
against the local backend serving replies of real sizes (--heavy), driven through the module's UI
driver (TOVREL_UI_STEPS) while its hold probe (TOVREL_HOLD_LOG) writes every hold of the window
over 50 ms. Prints the longest hold of each step and MET or NOT MET against the goals; a step that
did not happen is a failure, not a pass.

usage: holds_bench.py BIN_DIR [--offscreen]
"""
import argparse
import base64
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from startup_bench import start_session_bus, start_xvfb, stop  # noqa: E402

HOLD_GOAL_MS = 50
SIGN_IN_RATIO_GOAL = 1.5
RUN_TIMEOUT_S = 900
PHONE = "+998901234567"
PASSWORD = "ustoz123"
CODE = "2580"
TABS = ["home", "journal", "income", "notifications", "assistant", "profile"]

# (step name, driver steps); a step's span runs from its first note to the next step's first note.
# The first run signs in (a sign-in asks no app-lock code); the second restores the session, which
# asks for the code, then goes through the tabs and signs out.
SIGN_IN = [("sign in", ["wait LoginScreen", f"type phoneField {PHONE}", f"type passwordField {PASSWORD}",
                        "click signInButton", "wait MainScreen"])]
RESTORED = [("app-lock code", ["wait pinKey1"] + [f"click pinKey{d}" for d in CODE] + ["wait MainScreen"])] + \
    [(f"tab {tab}", [f"click nav_{tab}"]) for tab in TABS] + \
    [("sign out", ["click profilLogout", "click dialogConfirm", "wait LoginScreen"])]
STEPS = SIGN_IN + RESTORED
# Driven by the goals, but not by this benchmark yet: reported as failures.
NOT_DRIVEN = ["every library category", "a class with its attendance grid",
              "the photo test's composer (add and remove a question)",
              "a live monitor with 300 pupils (memory after ten minutes)",
              "first frame with a 24 MB cache against none"]


def pin_record(code):
    """The app-lock record as the module writes it: PBKDF2-SHA256, 120,000 rounds, 16-byte salt."""
    salt = os.urandom(16)
    digest = hashlib.pbkdf2_hmac("sha256", code.encode(), salt, 120000, 32)
    return "pbkdf2-sha256$120000$%s$%s" % (base64.b64encode(salt).decode(), base64.b64encode(digest).decode())


def start_backend(binary, heavy, log):
    """The local backend on a free port (so without live sessions), with replies of real sizes."""
    args = [binary, "0"] + (["--heavy"] if heavy else [])
    process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=log, text=True)
    line = process.stdout.readline()
    match = re.search(r"(http://127\.0\.0\.1:\d+)", line)
    if not match:
        stop(process)
        sys.exit(f"the local backend gave no address: {line!r}")
    return process, match.group(1)


def one_run(bin_dir, env, config, scratch, backend_url, groups):
    """Runs the steps of `groups` once; gives the notes [(ms, text)] and the holds [(start ms,
    length ms, page)]."""
    ui_log = os.path.join(scratch, "ui.log")
    hold_log = os.path.join(scratch, "holds.log")
    for path in (ui_log, hold_log):
        if os.path.exists(path):
            os.remove(path)
    steps = [s for _, group in groups for s in group] + ["done"]
    env = dict(env, TOVREL_BACKEND_URL=backend_url, TOVREL_CONFIG_DIR=config, TOVREL_UI_LOG=ui_log,
               TOVREL_UI_TIMES="1", TOVREL_HOLD_LOG=hold_log, TOVREL_UI_STEPS=";".join(steps))
    with open(os.path.join(scratch, "program.log"), "a") as log:
        program = subprocess.Popen([os.path.join(bin_dir, "tovrel_teacher_app")], cwd=scratch, env=env,
                                   stdout=subprocess.DEVNULL, stderr=log)
        try:
            deadline = time.monotonic() + RUN_TIMEOUT_S
            while time.monotonic() < deadline and program.poll() is None:
                text = open(ui_log).read() if os.path.exists(ui_log) else ""
                if re.search(r"^\d+ (done|failed .*)$", text, re.M):
                    break
                time.sleep(0.2)
        finally:
            stop(program)
    notes = []
    if os.path.exists(ui_log):
        for line in open(ui_log):
            stamp, _, text = line.strip().partition(" ")
            if stamp.isdigit():
                notes.append((int(stamp), text))
    holds = []
    if os.path.exists(hold_log):
        for line in open(hold_log):
            fields = dict(f.split("=", 1) for f in line.split()[1:] if "=" in f)
            holds.append((int(fields["start"]), int(fields["length"]), fields.get("page", "?")))
    return notes, holds


def session(bin_dir, env, scratch, heavy):
    """Signs in, then restores the session with its code; the notes and holds of both runs."""
    with open(os.path.join(scratch, "backend.log"), "a") as log:
        backend, url = start_backend(os.path.join(bin_dir, "tovrel_local_backend"), heavy, log)
        try:
            config = tempfile.mkdtemp(prefix="config-", dir=scratch)
            with open(os.path.join(config, "preferences.ini"), "w") as ini:
                ini.write('[General]\napp_pin_code="%s"\n' % pin_record(CODE))
            notes, holds = one_run(bin_dir, env, config, scratch, url, SIGN_IN)
            more_notes, more_holds = one_run(bin_dir, env, config, scratch, url, RESTORED)
        finally:
            stop(backend)
    return notes + more_notes, holds + more_holds


def step_spans(notes):
    """The span of each step: from its first driver note to the first note of the next step."""
    expected = []
    for name, group in STEPS:
        for step in group:
            verb, _, rest = step.partition(" ")
            target = rest.split(" ")[0]
            noted = {"wait": "shown", "type": "typed", "click": "clicked"}[verb]
            expected.append((name, f"{noted} {target}"))
    spans = {}
    at = 0
    for name, text in expected:
        while at < len(notes) and notes[at][1] != text:
            at += 1
        if at == len(notes):
            break
        spans.setdefault(name, [notes[at][0], notes[at][0]])
        spans[name][1] = notes[at][0]
    names = [name for name, _ in STEPS]
    # The last step of each run ends with that run's "done".
    run_ends = {SIGN_IN[-1][0], RESTORED[-1][0]}
    for i, name in enumerate(names):
        if name not in spans:
            continue
        start = spans[name][0]
        done = next((ms for ms, text in notes if text == "done" and ms >= start), None)
        following = done if name in run_ends else next((spans[n][0] for n in names[i + 1:] if n in spans), done)
        if following is not None:
            spans[name][1] = following
    return spans


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("--offscreen", action="store_true", help="Qt's offscreen platform instead of Xvfb")
    args = parser.parse_args()
    bin_dir = os.path.abspath(args.bin_dir)
    for name in ("tovrel_teacher_app", "tovrel_local_backend"):
        if not os.access(os.path.join(bin_dir, name), os.X_OK):
            sys.exit(f"missing {os.path.join(bin_dir, name)}")

    env = dict(os.environ, QT_LOGGING_RULES="qt.qpa.*=false")
    helpers = []
    if args.offscreen:
        env["QT_QPA_PLATFORM"] = "offscreen"
    else:
        server, display = start_xvfb()
        if not server:
            sys.exit("Xvfb is not available; use --offscreen")
        helpers.append(server)
        env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb")

    with tempfile.TemporaryDirectory(prefix="tovrel-holds-") as scratch:
        try:
            helpers += start_session_bus(env, scratch)
            small_notes, _ = session(bin_dir, env, scratch, heavy=False)
            notes, holds = session(bin_dir, env, scratch, heavy=True)
        finally:
            for helper in reversed(helpers):
                stop(helper)

    spans = step_spans(notes)
    small_spans = step_spans(small_notes)
    print("Holds of the window, real-sized replies (goal: none over %d ms):" % HOLD_GOAL_MS)
    print(f"  {'step':<58} {'longest hold':>12}  {'page':<28} result")
    every = True
    for name, _ in STEPS:
        if name not in spans:
            print(f"  {name:<58} {'-':>12}  {'':<28} NOT MET (did not happen)")
            every = False
            continue
        start, end = spans[name]
        inside = [h for h in holds if start <= h[0] < end]
        longest = max(inside, key=lambda h: h[1]) if inside else None
        length = longest[1] if longest else 0
        met = length <= HOLD_GOAL_MS
        every = every and met
        shown = f"{length} ms" if longest else f"< {HOLD_GOAL_MS} ms"
        print(f"  {name:<58} {shown:>12}  {longest[2] if longest else '':<28} {'MET' if met else 'NOT MET'}")
    for name in NOT_DRIVEN:
        print(f"  {name:<58} {'-':>12}  {'':<28} NOT MET (not driven yet)")
        every = False
    def sign_in_ms(run_notes):
        clicked = next((ms for ms, text in run_notes if text == "clicked signInButton"), None)
        shown = next((ms for ms, text in run_notes if clicked is not None and ms >= clicked and
                      text == "shown MainScreen"), None)
        return shown - clicked if shown is not None else None

    heavy_ms, small_ms = sign_in_ms(notes), sign_in_ms(small_notes)
    if heavy_ms is not None and small_ms:
        ratio = heavy_ms / small_ms
        met = ratio <= SIGN_IN_RATIO_GOAL
        every = every and met
        print(f"  sign-in to main screen: {heavy_ms} ms against {small_ms} ms with small replies, "
              f"{ratio:.2f}x (goal {SIGN_IN_RATIO_GOAL}x): {'MET' if met else 'NOT MET'}")
    else:
        print("  sign-in to main screen against small replies: NOT MET (a run did not get there)")
        every = False
    print("Every goal: " + ("MET" if every else "NOT MET"))
    return 0 if every else 1


if __name__ == "__main__":
    sys.exit(main())
