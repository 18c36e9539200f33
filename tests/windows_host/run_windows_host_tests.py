#!/usr/bin/env python3
"""Runs the cross-built Windows host under wine against the stand-in engine and checks what the
host asked of the engine and did with its window.

One fresh wine prefix per run; every case runs inside one wine session through test_launcher.exe,
which starts the program with the exact UTF-16 command line a case asks for. Exit 77: wine is
missing (the test is skipped)."""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import time

SKIP = 77
LOG_KEY = ["case", "exe", "cmdline16", "mode", "script", "theme", "cwd", "timeout"]

PROGRAM = '"C:\\Program Files\\Tovrel\\tovrel_teacher_app.exe"'
# A copy of the program without a "data" folder beside it, and a folder that is made the current
# directory and holds a module of its own that must never be the one loaded.
BARE = "bare"
DECOY = "decoy"
PLUGINS = [
    ("AudioPlayerPlugin", "tovrel/audio_player"),
    ("FileSelectorPlugin", "tovrel/file_selector"),
    ("AppServicesCorePlugin", "tovrel/app_services_core"),
    ("PdfRendererPlugin", "tovrel/pdf_renderer"),
    ("SharePlugin", "tovrel/share"),
    ("UrlLauncherPlugin", "tovrel/url_launcher"),
]


class Case:
    def __init__(self, name, cmdline=PROGRAM, mode="", script="state;close", theme="missing",
                 exe="tovrel_teacher_app.exe", cwd="", timeout_ms=45000):
        self.name, self.cmdline, self.mode, self.script = name, cmdline, mode, script
        self.theme, self.exe, self.cwd, self.timeout_ms = theme, exe, cwd, timeout_ms

    def write(self, out):
        units = self.cmdline.encode("utf-16-be", "surrogatepass").hex()
        out.write(f"case {self.name}\nexe {self.exe}\ncmdline16 {units}\nmode {self.mode}\n"
                  f"script {self.script}\ntheme {self.theme}\ncwd {self.cwd}\n"
                  f"timeout {self.timeout_ms}\nend\n")


DPI_CASES = {96: (10, 10, 1920, 1080), 120: (12, 12, 2400, 1350), 144: (15, 15, 2880, 1620),
             168: (17, 17, 3360, 1890)}

ARGUMENT_CASES = {
    "args_letter_and_quoted": (PROGRAM + ' x "a text"', ["x", "a text"]),
    "args_backslashes": (PROGRAM + r' a\b "c\"d" e\\"f g" "" h\\ "i\\\"" j',
                         ["a\\b", 'c"d', "e\\f g", "", "h\\\\", 'i\\"', "j"]),
    "args_non_ascii": (PROGRAM + ' "Oʻzbek тест" 😀 日本', ["Oʻzbek тест", "😀", "日本"]),
    "args_unpaired_surrogate": (PROGRAM + ' a \ud800 b "x\udc00y" c', ["a", "", "b", "", "c"]),
    "args_program_name_only": (PROGRAM, []),
    "args_unquoted_program": ("tovrel_teacher_app.exe  first", ["first"]),
}

RESIZE_SCRIPT = ("state;resize 1200 800;state;unfocus;state;activate;state;send 001D;state;"
                 "dpichanged 144 100 120 1400 1000;state;close")
CLAIM_SCRIPT = "state;resize 1200 800;state;unfocus;activate;state;send 001D;send 8123;close"
THEME_CHANGE_SCRIPT = ("send 0320;theme 0;send 0320;theme missing;send 0320;theme string;"
                       "send 0320;theme 1;send 0320;close")


