#!/usr/bin/env bash
# Builds the desktop shell into build/shell (or VELMORA_SHELL_BUILD) with CMake and Ninja,
# embedding the built web client (web/dist, or VELMORA_WEB_DIST), with its tests; the fuzz targets
# are scripts/build-shell-fuzz.sh. With VELMORA_SHELL_PROGRAM_ONLY=1 it builds the program alone.
# Warnings are errors when CI=true. Configures only when a setting changed, so a build with
# nothing changed is quick. Prints the executable's path.
#
# With VELMORA_SHELL_TEST_HOOKS=1 the program carries the desktop suite's test hooks (the test
# build only). VELMORA_SHELL_RELEASE=1 builds a release: configuring fails unless
# VELMORA_UPDATE_PUBKEY holds a valid key (and the test hooks are off). VELMORA_SHELL_OPTIMIZE=1
# builds at -O1 instead of -O2: a third less compile time, for a build that only runs the tests.
#
# Settings (environment): VELMORA_SHELL_BUILD, VELMORA_SHELL_PROGRAM_ONLY, VELMORA_SHELL_TEST_HOOKS,
# VELMORA_SHELL_RELEASE, VELMORA_SHELL_OPTIMIZE, VELMORA_WEB_DIST, VELMORA_UPDATE_HOST, VELMORA_UPDATE_PUBKEY.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/shell-configure.sh"
build="$(realpath -m "${VELMORA_SHELL_BUILD:-$root/build/shell}")"
web_dist="$(realpath -m "${VELMORA_WEB_DIST:-$root/web/dist}")"

if [[ ! -f "$web_dist/index.html" ]]; then
    echo "build-shell: no built web client at $web_dist (run scripts/build-web.sh first)" >&2
    exit 1
fi

werror=$(shell_werror)

optimize="${VELMORA_SHELL_OPTIMIZE:-2}"
if [[ "$optimize" != 1 && "$optimize" != 2 ]]; then
    echo "build-shell: VELMORA_SHELL_OPTIMIZE is 1 or 2, not '$optimize'" >&2
    exit 2
fi
settings=(
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O$optimize -g1 -DNDEBUG"
    "-DVELMORA_WEB_DIST=$web_dist"
    "-DVELMORA_WERROR=$werror"
)
# Always given, so a folder once configured with the hooks loses them again.
test_hooks=OFF
[[ "${VELMORA_SHELL_TEST_HOOKS:-}" == "1" ]] && test_hooks=ON
settings+=("-DVELMORA_TEST_HOOKS=$test_hooks")
release=OFF
[[ "${VELMORA_SHELL_RELEASE:-}" == "1" ]] && release=ON
settings+=("-DVELMORA_RELEASE=$release")
[[ -n "${VELMORA_UPDATE_HOST:-}" ]] && settings+=("-DVELMORA_UPDATE_HOST=$VELMORA_UPDATE_HOST")
[[ -n "${VELMORA_UPDATE_PUBKEY:-}" ]] && settings+=("-DVELMORA_UPDATE_PUBKEY=$VELMORA_UPDATE_PUBKEY")
configure_shell "$build" "${settings[@]}"
if [[ "${VELMORA_SHELL_PROGRAM_ONLY:-}" == "1" ]]; then
    ninja -C "$build" velmora-desk >&2
    echo "$build/bin/velmora-desk"
    exit 0
fi
ninja -C "$build" >&2

echo "$build/bin/velmora-desk"
