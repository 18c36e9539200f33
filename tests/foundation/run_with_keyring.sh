#!/usr/bin/env bash
# Runs the keychain test twice in a private D-Bus session with a fresh, unlocked keyring.
set -euo pipefail
test_binary=$1
command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null || exit 77
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME"
chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- bash -c '
  set -e
  printf "test-password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  "$0" -class KeychainTest write
  TOVREL_KEYCHAIN_PHASE=read "$0" -class KeychainTest readAfterRestart
' "$test_binary"
