#!/usr/bin/env bash
# Start-up benchmark of the desktop shell (a script, not a test). For each of BENCH_RUNS runs
# (default 5), interleaved: the desktop program, a bare Qt WebEngine window loading the same web
# client, the bare window loading React and the router alone (scripts/bench/reactFloor.jsx, the
# floor under any client on this stack), and the bare window loading a trivial page. The bare
# window gets the program's own engine switches and settings (software rendering without a GPU
# device, no background throttling, two malloc arenas), so only the program and its page differ.
# Measures the time from process start to the main page's load finished, and the RSS, PSS and
# anonymous memory summed over the process tree BENCH_MEMORY_WAIT seconds (default 60) after start. Runs on the cores BENCH_CORES (taskset list, default "0,1"; taken only when
# the machine has more than two) under its own Xvfb (1920 × 1080) with openbox; prints the
# medians and the median of the per-run ratios.
#
# Each run is taken in two sessions: the bare display alone, and a desktop-like one as an agent's
# desktop has it and the desktop suite starts it (a session bus of its own, a notification server
# on it and a tray host). BENCH_SESSIONS picks them ("plain desktop" by default).
# BENCH_COMPARE_EXE: a second build of the program (another checkout's), measured in the same
# runs as "other", so that a before and an after share the machine's conditions. BENCH_KINDS
# limits the sides measured (of "shell other bare react trivial").
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${BENCH_RUNS:-5}"
memory_wait="${BENCH_MEMORY_WAIT:-60}"
shell_exe="${VELMORA_DESK_EXE:-$root/build/shell/bin/velmora-desk}"
bare_exe="$(dirname "$shell_exe")/bare-webview"
other_exe="${BENCH_COMPARE_EXE:-}"
sessions="${BENCH_SESSIONS:-plain desktop}"
web_dist="$(realpath -m "${VELMORA_WEB_DIST:-$root/web/dist}")"

for program in "$shell_exe" "$bare_exe" ${other_exe:+"$other_exe"}; do
    [[ -x "$program" ]] || { echo "bench: $program is missing (run scripts/build-shell.sh)" >&2; exit 1; }
done

if [[ -z "${BENCH_INSIDE_DISPLAY:-}" ]]; then
    export BENCH_INSIDE_DISPLAY=1
    # shellcheck disable=SC2016
    exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash -c '
        openbox >/dev/null 2>&1 &
        wm=$!
        trap "kill $wm 2>/dev/null" EXIT
        for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
        "$0" "$@"
    ' "$0" "$@"
fi

