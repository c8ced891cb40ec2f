#!/usr/bin/env bash
# Runs the Wayland window tests on a headless weston of their own (private runtime folder and
# socket, so no other compositor is met), once at 100 % and once at 200 %.
# Usage: run_under_weston.sh TEST-PROGRAM [folder for the compositor's screenshots]
set -euo pipefail
program=$1
shots=${2:-}

if ! command -v weston >/dev/null; then
  echo "weston is not installed (scripts/install-deps.sh installs it)"
  exit 77
fi

runtime=$(mktemp -d)
chmod 700 "$runtime"
weston_pid=""
cleanup() {
  [ -z "$weston_pid" ] || { kill "$weston_pid" 2>/dev/null || true; wait "$weston_pid" 2>/dev/null || true; }
  rm -rf "$runtime"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$runtime
# --debug lets weston-screenshooter take pictures.
weston --backend=headless-backend.so --use-pixman --socket=vqx-test --width=1600 --height=1200 \
  --idle-time=0 --debug >"$runtime/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 300); do
  [ -S "$runtime/vqx-test" ] && break
  kill -0 "$weston_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -S "$runtime/vqx-test" ]; then
  echo "weston did not start:"
  cat "$runtime/weston.log"
  exit 1
fi

unset DISPLAY
export WAYLAND_DISPLAY=vqx-test QT_QPA_PLATFORM=wayland
# Headless weston has no seat; Qt 6.4's Wayland text input then follows a missing keyboard
# device on the first key event. A desktop always has a seat, so the test runs without it.
export QT_IM_MODULE=none
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
[ -z "$shots" ] || { mkdir -p "$shots"; export VQX_WAYLAND_SHOTS=$shots; }
status=0
for scale in 1 2; do
  echo "== QT_SCALE_FACTOR=$scale"
  QT_SCALE_FACTOR=$scale "$program" || status=1
done
exit "$status"
