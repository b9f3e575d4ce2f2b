# The shell builds' shared configure step, sourced by scripts/build-shell.sh and
# scripts/build-shell-fuzz.sh.
# shellcheck shell=bash

# Warnings are errors in CI builds.
shell_werror() { if [[ "${CI:-}" == "true" ]]; then echo ON; else echo OFF; fi; }

# Configures the build folder $1 of the shell with the remaining settings unless it already has
# exactly them, so a build with nothing changed is quick.
configure_shell() {
    local folder=$1
    shift
    local stamp="$folder/.configured-with" wanted
    wanted="$(printf '%s\n' "$@")"
    if [[ ! -f "$folder/build.ninja" || ! -f "$stamp" || "$(cat "$stamp")" != "$wanted" ]]; then
        cmake -S "$(dirname "${BASH_SOURCE[0]}")/../shell" -B "$folder" -G Ninja "$@" >&2
        printf '%s' "$wanted" >"$stamp"
    fi
}
