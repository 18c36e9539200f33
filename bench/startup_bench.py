#!/usr/bin/env python3
"""Start-up benchmark: time from launching the program to its first shown frame of the sign-in
screen, against a bare Qt Widgets window of the same size launched the same way.

Both programs write the monotonic clock to TOVREL_FIRST_FRAME_FILE at their first frame painted in
the shown window; the time starts just before the process is spawned. Each run gets a fresh config
folder (no stored session, so the program shows sign-in) and a backend address nobody listens on.

usage: startup_bench.py BIN_DIR [--runs N] [--offscreen] [--max-ratio R]
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TIMEOUT_S = 60


def start_xvfb():
    if not shutil.which("Xvfb"):
        return None, None
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        server.kill()
        return None, None
    return server, ":" + number


def start_session_bus(env, scratch):
    """A private session bus with an unlocked keyring, as a desktop session has: without one, the
    keychain look-up would start a bus and a keyring daemon inside the measured time."""
    if not shutil.which("dbus-daemon"):
        return []
    read_end, write_end = os.pipe()
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", f"--print-address={write_end}"],
                           pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        address = pipe.readline().strip()
    if not address:
        stop(bus)
        return []
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    started = [bus]
    if shutil.which("gnome-keyring-daemon"):
        env["XDG_DATA_HOME"] = os.path.join(scratch, "data")
        keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                   env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        keyring.stdin.write(b"bench")
        keyring.stdin.close()
        started.append(keyring)
        time.sleep(0.5)  # let it claim its bus name
    return started


def stop(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def cpu_ms(pid):
    """CPU time of all the process's threads so far; steadier than wall time on a busy machine."""
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
    except OSError:
        return float("nan")
    return total / 1e6


def one_run(program, base_env, scratch):
    config = tempfile.mkdtemp(prefix="config-", dir=scratch)
    frame_file = os.path.join(scratch, "frame")
    if os.path.exists(frame_file):
        os.remove(frame_file)
    env = dict(base_env, TOVREL_CONFIG_DIR=config, TOVREL_FIRST_FRAME_FILE=frame_file)
    start = time.monotonic_ns()
    process = subprocess.Popen([program], cwd=scratch, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    try:
        deadline = time.monotonic() + TIMEOUT_S
        while time.monotonic() < deadline:
            if process.poll() is not None:
                message = process.stderr.read().decode("utf-8", "replace").strip()
                sys.exit(f"{program} ended with {process.returncode} before its first frame: {message}")
            try:
                with open(frame_file) as stamp_file:
                    text = stamp_file.read()
            except FileNotFoundError:
                text = ""
            if text.endswith("\n"):
                return (int(text) - start) / 1e6, cpu_ms(process.pid)
            time.sleep(0.001)
        sys.exit(f"{program} showed no frame within {TIMEOUT_S} s")
    finally:
        stop(process)
        shutil.rmtree(config, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bin_dir")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--offscreen", action="store_true", help="Qt's offscreen platform instead of Xvfb")
    parser.add_argument("--max-ratio", type=float, help="fail when the ratio is above this")
    args = parser.parse_args()

    program = os.path.abspath(os.path.join(args.bin_dir, "tovrel_teacher_app"))
    baseline = os.path.abspath(os.path.join(args.bin_dir, "startup_baseline"))
    for path in (program, baseline):
        if not os.access(path, os.X_OK):
            sys.exit(f"missing {path}")

    env = dict(os.environ, TOVREL_BACKEND_URL="http://127.0.0.1:9", QT_LOGGING_RULES="qt.qpa.*=false")
    server = None
    if args.offscreen:
        env["QT_QPA_PLATFORM"] = "offscreen"
        where = "offscreen"
    else:
        server, display = start_xvfb()
        if not server:
            sys.exit("Xvfb is not available; use --offscreen")
        env.update(DISPLAY=display, QT_QPA_PLATFORM="xcb")
        where = "Xvfb"

    times = {program: [], baseline: []}
    helpers = [server] if server else []
    with tempfile.TemporaryDirectory(prefix="tovrel-startup-") as scratch:
        try:
            helpers += start_session_bus(env, scratch)
            # One unmeasured launch each, so both start from a warm file cache.
            for path in times:
                one_run(path, env, scratch)
            for _ in range(args.runs):
                for path in times:
                    times[path].append(one_run(path, env, scratch))
        finally:
            for helper in reversed(helpers):
                stop(helper)

    def median(path, index):
        return statistics.median(run[index] for run in times[path])

    def line(name, path):
        walls = [run[0] for run in times[path]]
        return (f"  {name:<12} median {median(path, 0):7.1f} ms (min {min(walls):.1f}, max {max(walls):.1f}),"
                f" CPU {median(path, 1):.1f} ms")

    ratio = median(program, 0) / median(baseline, 0)
    print(f"start-up to the first sign-in frame, {where}, {args.runs} runs each:")
    print(line("program", program))
    print(line("bare window", baseline))
    print(f"  ratio        {ratio:.2f} (CPU time {median(program, 1) / median(baseline, 1):.2f})")
    if args.max_ratio is not None and ratio > args.max_ratio:
        print(f"  above the limit {args.max_ratio:.2f}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