def make_cases():
    invokes = ";".join(f"invoke {channel} ping" for _, channel in PLUGINS)
    cases = [
        Case("startup", PROGRAM + ' a "quoted text"',
             script=f"state;{invokes};send 8123;close"),
        Case("fail_engine", mode="fail_engine"),
        Case("fail_view", mode="fail_view"),
        Case("delayed_frame", mode="delay_frame=1500"),
        Case("resize_focus_fonts", script=RESIZE_SCRIPT),
        Case("claimed", mode="claim=0005,claim=0006,claim=001D,claim=8123:4242",
             script=CLAIM_SCRIPT),
        # Every message claimed, the window's destruction too: the program still ends.
        Case("destroy_claimed", mode="claim=all,claim=8123:4242", script="state;send 8123;destroy"),
        Case("module_program_folder", mode="module_check", cwd=DECOY),
        Case("module_missing", mode="module_check", cwd=DECOY, exe=BARE + "\\tovrel_teacher_app.exe"),
        Case("theme_dark", theme="0"),
        Case("theme_light", theme="1"),
        Case("theme_wrong_type", theme="string"),
        Case("theme_change", theme="1", script=THEME_CHANGE_SCRIPT),
        Case("unit", cmdline="host_unit_tests.exe tovrel_teacher_app.exe",
             exe="host_unit_tests.exe"),
    ]
    for dpi in DPI_CASES:
        if dpi != 96:
            cases.append(Case(f"dpi_{dpi}", mode=f"dpi={dpi}"))
    for name, (cmdline, _) in ARGUMENT_CASES.items():
        cases.append(Case(name, cmdline, script="close"))
    return cases


def read_results(cases_dir):
    """The outcome the launcher wrote for each case, by name; none when it wrote nothing."""
    results = {}
    try:
        with open(os.path.join(cases_dir, "results.txt"), encoding="utf-8") as f:
            for line in f:
                name, _, outcome = line.strip().partition(" ")
                results[name] = outcome
    except FileNotFoundError:
        pass
    return results


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, name, detail=""):
        if ok:
            self.passed += 1
            print(f"PASS {name}")
        else:
            self.failed += 1
            print(f"FAIL {name}: {detail}")

    def equal(self, actual, expected, name):
        self.check(actual == expected, name, f"got {actual!r}, expected {expected!r}")


class Log:
    def __init__(self, path):
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                self.lines = [line.rstrip("\n") for line in f]
        except FileNotFoundError:
            self.lines = []

    def index(self, prefix, start=0):
        for i in range(start, len(self.lines)):
            if self.lines[i].startswith(prefix):
                return i
        return -1

    def all(self, prefix):
        return [line for line in self.lines if line.startswith(prefix)]

    def count(self, prefix):
        return len(self.all(prefix))

    def states(self):
        result = []
        for line in self.all("state "):
            fields = dict(item.split("=", 1) for item in line.split()[1:])
            for key in ("window", "view"):
                fields[key] = tuple(int(v) for v in fields[key].split(","))
            fields["client"] = tuple(int(v) for v in fields["client"].split(","))
            result.append(fields)
        return result

    def host_create(self):
        line = next((l for l in self.all("create ") if "title=tovrel_teacher_app " in l), None)
        if not line:
            return None
        return {k: v for k, v in (item.split("=", 1) for item in line.split()[1:])}

    def arguments(self):
        return [bytes.fromhex(line.split(" ", 2)[2] if line.count(" ") >= 2 else "").decode(
            "utf-8", "surrogateescape") for line in self.all("arg ")]

    def after_steps(self, prefix):
        """Each line that starts with `prefix`, with the script step it followed."""
        step, found = None, []
        for line in self.lines:
            if line.startswith("step "):
                step = line[5:]
            elif line.startswith(prefix):
                found.append((step, line))
        return found


