#!/usr/bin/env bash
# Installs what is missing, builds, starts the development server on loopback and the client.
# Log in with the preselected entry ("Quorvix", or "Lokaler Server (quorvixd)" when the
# server could not take port 666); start this script a second time for a second client.
# The server also opens a TLS chat port with its own self-signed certificate; the script
# prints how to add it in the client.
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
  # Without sudo (or when it is refused) the client is pointed at the server's own port below.
  if sudo -n true 2>/dev/null || [ -t 0 ]; then
    sudo setcap cap_net_bind_service=+ep "$server" 2>/dev/null || echo "Not granted."
  else
    echo "No sudo here: not granted."
  fi
}

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The TLS port is the first free one from 43986 on: a client entry made for it keeps working
# from one run to the next. The server's lines are kept in a log, which gives its port and its
# certificate's fingerprint.
server_log=build/quorvixd.log
tls_port=""
for p in $(seq 43986 43995); do
  if ! port_open "$p"; then tls_port=$p; break; fi
done

start_server() {
  "$server" --data-dir build/quorvixd-data "$@" > >(tee "$server_log") &
  server_pid=$!
  for _ in $(seq 50); do
    port_open 43985 && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
}

server_pid=""
started_here=""
if [ -x "$server" ] && ! port_open 43985; then
  grant_low_ports
  mkdir -p build/quorvixd-data
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null' EXIT
  if [ -n "$tls_port" ]; then
    start_server --tls-self-signed --tls-port "$tls_port"
    for _ in $(seq 50); do
      grep -q '^TLS fingerprint' "$server_log" 2>/dev/null && break
      kill -0 "$server_pid" 2>/dev/null || break
      sleep 0.1
    done
    if ! kill -0 "$server_pid" 2>/dev/null; then
      echo "quorvixd did not start with its TLS port (see above); starting it without."
      start_server
    fi
  else
    echo "Ports 43986 to 43995 are all taken: quorvixd starts without its TLS port."
    start_server
  fi
  started_here=1
fi

# How to reach the TLS port from the client, as the server printed it.
if [ -f "$server_log" ] && port_open 43985; then
  tls_address=$(sed -n 's/^Chat (TLS): //p' "$server_log" | head -n 1)
  fingerprint=$(sed -n 's/^TLS fingerprint (SHA-256): //p' "$server_log" | head -n 1)
  if [ -n "$tls_address" ] && [ -n "$fingerprint" ]; then
    [ -z "$started_here" ] && echo "quorvixd was running already; its log $server_log says:"
    echo "Encrypted chat: in the client, Optionen > Allgemein / Login > Eigene Server: caption"
    echo "'Lokaler Server (TLS)', host 127.0.0.1, port ${tls_address##*:}, 'Verschlüsselt (TLS)'"
    echo "checked, 'Hinzufügen'; log out, choose that entry, and accept the certificate with"
    echo "fingerprint $fingerprint"
  fi
fi
client_args=()
if ! port_open 666; then
  client_args=(--server "Lokaler Server (quorvixd)")
  echo "Nothing listens on port 666, so the \"Quorvix\" entry cannot connect: the login window"
  echo "preselects \"Lokaler Server (quorvixd)\" (port 43985) instead. Mail and word search use"
  echo "port 80 and stay off until quorvixd may listen there (sudo setcap, see server/README.md)."
fi

status=0
build/bin/velmoraqx "${client_args[@]}" || status=$?
exit "$status"
