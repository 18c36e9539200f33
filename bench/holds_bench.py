#!/usr/bin/env python3
"""Hold benchmark: the program as scripts/run starts it (launcher, engine and module) under Xvfb,
against the local backend serving replies of real sizes (--heavy), driven through the module's UI
driver (TOVREL_UI_STEPS) while its hold probe (TOVREL_HOLD_LOG) writes every hold of the window
over 50 ms. Prints the longest hold of each step and MET or NOT MET against the goals; a step that
did not happen is a failure, not a pass.

usage: holds_bench.py BIN_DIR [--offscreen] [--live-minutes M] [--frame-runs N]
"""
import argparse
import base64
import hashlib
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from startup_bench import start_session_bus, start_xvfb, stop  # noqa: E402

HOLD_GOAL_MS = 50
SIGN_IN_RATIO_GOAL = 1.5
FRAME_RATIO_GOAL = 1.2
MEMORY_GROWTH_GOAL = 0.10
RUN_TIMEOUT_S = 900
FRAME_TIMEOUT_S = 60
PHONE = "+998901234567"
PASSWORD = "ustoz123"
CODE = "2580"
TABS = ["home", "journal", "income", "notifications", "assistant", "profile"]
CATEGORIES = ["kurslar", "darslar", "masalalar", "testlar", "jonli", "maqolalar", "reklama", "kitoblar"]
PUPILS = 300
# More questions than ten minutes of answering reach, so the pupils answer all through the step.
QUESTIONS = 400
PHOTO_TEST = "Rasmli test"
GROUP = "hg0"

# (step name, driver steps); a step's span runs from its first note to the next step's first note.
# The first run signs in (a sign-in asks no app-lock code); the second restores the session, which
# asks for the code, then goes through the tabs, the journal, the library, the photo test's
# composer and a live monitor, and signs out.
SIGN_IN = [("sign in", ["wait LoginScreen", f"type phoneField {PHONE}", f"type passwordField {PASSWORD}",
                        "click signInButton", "wait MainScreen"]),
           # The lists load and their caches are written, which the start with a cache then reads.
           ("after sign-in: the lists load, their caches are written", ["pause 20000"])]


def restored_steps(live_minutes):
    steps = [("app-lock code", ["wait pinKey1"] + [f"click pinKey{d}" for d in CODE] + ["wait MainScreen"])]
    steps += [(f"tab {tab}", [f"click nav_{tab}"]) for tab in TABS]
    steps += [("a class with its attendance grid (40 x 25 x 400)",
               ["click nav_journal", f"press guruhCard_{GROUP}", "wait SinfScreen", "press sinfDavomat",
                "wait davomatGrid", "click appBarBack", "wait SinfScreen", "click appBarBack", "wait JurnalScreen"])]
    steps += [("library: open", ["click nav_home", "press contentsCard", "wait ContentsScreen"])]
    steps += [(f"library: {cat}", [f"click chip_{cat}", "wait contentCard"]) for cat in CATEGORIES]
    # The composer's step waits for the library's loads and rebuilds: the previous category's
    # are not its own, and a rebuild under the long press would drop the press.
    steps += [("the photo test's composer (add and remove a question)",
               ["settled ContentsScreen", "click chip_testlar", "settled ContentsScreen",
                f"type contentsSearch {PHOTO_TEST}", "settled ContentsScreen", f"hold contentCard {PHOTO_TEST}",
                "press actionItem Tahrir qilish", "wait TestEditHubScreen", "click questionsCard",
                "wait TestTuzishScreen", "wait questionImage", "press duplicate", "press delete",
                "click appBarBack", "wait TestEditHubScreen", "click appBarBack",
                "wait ContentsScreen", "click searchClear", "settled ContentsScreen"])]
    steps += [(f"a live monitor with {PUPILS} pupils",
               ["click chip_jonli", "click cardMonitor", "wait LiveMonitoringScreen", f"wait card_pupil_{PUPILS}",
                "memory", f"pause {int(live_minutes * 60000)}", "memory", "click appBarBack",
                "wait ContentsScreen", "click contentsLeading", "wait MainScreen"])]
    steps += [("sign out", ["click nav_profile", "click profilLogout", "click dialogConfirm", "wait LoginScreen"])]
    return steps