def check_startup(c, logs, results):
    log = logs["startup"]
    c.equal(results.get("startup"), "exit 0", "startup: exit code 0 after the window closed")
    c.check(log.index("engine_create assets=data\\assets icu=data\\icudtl.dat "
                      "module=data\\app.so entry=<empty> ") >= 0,
            "startup: project paths and default entry point", str(log.all("engine_create")))
    c.equal(log.arguments(), ["a", "quoted text"], "startup: module arguments")
    create = log.host_create()
    c.check(create is not None, "startup: host window created")
    if create:
        c.equal((create["x"], create["y"], create["w"], create["h"], create["style"],
                 create["menu"]), ("10", "10", "1920", "1080", "0x00cf0000", "0"),
                "startup: window created hidden, overlapped, at 96 DPI size")
    c.check(log.index("class name=TOVREL_TEACHER_WINDOW style=3 icon101=1 cursor_arrow=1 brush=0 "
                      "menu=0 extra=0,0") >= 0,
            "startup: window class", str(log.all("class ")))
    c.check(log.index("dpi_query monitor=1") >= 0 and
            log.index("dpi_query") < log.index("create title=tovrel_teacher_app"),
            "startup: monitor DPI asked before the window is created")

    expected = []
    for name, channel in PLUGINS:
        expected += [f"registrar {name}", f"handler {name} {channel}"]
    registration = [l for l in log.lines if l.startswith(("registrar ", "handler "))]
    c.equal(registration, expected, "startup: six plug-ins registered in order")
    last_registration = max((log.lines.index(l) for l in registration), default=10 ** 6)
    content = log.index("view_rect parent=host")
    frame = log.index("frame 1 ")
    shown = log.index("shown")
    c.check(0 <= last_registration < content < frame,
            "startup: plug-ins registered before the view becomes the content and before the "
            "first frame", f"registration {last_registration}, content {content}, frame {frame}")
    c.check(log.index("next_frame_callback_set") < log.index("force_redraw") < frame,
            "startup: frame callback set, then a redraw forced")
    c.check(log.index("force_redraw visible=0") >= 0 and log.index("frame 1 visible=0") >= 0,
            "startup: window hidden until the first frame")
    c.check(frame < shown and log.count("shown") == 1 and log.index("shown frames=1") >= 0 and
            log.index("frame_callback_done visible=1") > shown,
            "startup: shown once, on the first frame", str(log.lines[frame:frame + 3]))

    states = log.states()
    c.check(bool(states), "startup: state logged")
    if states:
        s = states[0]
        c.equal(s["window"], (10, 10, 1920, 1080), "startup: window rectangle")
        c.equal((s["visible"], s["focus"]), ("1", "view"), "startup: visible with the view focused")
        c.equal(s["view"], (0, 0) + s["client"], "startup: view fills the client area")
        created = log.all("view_controller_create ")
        c.equal(created, [f"view_controller_create w={s['client'][0]} h={s['client'][1]}"],
                "startup: view controller made at the client size")

    answers = [l.split()[1] for l in log.all("result ")]
    c.equal(answers, [channel for _, channel in PLUGINS], "startup: every plug-in channel answers")
    pdf = [l for l in log.all("result tovrel/pdf_renderer ")]
    c.check(len(pdf) == 1 and "ok=0 unsupported: PDF rendering is not available on Windows" in pdf[0],
            "startup: the PDF renderer answers that rendering is unavailable", str(pdf))
    c.check(log.index("sent 0x8123 result=0") >= 0, "startup: unclaimed message gets base result")
    c.equal(log.count("dwm "), 0, "startup: missing theme value leaves the title bar untouched")
    tail = log.lines[log.index("step close"):]
    c.equal(tail, ["step close", "view_controller_destroy", "engine_destroy"],
            "startup: closing releases the view controller and the engine")


def check_failures(c, logs, results):
    for name in ("fail_engine", "fail_view"):
        log = logs[name]
        c.equal(results.get(name), "exit 1", f"{name}: exit code 1")
        c.check(log.host_create() is not None, f"{name}: window was created")
        c.equal(log.count("shown"), 0, f"{name}: window never became visible")
        c.equal(log.count("registrar "), 0, f"{name}: no plug-in registered")
        c.equal(log.count("frame "), 0, f"{name}: no frame")
    c.equal(logs["fail_engine"].count("view_controller_create"), 0,
            "fail_engine: no view controller asked for")
    c.equal(logs["fail_view"].count("engine_destroy"), 1,
            "fail_view: the engine is released once, by the failed controller")
    c.equal(logs["fail_view"].count("view_controller_destroy"), 0,
            "fail_view: no controller to release")


def check_delayed_frame(c, logs, results):
    log = logs["delayed_frame"]
    c.equal(results.get("delayed_frame"), "exit 0", "delayed_frame: exit code 0")
    probe = log.index("probe visible=0 frames=0")
    c.check(0 <= probe < log.index("frame 1 visible=0") < log.index("shown frames=1"),
            "delayed_frame: hidden while the first frame is late, shown when it comes",
            str(log.lines))


