#!/usr/bin/env bash
# The README's run command: installs what the project needs, builds, starts the local
# service on free loopback ports and runs the client against it. Ctrl+C (or quitting the
# client) stops both.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/setup.sh"
CC=gcc CXX=g++ "$top/scripts/build.sh" "$top/build"

service="$top/build/service/orvella-service"
client="$top/build/app/orvella-radio"
state="${ORVELLA_RUN_DIR:-$top/build/run}"
mkdir -p "$state"

service_pid=""
cleanup() {
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT INT TERM

if [ -x "$service" ]; then
  # The service prints the two values a client needs, one per line, once it listens.
  coproc SERVICE { exec "$service" --data "$state/service" --http-port 0 --https-port 0; }
  service_pid=$SERVICE_PID
  read -r -t 20 connect_line <&"${SERVICE[0]}"
  read -r -t 20 ca_line <&"${SERVICE[0]}"
  export "${connect_line?}" "${ca_line?}"
  echo "run: service listening ($connect_line)"
else
  echo "run: the service (orvella-service) is not built yet; the client runs without it."
fi

export ORVELLA_DEVICE_ROOT="${ORVELLA_DEVICE_ROOT:-$state/device}"
if [ ! -x "$client" ]; then
  echo "run: the client (orvella-radio) was not built; see the build output above."
  exit 1
fi
if [ -z "${ORVELLA_HOST:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if [ -t 0 ] && [ -t 1 ]; then
    # No window to open: the client shows its screens as text in this terminal.
    echo "run: no display here; the client runs in this terminal (ORVELLA_HOST=console)."
    export ORVELLA_HOST=console
  else
    echo "run: no display here (neither DISPLAY nor WAYLAND_DISPLAY is set) and no terminal."
    echo "run: on a desktop session the client opens its window; without one, try"
    echo "run:   xvfb-run -a scripts/run.sh"
    exit 1
  fi
fi
# The client checks for updates, then asks for an account: sign in with a demo account
# (see the README; basic@orvella.localhost / basic123 is a good first choice) or create one.
# A signed-in client remembers the account and signs in by itself on the next start.
echo "run: starting the client; its log is $ORVELLA_DEVICE_ROOT/Temp/orvella.log"
echo "run: sign in as basic@orvella.localhost with the password basic123"
"$client"
