#!/usr/bin/env python3
"""Runs the Windows folder under wine: the host program with the real engine, module and plug-ins
against the local backend over loopback http, and the engine's and the token vault's Windows
tests. One fresh wine prefix; every case runs in one wine session through the host tests'
test_launcher.exe.

The module's test driver (TOVREL_UI_STEPS) works the sign-in screen as a user would: it types
the phone and the password and clicks the sign-in button, then checks that the home greeting's
emoji keeps to the text's line height; the launcher closes the window when the driver has
written "done".

A small program that starts as the host does ends a thread that matched a regular expression
and checks that the program can still exit; it runs with freed memory filled, so that a cleanup
reading freed memory fails the same way each run.

The live channel's Windows tests (the codecs, and the client against the real socket.io server)
reach node through the relay in tools/live_peer, which this runner starts on Linux: each test
peer it asks for is a fresh node process on a loopback port."""
import argparse
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "windows_host"))
import run_windows_host_tests as host  # noqa: E402  (Xvfb, runs, checks, logs)

PHONE, PASSWORD = "+998901234567", "ustoz123"
SIGN_IN = ("wait LoginScreen;type phoneField {phone};type passwordField {password};"
           "click signInButton;wait MainScreen;fits homeGreeting;done").format(phone=PHONE, password=PASSWORD)
RESTORE = "wait MainScreen;done"
PROGRAM = "tovrel_teacher_app.exe"
LIVE_CLASSES = ("WsCodecTest", "SocketIoCodecTest", "SocketIoInteropTest")


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Case:
    def __init__(self, name, exe=PROGRAM, arguments="", env=(), close_on="", timeout_ms=240000):
        self.name, self.exe, self.arguments = name, exe, arguments
        self.env, self.close_on, self.timeout_ms = list(env), close_on, timeout_ms

    def write(self, out):
        cmdline = f'"{os.path.basename(self.exe)}"' + (f" {self.arguments}" if self.arguments else "")
        out.write(f"case {self.name}\nexe {self.exe}\n"
                  f"cmdline16 {cmdline.encode('utf-16-be').hex()}\nmode \nscript \ntheme missing\n"
                  f"cwd \ntimeout {self.timeout_ms}\n")
        for entry in self.env:
            out.write(f"env {entry}\n")
        if self.close_on:
            out.write(f"close_on {self.close_on}\n")
        out.write("end\n")


def start_backend(binary, log):
    process = subprocess.Popen([binary, "0"], stdout=subprocess.PIPE, stderr=log, text=True)
    line = process.stdout.readline()
    url = next((word for word in line.split() if word.startswith("http://")), None)
    if not url:
        process.kill()
        raise RuntimeError(f"local backend did not start: {line!r}")
    return process, url


def start_relay(relay, log):
    node = shutil.which("node")
    if not node:
        raise RuntimeError("node is not installed (run scripts/setup)")
    process = subprocess.Popen([node, relay, "--port", "0"], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=log, text=True)
    line = process.stdout.readline()
    try:
        return process, f"127.0.0.1:{json.loads(line)['port']}"
    except (ValueError, KeyError, TypeError):
        process.kill()
        raise RuntimeError(f"live peer relay did not start: {line!r}")


def copy_binaries(source, target, skip=()):
    """The DLLs, executables and Qt plug-in folders of `source`, without the folders in `skip`."""
    os.makedirs(target, exist_ok=True)
    for name in os.listdir(source):
        path = os.path.join(source, name)
        if name in skip:
            continue
        if os.path.isdir(path):
            shutil.copytree(path, os.path.join(target, name))
        else:
            shutil.copy2(path, target)