def check_dpi(c, logs, results):
    for dpi, rect in DPI_CASES.items():
        name = "startup" if dpi == 96 else f"dpi_{dpi}"
        log = logs[name]
        create = log.host_create() or {}
        c.equal(tuple(int(create.get(k, -1)) for k in "xywh"), rect,
                f"dpi {dpi}: creation rectangle")
        states = log.states()
        c.equal(states[0]["window"] if states else None, rect, f"dpi {dpi}: window rectangle")
        if dpi != 96:
            c.equal(results.get(name), "exit 0", f"dpi {dpi}: exit code 0")


def check_arguments(c, logs, results):
    for name, (_, expected) in ARGUMENT_CASES.items():
        log = logs[name]
        c.equal(results.get(name), "exit 0", f"{name}: exit code 0")
        argc = re.search(r"argc=(\d+)", " ".join(log.all("engine_create")))
        c.equal(int(argc.group(1)) if argc else None, len(expected), f"{name}: argument count")
        c.equal(log.arguments(), expected, f"{name}: arguments as UTF-8")


def check_resize_focus(c, logs, results):
    log = logs["resize_focus_fonts"]
    c.equal(results.get("resize_focus_fonts"), "exit 0", "resize: exit code 0")
    states = log.states()
    if len(states) < 6:
        c.check(False, "resize: states logged", str(log.lines))
        return
    resized = states[1]
    c.equal(resized["window"][2:], (1200, 800), "resize: window resized")
    c.equal(resized["view"], (0, 0) + resized["client"], "resize: view follows the client area")
    c.check(resized["client"] != states[0]["client"], "resize: client area changed")
    c.equal(states[2]["focus"], "none", "focus: taken away")
    c.equal(states[3]["focus"], "view", "focus: activation gives the view the focus")
    fonts = log.after_steps("reload_fonts")
    c.equal([step for step, _ in fonts], ["send 001D"], "fonts: font change reloads fonts once")
    moved = states[5]
    c.equal(moved["window"], (100, 120, 1300, 880), "dpi change: window takes the suggested rectangle")
    c.equal(moved["view"], (0, 0) + moved["client"], "dpi change: view follows the client area")


def check_claimed(c, logs, results):
    log = logs["claimed"]
    c.equal(results.get("claimed"), "exit 0", "claimed: exit code 0")
    states = log.states()
    if len(states) < 3:
        c.check(False, "claimed: states logged", str(log.lines))
        return
    c.equal(states[1]["window"][2:], (1200, 800), "claimed: window resized")
    c.equal(states[1]["view"], states[0]["view"], "claimed size message: view left as it was")
    c.equal(states[2]["focus"], "none", "claimed activation: focus not given to the view")
    c.check(log.index("claimed 0x001d") >= 0 and log.count("reload_fonts") == 0,
            "claimed font change: no font reload")
    c.check(log.index("sent 0x8123 result=4242") >= 0, "claimed message: engine's result returned")


def check_destroy_claimed(c, logs, results):
    log = logs["destroy_claimed"]
    c.equal(results.get("destroy_claimed"), "exit 0",
            "destroy_claimed: the program ends with exit code 0")
    c.check(log.index("sent 0x8123 result=4242") >= 0, "destroy_claimed: messages were claimed")
    destroy = log.index("step destroy")
    c.equal(log.lines[destroy:] if destroy >= 0 else None,
            ["step destroy", "claimed 0x0002", "view_controller_destroy", "engine_destroy"],
            "destroy_claimed: a claimed destruction still releases the view controller and engine")