cores=()
if (($(nproc) > 2)); then cores=(taskset -c "${BENCH_CORES:-0,1}"); fi
[[ $(id -u) == 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1
# The switches and settings the program gives its engine (shell/nimbrel/base/webengine_env.cpp),
# for the bare window.
bare_flags="--disable-background-timer-throttling --disable-renderer-backgrounding --disable-backgrounding-occluded-windows --js-flags=--heap-growing-percent=50,--no-short-builtin-calls"
bare_env=(MALLOC_ARENA_MAX=2)
if [[ ! -e /dev/dri ]]; then
    bare_flags+=" --disable-gpu"
    bare_env+=(QT_QUICK_BACKEND=software QT_XCB_GL_INTEGRATION=none)
fi

now_ms() { date +%s%3N; }

tree_pids() {
    local pid=$1 child
    echo "$pid"
    for child in $(ps -o pid= --ppid "$pid" 2>/dev/null); do tree_pids "$child"; done
}

# "RSS PSS anonymous" in kB, summed over the process tree. PSS divides the libraries' pages
# among every process that maps them, other programs' on the machine included, so it moves with
# what else runs; the anonymous memory (heaps, stacks) is the tree's own.
tree_memory() {
    local rss=0 pss=0 anonymous=0 pid
    for pid in $(tree_pids "$1"); do
        [[ -r /proc/$pid/smaps_rollup ]] || continue
        read -r r p a < <(awk '/^Rss:/{r=$2} /^Pss:/{p=$2} /^Anonymous:/{a=$2}
            END{print r+0, p+0, a+0}' "/proc/$pid/smaps_rollup")
        rss=$((rss + r))
        pss=$((pss + p))
        anonymous=$((anonymous + a))
    done
    echo "$rss $pss $anonymous"
}

wait_until() {
    local deadline=$(($(now_ms) + $2 * 1000))
    until eval "$1"; do
        (($(now_ms) < deadline)) || return 1
        sleep 0.02
    done
}

median() { sort -n | awk '{v[NR]=$1} END{print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The bare window's own pages: $work/$1/index.html with the body $2.
write_page() {
    mkdir -p "$work/$1"
    echo "<!doctype html><html lang=\"zh-CN\"><meta charset=\"utf-8\"><title>Velmora</title>$2</html>" \
        >"$work/$1/index.html"
}
write_page trivial '<p>Velmora</p>'
write_page react '<div id="root"></div><script type="module" src="/floor.js"></script>'
"$root/node_modules/.bin/esbuild" "$root/scripts/bench/reactFloor.jsx" --bundle --minify --format=esm \
    --jsx=automatic --define:process.env.NODE_ENV='"production"' --target=chrome102 \
    --outfile="$work/react/floor.js" --log-level=warning

# One run: "<load ms> <rss kB> <pss kB> <anonymous kB>".
measure() {
    local kind=$1 run_dir="$work/$3-$1-$2" start pid loaded
    mkdir -p "$run_dir"/{home,data,runtime}
    chmod 700 "$run_dir/runtime"
    start=$(now_ms)
    if [[ $kind == shell || $kind == other ]]; then
        local program=$shell_exe
        [[ $kind == other ]] && program=$other_exe
        HOME="$run_dir/home" XDG_DATA_HOME="$run_dir/data" XDG_RUNTIME_DIR="$run_dir/runtime" \
            "${cores[@]}" "$program" >"$run_dir/out" 2>&1 &
        pid=$!
        local log="$run_dir/data/com.Velmora.sefaro.agent/diagnostics.jsonl"
        wait_until "grep -q '\"event\":\"Finished\",\"label\":\"main\"' '$log' 2>/dev/null" 60
        loaded=$(grep -m1 '"event":"Finished","label":"main"' "$log" | sed 's/.*"ts":\([0-9]*\).*/\1/')
    else
        local folder=$web_dist
        [[ $kind == trivial || $kind == react ]] && folder="$work/$kind"
        env HOME="$run_dir/home" XDG_RUNTIME_DIR="$run_dir/runtime" "${bare_env[@]}" \
            QTWEBENGINE_CHROMIUM_FLAGS="$bare_flags" "${cores[@]}" "$bare_exe" "$folder" >"$run_dir/out" 2>&1 &
        pid=$!
        wait_until "grep -q '^loaded ' '$run_dir/out'" 60
        loaded=$(grep -m1 '^loaded ' "$run_dir/out" | cut -d' ' -f2)
    fi
    sleep "$(awk -v s="$start" -v n="$(now_ms)" -v w="$memory_wait" 'BEGIN{d=(s+w*1000-n)/1000; print (d>0?d:0)}')"
    local memory
    memory=$(tree_memory "$pid")
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$((loaded - start)) $memory"
}

# The desktop-like session's services, started into this shell's environment: a session bus,
# the desktop suite's notification server on it and a tray host. Their ids go to $session_pids.
session_pids=()
start_desktop_session() {
    local address_file="$work/bus-address" ready="$work/notifications-ready"
    dbus-daemon --session --nofork --print-address=1 >"$address_file" 2>/dev/null &
    session_pids+=($!)
    wait_until "[[ -s '$address_file' ]]" 20 || { echo "bench: no session bus" >&2; exit 1; }
    DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$address_file")"
    export DBUS_SESSION_BUS_ADDRESS
    /usr/bin/python3 "$root/tests/desktop/support/fake_notifications.py" "$work/notifications.jsonl" \
        >"$ready" 2>/dev/null &
    session_pids+=($!)
    wait_until "grep -q ready '$ready'" 20 || { echo "bench: no notification server" >&2; exit 1; }
    trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
    session_pids+=($!)
    wait_until "xdotool search --class trayer >/dev/null 2>&1" 20 || { echo "bench: no tray host" >&2; exit 1; }
}
stop_desktop_session() {
    ((${#session_pids[@]})) || return 0
    kill "${session_pids[@]}" 2>/dev/null || true
    wait "${session_pids[@]}" 2>/dev/null || true
    session_pids=()
    unset DBUS_SESSION_BUS_ADDRESS
}
trap 'stop_desktop_session; rm -rf "$work"' EXIT

# BENCH_KINDS: which of the sides to measure (all by default).
read -r -a kinds <<<"${BENCH_KINDS:-shell ${other_exe:+other} bare react trivial}"
echo "bench: $runs runs each, memory read ${memory_wait}s after start, cores: ${cores[*]:-all}, sessions: $sessions" >&2
for session in $sessions; do
    [[ $session == plain || $session == desktop ]] || { echo "bench: unknown session '$session'" >&2; exit 2; }
    [[ $session == desktop ]] && start_desktop_session
    for i in $(seq "$runs"); do
        for kind in "${kinds[@]}"; do
            result=$(measure "$kind" "$i" "$session")
            echo "$session $kind $result" | tee -a "$work/results" >&2
        done
    done
    stop_desktop_session
done

report() {
    local session=$1 kind=$2 label=$3
    local load column
    load=$(awk -v s="$session" -v k="$kind" '$1==s && $2==k{print $3}' "$work/results" | median)
    local -a mb=()
    for column in 4 5 6; do
        mb+=("$(awk -v s="$session" -v k="$kind" -v c="$column" '$1==s && $2==k{print $c}' "$work/results" |
            median | awk '{print $1/1024}')")
    done
    printf '%-28s load finished %6s ms   RSS %6.1f MB   PSS %6.1f MB   anonymous %6.1f MB\n' "$label" "$load" \
        "${mb[@]}"
}
# The median over the runs of the first side's time over the second side's time in the same run.
pair_ratio() {
    paste <(awk -v s="$1" -v k="$2" '$1==s && $2==k{print $3}' "$work/results") \
        <(awk -v s="$1" -v k="$3" '$1==s && $2==k{print $3}' "$work/results") |
        awk '{print $1/$2}' | sort -n | awk '{v[NR]=$1} END{m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2; printf "%.3f (%.2f to %.2f)", m, v[1], v[NR]}'
}
has_kind() { [[ " ${kinds[*]} " == *" $1 "* ]]; }
# A ratio of two sides when both were measured.
ratio_line() {
    has_kind "$3" && has_kind "$4" && echo "start-up ratio $2: $(pair_ratio "$1" "$3" "$4")${5:-}"
    return 0
}
for session in $sessions; do
    echo "session \"$session\", medians of $runs runs:"
    has_kind shell && report "$session" shell "velmora-desk"
    has_kind other && report "$session" other "velmora-desk ($other_exe)"
    has_kind bare && report "$session" bare "bare window, same client"
    has_kind react && report "$session" react "bare window, React alone"
    has_kind trivial && report "$session" trivial "bare window, trivial page"
    ratio_line "$session" "program / trivial page" shell trivial " (target <= 1.10)"
    ratio_line "$session" "program / same client in a bare window" shell bare
    ratio_line "$session" "other program / same client in a bare window" other bare
    ratio_line "$session" "program / React alone in a bare window" shell react
    ratio_line "$session" "React alone / trivial page (the stack's floor)" react trivial
done
