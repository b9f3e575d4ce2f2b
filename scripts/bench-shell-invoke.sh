#!/usr/bin/env bash
# Benchmark of the desktop shell's command bridge (a script, not a test): the round trip of
# invoke("get_pending_notification_open") from the main page, 2,000 calls, p50 and p99. Runs
# the built program under its own Xvfb when there is no display. Arguments go to the Node part
# (--calls N).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exe="${VELMORA_DESK_EXE:-$root/build/shell/bin/velmora-desk}"
[[ -x "$exe" ]] || { echo "bench: $exe is missing (run scripts/build-shell.sh)" >&2; exit 1; }

if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" node "$root/scripts/bench-shell-invoke.mjs" "$@"
fi
exec node "$root/scripts/bench-shell-invoke.mjs" "$@"