def check_module_path(c, logs, results):
    log = logs["module_program_folder"]
    c.equal(results.get("module_program_folder"), "exit 0", "module_program_folder: exit code 0")
    c.check(log.index("engine_create assets=data\\assets icu=data\\icudtl.dat module=data\\app.so ") >= 0,
            "module_program_folder: the host passes the relative path", str(log.all("engine_create")))
    program_module = "\\app\\data\\app.so"
    loaded = [l.split("path=", 1)[1].split()[0].lower() for l in log.all("module_loaded ")]
    ran = [l.split("path=", 1)[1].split()[0].lower() for l in log.all("module_main ")]
    c.check(len(loaded) == 1 and loaded[0].endswith(program_module),
            "module_program_folder: the module beside the program is loaded", str(loaded))
    c.check(len(ran) == 1 and ran[0].endswith(program_module) and DECOY not in ran[0],
            "module_program_folder: the planted module in the current folder never runs", str(ran))
    c.equal(log.count("shown"), 1, "module_program_folder: window shown")

    log = logs["module_missing"]
    c.equal(results.get("module_missing"), "exit 1", "module_missing: exit code 1")
    missing = [l.split("path=", 1)[1].lower() for l in log.all("module_missing ")]
    c.check(len(missing) == 1 and missing[0].endswith(f"\\{BARE}\\data\\app.so"),
            "module_missing: looked for beside the program", str(missing))
    c.equal(log.count("module_main"), 0, "module_missing: the planted module is not loaded")
    c.equal(log.count("shown"), 0, "module_missing: window never shown")
    c.equal(log.count("registrar "), 0, "module_missing: no plug-in registered")


def check_theme(c, logs, results):
    expected = {"theme_dark": ["1"], "theme_light": ["0"], "theme_wrong_type": []}
    for name, values in expected.items():
        log = logs[name]
        c.equal(results.get(name), "exit 0", f"{name}: exit code 0")
        dwm = log.all("dwm ")
        c.equal([re.search(r"value=(-?\d+)", l).group(1) for l in dwm], values,
                f"{name}: dark title-bar attribute")
        if dwm:
            c.check(all("attribute=20 " in l and "size=4 " in l and
                        "class=TOVREL_TEACHER_WINDOW " in l and l.endswith("visible=0")
                        for l in dwm), f"{name}: attribute 20 set on the hidden window", str(dwm))
            c.check(log.index("dwm ") < log.index("engine_create"),
                    f"{name}: theme applied before the engine starts")
    log = logs["theme_change"]
    c.equal(results.get("theme_change"), "exit 0", "theme_change: exit code 0")
    seen = [(step, re.search(r"value=(-?\d+)", l).group(1)) for step, l in log.after_steps("dwm ")]
    c.equal(seen, [(None, "0"), ("send 0320", "0"), ("send 0320", "1"), ("send 0320", "0")],
            "theme_change: every colour change re-reads the value")
    # Which colour change produced each line: the value set before it.
    themes = [l[len("step theme "):] for l in log.lines if l.startswith("step theme ")]
    c.equal(themes, ["0", "missing", "string", "1"], "theme_change: script ran")
    sends = [i for i, l in enumerate(log.lines) if l == "step send 0320"]
    per_send = [sum(1 for l in log.lines[i:(sends + [len(log.lines)])[k + 1]] if l.startswith("dwm "))
                for k, i in enumerate(sends)]
    c.equal(per_send, [1, 1, 0, 0, 1],
            "theme_change: missing or wrongly typed value changes nothing")