def qtest_totals(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return None, ["no output"]
    failures = [line for line in lines if line.startswith("FAIL!")]
    totals = next((line for line in lines if line.startswith("Totals:")), None)
    return totals, failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", required=True, help="the Windows folder as it ships")
    parser.add_argument("--test-bin", required=True, help="Windows test programs and their module")
    parser.add_argument("--launcher", required=True, help="test_launcher.exe of the host tests")
    parser.add_argument("--backend", required=True, help="the Linux local backend")
    parser.add_argument("--relay", required=True, help="the live peer relay (node script)")
    parser.add_argument("--work", required=True, help="scratch folder, made anew")
    args = parser.parse_args()

    wine, wineboot = shutil.which("wine"), shutil.which("wineboot")
    wineserver = shutil.which("wineserver") or "/usr/lib/wine/wineserver64"
    if not wine or not wineboot:
        print("FAIL wine is not installed (run scripts/setup)")
        return 1
    missing = [p for p in (os.path.join(args.dist, PROGRAM), os.path.join(args.dist, "data", "app.so"),
                           args.launcher, os.path.join(args.test_bin, "engine_win_tests.exe"),
                           os.path.join(args.test_bin, "thread_exit_check.exe"),
                           os.path.join(args.test_bin, "live_win_tests.exe"))
               if not os.path.exists(p)]
    if missing:
        print(f"FAIL artefacts missing: {missing}; build the tovrel_windows_dist target first")
        return 1

    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    app, cases_dir, prefix = (os.path.join(work, d) for d in ("app", "cases", "prefix"))
    copy_binaries(args.dist, app)
    shutil.copy2(args.launcher, app)
    # The program without its "data" folder, and the Windows tests with their own module.
    copy_binaries(args.dist, os.path.join(app, "bare"), skip={"data"})
    tests = os.path.join(app, "tests")
    copy_binaries(args.dist, tests, skip={"data", PROGRAM})
    copy_binaries(args.test_bin, tests)
    os.makedirs(cases_dir)

    log = open(os.path.join(work, "wine.log"), "w")
    backend, url = start_backend(args.backend, log)
    try:
        relay, relay_address = start_relay(args.relay, log)
    except RuntimeError as error:
        backend.kill()
        print(f"FAIL {error}")
        return 1
    config = windows_path(os.path.join(work, "config"))
    app_env = [f"TOVREL_BACKEND_URL={url}", f"TOVREL_CONFIG_DIR={config}"]
    out = lambda name: windows_path(os.path.join(cases_dir, name))  # noqa: E731
    cases = [
        Case("sign_in", env=app_env + [f"TOVREL_UI_STEPS={SIGN_IN}"], close_on="done"),
        Case("restore", env=app_env + [f"TOVREL_UI_STEPS={RESTORE}"], close_on="done"),
        Case("missing_module", exe="bare\\" + PROGRAM, env=app_env, timeout_ms=120000),
        Case("engine", exe="tests\\engine_win_tests.exe", arguments=f"-o {out('engine.txt')},txt"),
        Case("vault", exe="tests\\token_vault_win_tests.exe", env=[f"TOVREL_BACKEND_URL={url}"],
             arguments=f"-o {out('vault.txt')},txt"),
        Case("thread_exit", exe="tests\\thread_exit_check.exe", env=["WINEDEBUG=warn+heap"], timeout_ms=120000),
    ]
    # One case a class: QTest's output file holds one class's results.
    cases += [Case(f"live_{name}", exe="tests\\live_win_tests.exe", timeout_ms=120000,
                   env=[f"TOVREL_LIVE_PEER_RELAY={relay_address}"],
                   arguments=f"-class {name} -o {out(name + '.txt')},txt") for name in LIVE_CLASSES]
    with open(os.path.join(cases_dir, "cases.txt"), "w", encoding="utf-8", newline="\n") as f:
        for case in cases:
            case.write(f)

    xvfb, display = host.start_xvfb()
    if not xvfb:
        backend.kill()
        relay.kill()
        print("FAIL Xvfb could not be started")
        return 1
    env = dict(os.environ, WINEPREFIX=prefix, WINEARCH="win64", WINEDEBUG="-all", DISPLAY=display,
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    env.pop("WAYLAND_DISPLAY", None)
    try:
        boot = host.run([wineboot, "-i"], env, 300, log)
        print(f"wine prefix ready (wineboot: {boot})")
        launched = host.run([wine, os.path.join(app, "test_launcher.exe"), windows_path(cases_dir)],
                            env, 1400, log)
        print(f"cases ran (launcher: {launched})")
    finally:
        host.run([wineserver, "-k"], env, 30, log)
        xvfb.terminate()
        backend.terminate()
        relay.stdin.close()  # the relay ends its peers and itself
        try:
            xvfb.wait(10)
            backend.wait(10)
            relay.wait(10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
            backend.kill()
            relay.kill()
        log.close()
        shutil.rmtree(prefix, ignore_errors=True)

    results = host.read_results(cases_dir)
    logs = {case.name: host.Log(os.path.join(cases_dir, case.name + ".log")) for case in cases}
    c = host.Checks()

    signed = logs["sign_in"].lines
    c.equal(results.get("sign_in"), "exit 0", "sign_in: exit code 0 after the window closed")
    c.equal(signed, ["shown LoginScreen", "typed phoneField", "typed passwordField",
                     "clicked signInButton", "shown MainScreen", "fits homeGreeting", "done"],
            "sign_in: sign-in screen, sign-in, main screen, the greeting's emoji at the text's size")
    c.check(not any(PASSWORD in line for line in signed), "sign_in: the password is never written")

    c.equal(results.get("restore"), "exit 0", "restore: exit code 0 after the window closed")
    c.equal(logs["restore"].lines, ["shown MainScreen", "done"],
            "restore: the next start finds the stored token and opens the main screen")

    c.equal(results.get("missing_module"), "exit 1", "missing_module: exit code 1")
    said = " ".join(host.Log(os.path.join(cases_dir, "thread_exit.out")).lines)
    c.check(results.get("thread_exit") == "exit 0",
            "thread_exit: a thread that matched a regular expression ends and the program still exits",
            f"got {results.get('thread_exit')!r}: {said}")

    qtest_cases = [("engine", "engine.txt"), ("vault", "vault.txt")]
    qtest_cases += [(f"live_{name}", name + ".txt") for name in LIVE_CLASSES]
    for name, file in qtest_cases:
        totals, failures = qtest_totals(os.path.join(cases_dir, file))
        c.equal(results.get(name), "exit 0", f"{name}: Windows tests exit 0")
        c.check(totals is not None and " 0 failed" in totals, f"{name}: {totals}", str(failures))
        for failure in failures:
            c.check(False, f"{name}: {failure}")
    print(f"{c.passed} passed, {c.failed} failed")
    return 0 if c.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
