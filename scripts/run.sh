#!/usr/bin/env bash
# Builds what changed, starts the test server with the demo data and the desktop client against it.
# The test server keeps its sessions and the demo's changes in a state file of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

port=${VELMORA_PORT:-8787}
api="http://127.0.0.1:$port"
build_testserver
build_web "$api"
has_shell && VELMORA_SHELL_PROGRAM_ONLY=1 scripts/build-shell.sh >/dev/null

# A second run only hands over to the running program, which brings its window forward.
if has_shell && desktop_running; then
  exec scripts/run-desktop.sh
fi

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
[[ "$data_home" == /* ]] || data_home="$HOME/.local/share"
state_file="$data_home/velmora-testserver/state.json"
node testserver/dist/main.js --port "$port" --web-root web/dist --state-file "$state_file" --simulator &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
# The server says itself why it could not start (a port in use, for one).
wait_for_listener "$port" "$server" || exit 1
log "test server on $api (state kept in $state_file)"

if has_shell && [ -x scripts/run-desktop.sh ]; then
  scripts/run-desktop.sh
else
  log "the web client runs at $api/ (Ctrl+C ends)"
  wait "$server"
fi
