#!/usr/bin/env bash
# Runs the client under a virtual display and photographs it: the login window, the main frame
# after a login on the development server, the frame with its side panel open and a browser
# window. Usage: scripts/screenshots.sh [output folder]   (default: build-shell/screenshots)
# The client runs from a copy in an empty folder, with its own user folders, so nothing of the
# caller's settings is read or changed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${VQX_BUILD_DIR:-build-shell}
out=$(realpath -m "${1:-$build/screenshots}")
mkdir -p "$out"

with_server=OFF
[ -f server/CMakeLists.txt ] && with_server=ON
cmake -S . -B "$build" -G Ninja -DVQX_BUILD_BENCH=OFF -DVQX_BUILD_SERVER=$with_server >/dev/null
targets=(velmoraqx)
[ "$with_server" = ON ] && targets+=(quorvixd)
cmake --build "$build" -j2 --target "${targets[@]}"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/prog" "$work/data" "$work/config" "$work/runtime" "$work/server"
chmod 700 "$work/runtime"
cp "$build/bin/velmoraqx" "$work/prog/"

# A display number that nobody uses.
display=""
for n in $(seq 91 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "No free X display number." >&2; exit 1; }
Xvfb "$display" -screen 0 1280x860x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# The development server on the chat port of the login window's "Lokaler Server (quorvixd)",
# unless one is already listening there.
if ! (exec 3<>/dev/tcp/127.0.0.1/43985) 2>/dev/null; then
  if [ -x "$build/server/quorvixd" ]; then
    "$build/server/quorvixd" --data-dir "$work/server" --extra-chat-port 0 --http-port 0 \
      >"$work/server.log" 2>&1 &
    pids+=($!)
    sleep 1
  fi
fi

# WebEngine refuses its sandbox as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
  "$work/prog/velmoraqx" >"$work/client.log" 2>&1 &
pids+=($!)

# The start routine asks about the operating system once. Each box is answered with Enter
# (with the pointer on it: without a window manager the keyboard follows the pointer), and only
# once it is gone is the next window looked at.
login=""
for _ in $(seq 150); do
  login=$(xdotool search --onlyvisible --name '^VelmoraQX - Login$' 2>/dev/null | head -1 || true)
  [ -n "$login" ] && break
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
    name=$(xdotool getwindowname "$w" 2>/dev/null || true)
    case "$name" in
      Betriebssystemerkennung|"Ungetestetes Betriebssystem"|"VelmoraQX - Info")
        xdotool mousemove --window "$w" 10 10
        xdotool key Return
        for _ in $(seq 50); do
          xdotool search --onlyvisible --name "^$name\$" >/dev/null 2>&1 || break
          sleep 0.1
        done
        ;;
    esac
  done
  sleep 0.2
done
[ -n "$login" ] || { echo "The login window did not appear." >&2; cat "$work/client.log" >&2; exit 1; }
sleep 1
# Without a window manager the keyboard follows the pointer: point, click, type.
xdotool mousemove --window "$login" 240 226 click 1
sleep 0.2
xdotool type --delay 40 "Lumen"
sleep 0.3
import -window "$login" "$out/login.png"
echo "login window: $out/login.png"

# Third server entry (the development server), then OK.
xdotool mousemove --window "$login" 244 290 click 1
sleep 0.4
xdotool key End Return
sleep 0.3
import -window "$login" "$out/login-filled.png"
xdotool mousemove --window "$login" 296 412 click 1
main=""
for _ in $(seq 100); do
  main=$(xdotool search --onlyvisible --name 'komfortable Quorvix-Chat-Client' 2>/dev/null | head -1 || true)
  [ -n "$main" ] && break
  sleep 0.2
done
if [ -z "$main" ]; then
  import -window "$login" "$out/login-failed.png"
  echo "No main window (no development server?); see $out/login-failed.png" >&2
  exit 1
fi
xdotool windowsize "$main" 1280 860
xdotool windowmove "$main" 0 0
sleep 3
import -window root "$out/main.png"
echo "main frame: $out/main.png"

# The side panel opened, and one browser window with the favourites page.
xdotool mousemove --window "$main" 1266 106 click 1
sleep 0.5
xdotool mousemove --window "$main" 262 45 click 1
sleep 4
import -window root "$out/main-browser.png"
echo "frame with panel and browser: $out/main-browser.png"