def pin_record(code):
    """The app-lock record as the module writes it: PBKDF2-SHA256, 120,000 rounds, 16-byte salt."""
    salt = os.urandom(16)
    digest = hashlib.pbkdf2_hmac("sha256", code.encode(), salt, 120000, 32)
    return "pbkdf2-sha256$120000$%s$%s" % (base64.b64encode(salt).decode(), base64.b64encode(digest).decode())


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def start_backend(binary, heavy, log):
    """The local backend with replies of real sizes; the heavy one on a port of its own, so that its
    live peer serves live sessions with the simulated class."""
    args = [binary, str(free_port()) if heavy else "0"]
    if heavy:
        args += ["--heavy", "--pupils", str(PUPILS), "--questions", str(QUESTIONS)]
    process = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=log, text=True)
    line = process.stdout.readline()
    match = re.search(r"(http://127\.0\.0\.1:\d+)", line)
    if not match:
        stop(process)
        sys.exit(f"the local backend gave no address: {line!r}")
    return process, match.group(1)


def one_run(bin_dir, env, config, scratch, backend_url, groups):
    """Runs the steps of `groups` once; gives the notes [(ms, text)] and the holds [(start ms,
    length ms, page)]. Each run's logs stay in the scratch folder, numbered."""
    one_run.count = getattr(one_run, "count", 0) + 1
    ui_log = os.path.join(scratch, f"ui-{one_run.count}.log")
    hold_log = os.path.join(scratch, f"holds-{one_run.count}.log")
    for path in (ui_log, hold_log):
        if os.path.exists(path):
            os.remove(path)
    steps = [s for _, group in groups for s in group] + ["done"]
    env = dict(env, TOVREL_BACKEND_URL=backend_url, TOVREL_CONFIG_DIR=config, TOVREL_UI_LOG=ui_log,
               TOVREL_UI_TIMES="1", TOVREL_HOLD_LOG=hold_log, TOVREL_UI_STEPS=";".join(steps))
    pauses = sum(int(s.split()[1]) for s in steps if s.startswith("pause ")) / 1000
    with open(os.path.join(scratch, "program.log"), "a") as log:
        # TOVREL_BENCH_WRAP runs the program under a profiler, e.g.
        # "perf record -k CLOCK_MONOTONIC -g -o /tmp/run-{run}.data --" ({run}: the run's number).
        wrap = os.environ.get("TOVREL_BENCH_WRAP", "").replace("{run}", str(one_run.count)).split()
        program = subprocess.Popen(wrap + [os.path.join(bin_dir, "tovrel_teacher_app")], cwd=scratch, env=env,
                                   stdout=subprocess.DEVNULL, stderr=log)
        try:
            deadline = time.monotonic() + RUN_TIMEOUT_S + pauses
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


