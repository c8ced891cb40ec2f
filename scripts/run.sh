#!/usr/bin/env bash
# Installs what is missing, builds, starts the development server on loopback and the client.
# Log in on "Lokaler Server"; start this script a second time for a second client.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target velmoraqx $( [ -f server/CMakeLists.txt ] && echo quorvixd )

# QtWebEngine refuses its sandbox as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

server_pid=""
server=build/server/quorvixd
if [ -x "$server" ] && ! (exec 3<>/dev/tcp/127.0.0.1/43985) 2>/dev/null; then
  mkdir -p build/quorvixd-data
  "$server" --data-dir build/quorvixd-data &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null' EXIT
  sleep 1
fi

status=0
build/bin/velmoraqx || status=$?
exit "$status"
