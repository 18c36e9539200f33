#!/usr/bin/env bash
# Runs the real launcher on a virtual display: it loads data/app.so, shows its window, and exits 0
# when the window is closed; without a loadable module it exits 1 and never shows a window.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
title="Tovrel — Ustoz"

if [ "${1:-}" = "--inside" ]; then
  launcher=$2
  "$launcher" & pid=$!
  python3 "$here/x11_window.py" wait-visible "$title" 60 || { kill $pid; exit 2; }
  python3 "$here/x11_window.py" close "$title" || { kill $pid; exit 2; }
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then kill -9 $pid; echo "launcher did not end after close"; exit 3; fi
  wait $pid
  exit $?
fi

launcher=$1
command -v xvfb-run >/dev/null || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TOVREL_CONFIG_DIR=$work/config QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS

xvfb-run -a -s "-screen 0 1280x900x24" "$0" --inside "$launcher"
status=$?
[ $status -eq 0 ] || { echo "launcher exit code $status after close, expected 0"; exit 1; }

# A copy of the program without its module folder.
cp "$launcher" "$work/tovrel_teacher_app"
cp "$(dirname "$launcher")"/*.so "$work/"
xvfb-run -a timeout 60 "$work/tovrel_teacher_app" 2>/dev/null
status=$?
[ $status -eq 1 ] || { echo "launcher without module: exit code $status, expected 1"; exit 1; }
echo "launcher: 0 after close, 1 without module"