def frame_ms(bin_dir, env, config, scratch, url):
    """Spawn to the first frame of the program's window over `config` against the backend at `url`,
    in ms; None without one."""
    frame_file = os.path.join(scratch, "frame")
    if os.path.exists(frame_file):
        os.remove(frame_file)
    env = dict(env, TOVREL_CONFIG_DIR=config, TOVREL_FIRST_FRAME_FILE=frame_file, TOVREL_BACKEND_URL=url)
    begin = time.monotonic_ns()
    program = subprocess.Popen([os.path.join(bin_dir, "tovrel_teacher_app")], cwd=scratch, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + FRAME_TIMEOUT_S
        while time.monotonic() < deadline and program.poll() is None:
            try:
                text = open(frame_file).read()
            except FileNotFoundError:
                text = ""
            if text.endswith("\n"):
                return (int(text) - begin) / 1e6
            time.sleep(0.001)
        return None
    finally:
        stop(program)


def folder_bytes(folder):
    return sum(os.path.getsize(os.path.join(root, name)) for root, _, names in os.walk(folder) for name in names)


def still_signed_in(config):
    """Whether the session survived a start: a restore the backend refused removes the token's mark."""
    ini = os.path.join(config, "preferences.ini")
    return os.path.exists(ini) and any(line.startswith("auth_token_saved=") for line in open(ini))


def first_frames(bin_dir, env, scratch, signed_in, runs, url):
    """The first frame of a start with the session a heavy sign-in left (its cache in the config
    folder) against the same start with the cache folder emptied; no app-lock code, so both start
    on the main screen. The backend answers: a restore it cannot confirm signs the teacher out and
    would show the sign-in screen instead. Gives the cache's size, both lists of times, and whether
    every start kept its session (so showed the main screen)."""
    cached = os.path.join(scratch, "frame-cached")
    bare = os.path.join(scratch, "frame-bare")
    for target in (cached, bare):
        shutil.rmtree(target, ignore_errors=True)
        shutil.copytree(signed_in, target)
        ini = os.path.join(target, "preferences.ini")
        if os.path.exists(ini):
            lines = [line for line in open(ini) if not line.startswith("app_pin_code")]
            open(ini, "w").writelines(lines)
    def empty_cache():
        # The lists a start loads are cached again; the start without a cache begins with none.
        shutil.rmtree(os.path.join(bare, "cache"), ignore_errors=True)
        os.makedirs(os.path.join(bare, "cache"))

    size = folder_bytes(os.path.join(cached, "cache"))
    empty_cache()
    frame_ms(bin_dir, env, bare, scratch, url)  # one unmeasured start warms the file cache
    with_cache, without = [], []
    kept = True
    for _ in range(runs):
        for target, times in ((bare, without), (cached, with_cache)):
            if target == bare:
                empty_cache()
            ms = frame_ms(bin_dir, env, target, scratch, url)
            kept = kept and still_signed_in(target)
            if ms is not None:
                times.append(ms)
    return size, with_cache, without, kept


def session(bin_dir, env, scratch, heavy, live_minutes, frame_runs):
    """Signs in; with `heavy`, restores the session with its code and goes through every step, then
    measures the first frame over the cache a sign-in leaves. Gives each run's (groups, notes,
    holds) and the first frames."""
    frames = None
    runs = []
    with open(os.path.join(scratch, "backend.log"), "a") as log:
        backend, url = start_backend(os.path.join(bin_dir, "tovrel_local_backend"), heavy, log)
        try:
            config = tempfile.mkdtemp(prefix="config-", dir=scratch)
            with open(os.path.join(config, "preferences.ini"), "w") as ini:
                ini.write('[General]\napp_pin_code="%s"\n' % pin_record(CODE))
            runs.append((SIGN_IN,) + one_run(bin_dir, env, config, scratch, url, SIGN_IN))
            if heavy:
                restored = restored_steps(live_minutes)
                runs.append((restored,) + one_run(bin_dir, env, config, scratch, url, restored))
                # Last, since those starts share the keychain's session with every run: one more
                # sign-in leaves the session and the cache they start with.
                cached = tempfile.mkdtemp(prefix="config-", dir=scratch)
                one_run(bin_dir, env, cached, scratch, url, SIGN_IN)
                frames = first_frames(bin_dir, env, scratch, cached, frame_runs, url)
        finally:
            stop(backend)
    return runs, frames


NOTED = {"wait": "shown", "settled": "settled", "type": "typed", "click": "clicked", "press": "pressed", "hold": "held",
         "pause": "paused", "memory": "memory"}


def step_spans(notes, groups):
    """Each step's span, from its first driver note to the first note of the next step (the last
    step of a run to that run's "done"), and whether every driver step of it was noted."""
    spans = {}
    done = {}
    at = 0
    for name, group in groups:
        for step in group:
            verb, _, rest = step.partition(" ")
            expected = f"{NOTED[verb]} {rest.split(' ')[0]}" if verb not in ("memory", "pause") else NOTED[verb]
            while at < len(notes) and not (notes[at][1] == expected or
                                           (verb in ("memory", "pause") and notes[at][1].startswith(expected + " "))):
                if notes[at][1].startswith("failed "):
                    break
                at += 1
            if at == len(notes) or notes[at][1].startswith("failed "):
                break
            spans.setdefault(name, [notes[at][0], notes[at][0]])
            done[name] = done.get(name, 0) + 1
            at += 1
        else:
            continue
        break
    names = [name for name, _ in groups]
    for i, name in enumerate(names):
        if name not in spans:
            continue
        start = spans[name][0]
        run_end = next((ms for ms, text in notes if (text == "done" or text.startswith("failed ")) and ms >= start),
                       notes[-1][0])
        following = next((spans[n][0] for n in names[i + 1:] if n in spans and spans[n][0] >= start), run_end)
        spans[name][1] = min(following, run_end)
    complete = {name: done.get(name, 0) == len(group) for name, group in groups}
    return spans, complete


def memory_notes(notes):
    return [int(text.split()[1]) for _, text in notes if text.startswith("memory ")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("--offscreen", action="store_true", help="Qt's offscreen platform instead of Xvfb")
    parser.add_argument("--live-minutes", type=float, default=10,
                        help="how long the pupils answer in the monitor step (the goal asks ten minutes)")
    parser.add_argument("--frame-runs", type=int, default=5, help="starts of each kind for the first frame")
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
            small_runs, _ = session(bin_dir, env, scratch, False, args.live_minutes, args.frame_runs)
            runs, frames = session(bin_dir, env, scratch, True, args.live_minutes, args.frame_runs)
        finally:
            for helper in reversed(helpers):
                stop(helper)
            if os.environ.get("TOVREL_BENCH_KEEP"):
                keep = os.environ["TOVREL_BENCH_KEEP"]
                shutil.rmtree(keep, ignore_errors=True)
                shutil.copytree(scratch, keep, ignore=shutil.ignore_patterns("frame-*", "config-*"))

    groups = SIGN_IN + restored_steps(args.live_minutes)
    spans, complete, holds, notes = {}, {}, [], []
    for run_groups, run_notes, run_holds in runs:
        run_spans, run_complete = step_spans(run_notes, run_groups)
        spans.update(run_spans)
        complete.update(run_complete)
        holds += run_holds
        notes += run_notes
    small_notes = small_runs[0][1]
    print("Holds of the window, real-sized replies (goal: none over %d ms):" % HOLD_GOAL_MS)
    print(f"  {'step':<58} {'longest hold':>12}  {'page':<28} result")
    every = True
    for name, _ in groups:
        if name not in spans:
            print(f"  {name:<58} {'-':>12}  {'':<28} NOT MET (did not happen)")
            every = False
            continue
        start, end = spans[name]
        inside = [h for h in holds if start <= h[0] < end]
        longest = max(inside, key=lambda h: h[1]) if inside else None
        length = longest[1] if longest else 0
        met = length <= HOLD_GOAL_MS and complete[name]
        every = every and met
        shown = f"{length} ms" if longest else f"< {HOLD_GOAL_MS} ms"
        verdict = "MET" if met else "NOT MET" if complete[name] else "NOT MET (did not finish)"
        print(f"  {name:<58} {shown:>12}  {longest[2] if longest else '':<28} {verdict}")

    memory = memory_notes(notes)
    if len(memory) == 2 and memory[0] > 0:
        growth = memory[1] / memory[0] - 1
        met = growth <= MEMORY_GROWTH_GOAL and complete.get(groups[-2][0], False)
        every = every and met
        print(f"  live monitor memory: {memory[0] / 1024:.1f} MB at its start, {memory[1] / 1024:.1f} MB after "
              f"{args.live_minutes:g} min of answers, {100 * growth:+.1f} % (goal at most "
              f"+{100 * MEMORY_GROWTH_GOAL:.0f} % after 10 min): {'MET' if met and args.live_minutes >= 10 else 'NOT MET'}")
        every = every and args.live_minutes >= 10
    else:
        print("  live monitor memory: NOT MET (not measured: the monitor step did not get there)")
        every = False

    size, with_cache, without, kept = frames
    if not kept:
        print("  first frame with a cache against none: NOT MET (a start lost its session and showed the sign-in screen)")
        every = False
    elif with_cache and without:
        ratio = statistics.median(with_cache) / statistics.median(without)
        met = ratio <= FRAME_RATIO_GOAL
        every = every and met
        print(f"  first frame with the sign-in's {size / 1024 / 1024:.1f} MB cache: {statistics.median(with_cache):.0f} ms "
              f"against {statistics.median(without):.0f} ms without, {ratio:.2f}x (goal {FRAME_RATIO_GOAL}x, "
              f"{len(with_cache)} starts each): {'MET' if met else 'NOT MET'}")
    else:
        print("  first frame with a cache against none: NOT MET (a start showed no frame)")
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
