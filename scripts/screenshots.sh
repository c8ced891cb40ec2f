#!/usr/bin/env bash
# Runs the client as users see it: under a window manager (openbox) on a virtual display, at
# 1600x1200 and at 1024x768, logged in on the development server, with a room, a dialog, the
# room list, the browser and the mail window open, and photographs the screen on the way; then
# the windows under Wayland at 100 % and 200 % (see the end).
# Usage: scripts/screenshots.sh [output folder]   (default: build-shell/screenshots)
# The client runs from a copy in an empty folder, with its own user folders, so nothing of the
# caller's settings is read or changed. As root the run gets a network of its own, so that its
# server never meets another one.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -eq 0 ] && [ -z "${VQX_OWN_NETWORK:-}" ] && unshare -n true 2>/dev/null; then
  exec unshare -n env VQX_OWN_NETWORK=1 bash -c 'ip link set lo up && exec "$@"' _ "$0" "$@"
fi

build=${VQX_BUILD_DIR:-build-shell}
out=$(realpath -m "${1:-$build/screenshots}")
mkdir -p "$out"

with_server=OFF
[ -f server/CMakeLists.txt ] && with_server=ON
cmake -S . -B "$build" -G Ninja -DVQX_BUILD_BENCH=OFF -DVQX_BUILD_SERVER=$with_server >/dev/null
targets=(velmoraqx test_wayland)
[ "$with_server" = ON ] && targets+=(quorvixd)
cmake --build "$build" -j2 --target "${targets[@]}"

work=$(mktemp -d)
pids=()
server_pid=""
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
trap 'stop_all; [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true; }
wait_for() {  # wait_for NAME-PATTERN TENTHS
  local w=""
  for _ in $(seq "$2"); do
    w=$(visible "$1")
    [ -n "$w" ] && break
    sleep 0.1
  done
  echo "$w"
}
# Clicks at a place inside a window (client coordinates, below the window manager's frame).
click_in() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
shot() {
  import -window root "$out/$1.png"
  echo "$1: $out/$1.png"
}

# The development server on the chat port of "Lokaler Server (quorvixd)", unless one is
# already listening there; where it may open 666 the preselected "Quorvix" entry reaches it.
if ! port_open 43985 && [ -x "$build/server/quorvixd" ]; then
  mkdir -p "$work/server"
  "$build/server/quorvixd" --data-dir "$work/server" >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 50); do port_open 43985 && break; sleep 0.1; done
fi

# WebEngine refuses its sandbox as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

next_display=91
start_display() {  # start_display WIDTHxHEIGHT
  local display=""
  # Never the number of a pass before: a display just stopped may still be going away.
  for n in $(seq "$next_display" 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
  next_display=$(( ${display#:} + 1 ))
  [ -n "$display" ] || { echo "No free X display number." >&2; exit 1; }
  Xvfb "$display" -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
    sleep 0.1
  done
}

start_client() {  # start_client RUN-FOLDER
  mkdir -p "$1/prog" "$1/data" "$1/config" "$1/runtime"
  chmod 700 "$1/runtime"
  cp "$build/bin/velmoraqx" "$1/prog/"
  XDG_DATA_HOME="$1/data" XDG_CONFIG_HOME="$1/config" XDG_RUNTIME_DIR="$1/runtime" \
    "$1/prog/velmoraqx" >"$1/client.log" 2>&1 &
  pids+=($!)
}

# The start routine asks about the operating system once; each box is answered with Enter.
answer_start_questions() {
  local login=""
  for _ in $(seq 150); do
    login=$(visible '^VelmoraQX - Login$')
    [ -n "$login" ] && break
    for name in Betriebssystemerkennung "Ungetestetes Betriebssystem" "VelmoraQX - Info"; do
      w=$(visible "^$name\$")
      if [ -n "$w" ]; then
        xdotool windowactivate --sync "$w" key Return 2>/dev/null || true
        sleep 0.3
      fi
    done
    sleep 0.2
  done
  echo "$login"
}

photograph_at() {  # photograph_at WIDTHxHEIGHT
  local size=$1 run="$work/$1" login main
  start_display "$size"
  start_client "$run"
  login=$(answer_start_questions)
  [ -n "$login" ] || { echo "The login window did not appear." >&2; cat "$run/client.log" >&2; exit 1; }
  xdotool windowactivate --sync "$login"
  sleep 0.5
  xdotool type --delay 40 "Lumen"
  # The preselected "Quorvix" entry when something listens on its port 666, otherwise the
  # development server's own entry, the last one.
  if ! port_open 666; then xdotool key Tab Tab End; fi
  sleep 0.3
  shot "$size-login"
  xdotool key Return
  main=$(wait_for 'komfortable Quorvix-Chat-Client' 100)
  if [ -z "$main" ]; then
    shot "$size-login-failed"
    echo "No main window (no development server?)." >&2
    exit 1
  fi
  sleep 3
  shot "$size-main"

  # The room list; a double click on "Lobby" (its second row) joins the room. In the room's
  # talk line, "/msg" with a nickname opens a dialog.
  click_in "$main" 28 42
  sleep 2
  xdotool mousemove --window "$main" 24 164 click --repeat 2 --delay 80 1
  sleep 2
  xdotool type --delay 30 "/msg Echo"
  xdotool key Return
  sleep 1
  click_in "$main" 243 42  # Browser
  sleep 3
  click_in "$main" 197 42  # Mail
  sleep 3
  shot "$size-windows"

  # The side panel opened with its button at the right edge, below the top strip.
  local width
  width=$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
  click_in "$main" $((width - 13)) 106
  sleep 1
  shot "$size-panel"
  stop_all
  unset DISPLAY
}

for size in 1600x1200 1024x768; do
  photograph_at "$size"
done

# The same windows natively under Wayland (a headless weston of their own) at 100 % and 200 %,
# photographed by the compositor: login, frame with room, dialog and options, a message box.
# Headless weston takes no input, so the window tests put the windows up themselves.
tests/wayland/run_under_weston.sh "$build/tests/test_wayland" "$out" >"$work/wayland.log" 2>&1 ||
  { echo "Wayland pass failed:"; tail -40 "$work/wayland.log"; }
ls "$out"/wayland-*.png 2>/dev/null || true
echo "Pictures in $out"
