#!/usr/bin/env bash
# Starts the built desktop program (build/shell/bin/velmora-desk, or VELMORA_DESK_EXE) with the
# given arguments. Without a display it runs under Xvfb (1920 × 1080) with the openbox window
# manager. Remote debugging is never switched on from here. When another instance runs, the
# program hands over to it and ends at once; this says so.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/lib.sh"
exe="${VELMORA_DESK_EXE:-$root/build/shell/bin/velmora-desk}"
if [[ ! -x "$exe" ]]; then
    echo "run-desktop: no desktop program at $exe (run scripts/build-shell.sh first)" >&2
    exit 1
fi
unset QTWEBENGINE_REMOTE_DEBUGGING

status=0
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
    "$exe" "$@" || status=$?
else
    echo "run-desktop: no display; running under Xvfb (1920x1080) with openbox" >&2
    # shellcheck disable=SC2016
    xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash -c '
        openbox >/dev/null 2>&1 &
        wm=$!
        trap "kill $wm 2>/dev/null" EXIT
        "$@"
    ' desktop-session "$exe" "$@" || status=$?
fi
# Ended well while another process holds the single-instance lock: it handed over.
if [[ $status -eq 0 ]] && desktop_running; then
    echo "run-desktop: Velmora desk is already running; its window was brought forward"
fi
exit "$status"