def check_unit(c, work, results):
    c.equal(results.get("unit"), "exit 0", "unit: exit code 0")
    try:
        with open(os.path.join(work, "unit.out"), encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        lines = []
    outcomes = [l for l in lines if l.startswith(("ok ", "FAIL "))]
    c.check(len(outcomes) > 20, "unit: checks ran", str(lines[-5:]))
    for line in outcomes:
        ok = line.startswith("ok ")
        c.check(ok, "unit: " + (line[3:] if ok else line[5:].split(":", 1)[0]), line)


def start_xvfb():
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        return None, None
    read, write = os.pipe()
    process = subprocess.Popen([xvfb, "-displayfd", str(write), "-screen", "0", "4096x2400x24",
                                "-nolisten", "tcp"], pass_fds=(write,),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    display = b""
    deadline = time.time() + 20
    while time.time() < deadline and not display.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        display += chunk
    os.close(read)
    if not display.strip():
        process.kill()
        return None, None
    return process, ":" + display.decode().strip()


def run(command, env, timeout, log):
    try:
        result = subprocess.run(command, env=env, timeout=timeout, stdout=log, stderr=log)
        return result.returncode
    except subprocess.TimeoutExpired:
        return "timeout"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True, help="folder of the cross-built program")
    parser.add_argument("--test-bin", required=True, help="folder of the Windows test parts")
    parser.add_argument("--work", required=True, help="scratch folder, made anew")
    args = parser.parse_args()

    wine = shutil.which("wine")
    wineboot = shutil.which("wineboot")
    wineserver = shutil.which("wineserver") or "/usr/lib/wine/wineserver64"
    if not wine or not wineboot:
        print("wine is not installed: skipping the Windows host tests")
        return SKIP

    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    app, cases_dir, prefix = (os.path.join(work, d) for d in ("app", "cases", "prefix"))
    for folder in (app, cases_dir):
        os.makedirs(folder)
    for folder in (args.bin, args.test_bin):
        for name in os.listdir(folder):
            if name.lower().endswith((".exe", ".dll")):
                shutil.copy2(os.path.join(folder, name), app)
    missing = [n for n in ("tovrel_teacher_app.exe", "tovrel_engine.dll", "dwmapi.dll",
                           "test_launcher.exe", "host_unit_tests.exe", "stand_in_module.dll")
               if not os.path.exists(os.path.join(app, n))]
    if missing:
        print(f"FAIL artefacts: missing {missing}; build the tovrel_windows_host target first")
        return 1
    module = os.path.join(app, "stand_in_module.dll")
    bare = os.path.join(app, BARE)
    os.makedirs(bare)
    for name in os.listdir(app):
        if name.lower().endswith((".exe", ".dll")):
            shutil.copy2(os.path.join(app, name), bare)
    for folder in (os.path.join(app, "data"), os.path.join(cases_dir, DECOY, "data")):
        os.makedirs(folder)
        shutil.copy2(module, os.path.join(folder, "app.so"))

    cases = make_cases()
    with open(os.path.join(cases_dir, "cases.txt"), "w", encoding="utf-8", newline="\n") as out:
        for case in cases:
            case.write(out)

    xvfb, display = start_xvfb()
    if not xvfb:
        print("FAIL Xvfb could not be started")
        return 1
    env = dict(os.environ, WINEPREFIX=prefix, WINEARCH="win64", WINEDEBUG="-all",
               DISPLAY=display, WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;dwmapi=n,b")
    env.pop("WAYLAND_DISPLAY", None)
    wine_log = open(os.path.join(work, "wine.log"), "w")
    try:
        started = time.time()
        boot = run([wineboot, "-i"], env, 150, wine_log)
        print(f"wine prefix ready in {time.time() - started:.0f} s (wineboot: {boot})")
        launched = run([wine, os.path.join(app, "test_launcher.exe"),
                        "Z:" + cases_dir.replace("/", "\\")], env, 1200, wine_log)
        print(f"cases ran in {time.time() - started:.0f} s (launcher: {launched})")
    finally:
        run([wineserver, "-k"], env, 30, wine_log)
        xvfb.send_signal(signal.SIGTERM)
        try:
            xvfb.wait(10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
        wine_log.close()
        shutil.rmtree(prefix, ignore_errors=True)

    results = read_results(cases_dir)

    c = Checks()
    c.equal(sorted(results), sorted(case.name for case in cases), "every case ran")
    logs = {case.name: Log(os.path.join(cases_dir, case.name + ".log")) for case in cases}
    check_startup(c, logs, results)
    check_failures(c, logs, results)
    check_delayed_frame(c, logs, results)
    check_dpi(c, logs, results)
    check_arguments(c, logs, results)
    check_resize_focus(c, logs, results)
    check_claimed(c, logs, results)
    check_destroy_claimed(c, logs, results)
    check_module_path(c, logs, results)
    check_theme(c, logs, results)
    check_unit(c, cases_dir, results)
    print(f"{c.passed} passed, {c.failed} failed")
    return 0 if c.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
