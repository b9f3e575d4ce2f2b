#!/usr/bin/env bash
# Runs the desktop shell's tests: the GoogleTest suites through CTest, then the desktop end-to-end
# suite against the built program under its own Xvfb (1920 × 1080) with openbox and a tray host
# (trayer), and beside both clang-tidy and the build and bounded runs of the command and
# update-signature fuzz targets (a fixed number of inputs from their seed corpora).
# Expects scripts/build-shell.sh to have run (into VELMORA_SHELL_BUILD when set). Exits non-zero
# when anything failed.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(realpath -m "${VELMORA_SHELL_BUILD:-$root/build/shell}")"
export VELMORA_DESK_EXE="${VELMORA_DESK_EXE:-$build/bin/velmora-desk}"

if [[ ! -x "$VELMORA_DESK_EXE" ]]; then
    echo "test-shell: no desktop program at $VELMORA_DESK_EXE (run scripts/build-shell.sh first)" >&2
    exit 1
fi

status=0
# CI builds treat warnings as errors; make sure the build folder was configured that way.
if [[ "${CI:-}" == "true" ]] && ! grep -qx "VELMORA_WERROR:BOOL=ON" "$build/CMakeCache.txt"; then
    echo "test-shell: CI=true but build/shell was configured without VELMORA_WERROR=ON" >&2
    status=1
fi

# Runs the fuzz target $1 over a copy of the seed corpus $2 with the remaining libFuzzer options.
run_fuzz() {
    local target=$1 corpus=$2 work
    shift 2
    work="$(mktemp -d)"
    cp "$corpus/"* "$work/"
    if ! "$root/build/shell-fuzz/fuzz/$target" -seed=1 -artifact_prefix="$work/" "$@" "$work" \
        >"$work.log" 2>&1; then
        tail -n 60 "$work.log"
        echo "test-shell: the fuzz target $target failed (inputs kept in $work)"
        rm -f "$work.log"
        return 1
    fi
    rm -rf "$work" "$work.log"
}

# clang-tidy (the shell's .clang-tidy over every source of the program, the tests aside), then
# the fuzz targets' build and bounded runs; prints the faults and fails when there are any.
static_checks() {
    local failed=0
    node "$root/scripts/tidy-shell.mjs" "$build" "$build/clang-tidy" || failed=1
    if ! "$root/scripts/build-shell-fuzz.sh" >"$build/fuzz-build.log" 2>&1; then
        tail -n 60 "$build/fuzz-build.log"
        echo "test-shell: the fuzz targets did not build (full output in $build/fuzz-build.log)"
        return 1
    fi
    run_fuzz command_fuzz "$root/shell/fuzz/corpus" -runs=200000 -max_len=1024 \
        -dict="$root/shell/fuzz/commands.dict" || failed=1
    run_fuzz minisign_fuzz "$root/shell/fuzz/minisign_corpus" -runs=100000 -max_len=2048 || failed=1
    return "$failed"
}

# The static checks need only the build: they run beside CTest and the desktop suite, at the
# same priority. Much of the suite waits on the program, and on a machine busy with other work
# checks at a lower priority would get next to nothing until the suite ends.
static_log="$(mktemp)"
static_checks >"$static_log" 2>&1 &
static_pid=$!

ctest --test-dir "$build" --output-on-failure --timeout 120 -j "$(nproc)" || status=1

cd "$root" || exit 1
# shellcheck disable=SC2016
timeout 1800 xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    # A tray host (XEmbed), so the program has its tray icon as on a desktop with a panel;
    # started again should it end (trayer does not survive every embedded icon going away). The
    # suite stops it for a while through VELMORA_TRAY_HOST_CONTROL: no new one while the file
    # "paused" exists there, the running one by the id in "pid".
    export VELMORA_TRAY_HOST_CONTROL="$(mktemp -d)"
    while :; do
        if [[ ! -e "$VELMORA_TRAY_HOST_CONTROL/paused" ]]; then
            trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
            echo $! >"$VELMORA_TRAY_HOST_CONTROL/pid"
            wait $!
        fi
        sleep 0.2
    done &
    tray=$!
    trap "kill $wm $tray 2>/dev/null; wait $wm $tray 2>/dev/null; rm -rf \"\$VELMORA_TRAY_HOST_CONTROL\"" EXIT
    for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
    npx vitest run --config tests/desktop/vitest.config.ts
' || status=1

if ! wait "$static_pid"; then
    cat "$static_log" >&2
    status=1
fi
rm -f "$static_log"
exit "$status"
