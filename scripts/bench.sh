#!/usr/bin/env bash
# Builds and runs every benchmark and prints its figures, then the end-to-end flood of the whole
# client, three times each: at full speed with the figures at rest (RSS after login, idle CPU of
# client and X server, the status panel animating), paced at 10,000 lines/s, and at rest with
# the status panel stopped by a click; then at rest with the frame minimised, and a table of the
# medians; last the start-up to the login window. The flood runs under Xvfb when it is installed (so the
# X server's share is measured), else on the offscreen platform; in a network namespace of its
# own when the caller may make one, so its loopback port meets nobody else's.
# Usage: scripts/bench.sh [lines]   (default 100000)
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-100000}
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
for b in $(find build/bench -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort); do
  [ "$(basename "$b")" = bench_flood ] && continue
  echo "== $(basename "$b")"
  # Documents and widgets need a platform; these benchmarks never show anything.
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$b"
done

flood=$(realpath build/bench/bench_flood 2>/dev/null || true)
[ -x "$flood" ] || exit 0
echo "== bench_flood"
# WebEngine refuses its sandbox as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

run_flood() {
  local xvfb_pid="" status=0
  if command -v Xvfb >/dev/null; then
    local display=""
    for n in $(seq 61 99); do
      if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
    done
    if [ -n "$display" ]; then
      Xvfb "$display" -screen 0 1280x860x24 -nolisten tcp >/dev/null 2>&1 &
      xvfb_pid=$!
      for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
      DISPLAY=$display QT_QPA_PLATFORM=xcb "$flood" "$@" --xserver-pid "$xvfb_pid" 2>/dev/null \
        || status=$?
      kill "$xvfb_pid" 2>/dev/null || true
      wait "$xvfb_pid" 2>/dev/null || true
      return $status
    fi
  fi
  QT_QPA_PLATFORM=offscreen "$flood" "$@" 2>/dev/null
}

# Each kind of run three times; the table at the end takes the median of each figure.
flood_runs() {
  local out
  out=$(mktemp -d)
  for run in 1 2 3; do
    run_flood --lines "$lines" --idle 30 | tee "$out/max-$run"
    run_flood --lines "$lines" --rate 10000 | tee "$out/paced-$run"
    run_flood --lines 1000 --idle 30 --still 1 | grep -E '^flood|idle' | tee "$out/still-$run"
  done
  run_flood --lines 1000 --idle 15 --minimise 1 | grep -E '^flood|idle'
  median() { sort -g | sed -n 2p; }
  figure() {  # figure FILES SED-EXPRESSION
    local pattern=$1 expr=$2
    cat "$out"/$pattern 2>/dev/null | sed -n "$expr" | median
  }
  echo "== the figures (median of 3 runs)"
  printf '  %-58s %s\n' \
    "flood at full speed, lines per CPU-second (client)" \
    "$(figure 'max-*' 's/.*= \([0-9]*\) lines per CPU-second.*/\1/p')" \
    "paced at 10,000 lines/s, client CPU seconds" \
    "$(figure 'paced-*' 's/.*client CPU: \([0-9.]*\) s.*/\1/p')" \
    "memory per kept line, times the wire line's bytes" \
    "$(figure 'max-*' 's/.*costs \([0-9.]*\) times.*/\1/p')" \
    "idle, status panel animating, % of a CPU (client)" \
    "$(figure 'max-*' 's/.*idle,.*: \([0-9.]*\) % of a CPU (client).*/\1/p')" \
    "idle, status panel animating, % of a CPU (X server)" \
    "$(figure 'max-*' 's/.*idle,.*(client), \([0-9.]*\) % (X server).*/\1/p')" \
    "idle, status panel stopped, % of a CPU (client)" \
    "$(figure 'still-*' 's/.*idle,.*: \([0-9.]*\) % of a CPU (client).*/\1/p')" \
    "idle, status panel stopped, % of a CPU (X server)" \
    "$(figure 'still-*' 's/.*idle,.*(client), \([0-9.]*\) % (X server).*/\1/p')"
  rm -rf "$out"
}

if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
  export -f run_flood flood_runs
  export flood lines
  unshare -n bash -c 'ip link set lo up; flood_runs'
else
  flood_runs
fi

# Start-up: from starting a copy of the program in a folder of its own to its login window on
# the screen, five times, under Xvfb.
startup_runs() {
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null || return 0
  local display="" n work
  for n in $(seq 61 99); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
  done
  [ -n "$display" ] || return 0
  work=$(mktemp -d)
  mkdir -p "$work/program" "$work/runtime" && chmod 700 "$work/runtime"
  cp build/bin/velmoraqx "$work/program/"
  # The operating-system question of the first start is answered once beforehand.
  printf '[Debug]\r\nAskOS=False\r\n' > "$work/program/VelmoraQX.ini"
  Xvfb "$display" -screen 0 1280x860x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  echo "== start-up to the login window"
  local run=1 tries=0
  while [ "$run" -le 5 ] && [ "$tries" -lt 10 ]; do
    tries=$((tries + 1))
    local start end client polls=0
    start=$(date +%s%N)
    DISPLAY=$display XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
      XDG_DATA_HOME="$work/data" "$work/program/velmoraqx" >/dev/null 2>&1 &
    client=$!
    until DISPLAY=$display xdotool search --onlyvisible --name '^VelmoraQX - Login$' \
        >/dev/null 2>&1; do
      kill -0 "$client" 2>/dev/null || break
      polls=$((polls + 1))
      [ "$polls" -lt 1000 ] || break
    done
    end=$(date +%s%N)
    if kill -0 "$client" 2>/dev/null; then
      echo "  run $run: $(((end - start) / 1000000)) ms"
      run=$((run + 1))
    else
      # Xvfb now and then refuses the program's connection while xdotool polls it (never
      # without the polling): no start-up time, so the run is made again.
      echo "  (a start that could not reach the display, made again)"
    fi
    kill "$client" 2>/dev/null || true
    wait "$client" 2>/dev/null || true
  done
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
startup_runs
