#!/usr/bin/env bash
# Installs what is missing, builds, starts the development server on loopback and the client.
# Log in with the preselected "Quorvix" entry; start this script a second time for a second
# client.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target velmoraqx $( [ -f server/CMakeLists.txt ] && echo quorvixd )

# QtWebEngine refuses its sandbox as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

server=build/server/quorvixd

# The preselected "Quorvix" entry talks to port 666, the mail window and the word search to
# port 80. Below 1024 only root may listen, unless the program holds the right to: it is
# granted to the development server alone, once (again after each new build of it).
grant_low_ports() {
  [ "$(id -u)" -eq 0 ] && return 0
  local first
  first=$(cat /proc/sys/net/ipv4/ip_unprivileged_port_start 2>/dev/null || echo 1024)
  [ "$first" -le 80 ] && return 0
  if /usr/sbin/getcap "$server" 2>/dev/null | grep -q cap_net_bind_service; then return 0; fi
  echo "quorvixd needs the right to listen on ports 666 (chat) and 80 (web pages)."
  echo "Granting it with: sudo setcap cap_net_bind_service=+ep $server"
  sudo setcap cap_net_bind_service=+ep "$server" ||
    echo "Not granted: log in on \"Lokaler Server (quorvixd)\" instead; mail and search stay off."
}

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

server_pid=""
if [ -x "$server" ] && ! port_open 43985; then
  grant_low_ports
  mkdir -p build/quorvixd-data
  "$server" --data-dir build/quorvixd-data &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null' EXIT
  for _ in $(seq 50); do port_open 43985 && break; sleep 0.1; done
fi
if ! port_open 666; then
  echo "Nothing listens on port 666: the \"Quorvix\" entry cannot connect;" \
    "log in on \"Lokaler Server (quorvixd)\" instead."
fi

status=0
build/bin/velmoraqx || status=$?
exit "$status"
