#!/usr/bin/env bash
# Runs the desktop shell's tests: the GoogleTest suites through CTest, clang-tidy, a bounded run of the
# command fuzz target (a fixed number of inputs from the seed corpus), then the desktop
# end-to-end suite against the built program under its own Xvfb (1920 × 1080) with openbox.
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
ctest --test-dir "$build" --output-on-failure --timeout 120 -j "$(nproc)" || status=1

# The shell's .clang-tidy over its Qt-free code (the compile commands of build/shell).
tidy_sources=()
for folder in app config core notify images tray nimbrel/base; do
    tidy_sources+=("$root/shell/$folder/"*.cpp)
done
tidy_sources+=("$root/shell/core/linux/"*.cpp)
if ! run-clang-tidy -quiet -j 4 -p "$build" "${tidy_sources[@]}" >"$build/clang-tidy.log" 2>&1; then
    grep -E "(warning|error):" "$build/clang-tidy.log" | sort -u >&2
    echo "test-shell: clang-tidy found faults (full output in $build/clang-tidy.log)" >&2
    status=1
fi

# CI builds treat warnings as errors; make sure the build folder was configured that way.
if [[ "${CI:-}" == "true" ]] && ! grep -qx "VELMORA_WERROR:BOOL=ON" "$build/CMakeCache.txt"; then
    echo "test-shell: CI=true but build/shell was configured without VELMORA_WERROR=ON" >&2
    status=1
fi

fuzz_work="$(mktemp -d)"
cp "$root/shell/fuzz/corpus/"* "$fuzz_work/"
if ! "$root/build/shell-fuzz/fuzz/command_fuzz" -runs=200000 -seed=1 -max_len=1024 \
    -dict="$root/shell/fuzz/commands.dict" -artifact_prefix="$fuzz_work/" "$fuzz_work" \
    >"$fuzz_work.log" 2>&1; then
    tail -n 60 "$fuzz_work.log" >&2
    echo "test-shell: the command fuzz target failed (inputs kept in $fuzz_work)" >&2
    status=1
else
    rm -rf "$fuzz_work"
fi
rm -f "$fuzz_work.log"

cd "$root"
# shellcheck disable=SC2016
timeout 900 xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash -c '
    openbox >/dev/null 2>&1 &
    wm=$!
    trap "kill $wm 2>/dev/null; wait $wm 2>/dev/null" EXIT
    for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
    npx vitest run --config tests/desktop/vitest.config.ts
' || status=1

exit "$status"
