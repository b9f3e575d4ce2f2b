#!/usr/bin/env bash
# Builds everything, starts the test server with the demo data and the desktop client against it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

port=${VELMORA_PORT:-8787}
api="http://127.0.0.1:$port"
build_testserver
build_web "$api"
has_shell && scripts/build-shell.sh

node testserver/dist/main.js --port "$port" --web-root web/dist &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
sleep 0.5
kill -0 "$server" 2>/dev/null || { echo "the test server did not start (is port $port free? set VELMORA_PORT)" >&2; exit 1; }

if has_shell && [ -x scripts/run-desktop.sh ]; then
  scripts/run-desktop.sh
else
  log "the web client runs at $api/ (Ctrl+C ends)"
  wait "$server"
fi
