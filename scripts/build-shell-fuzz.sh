#!/usr/bin/env bash
# Builds the shell's fuzz targets with clang (libFuzzer, ASan and UBSan) into build/shell-fuzz, at
# -O1 as libFuzzer builds usually are, each library as a few units of sources (a third of the
# time: most of it is parsing the same headers). Warnings are errors when CI=true.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/shell-configure.sh"

configure_shell "$root/build/shell-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
    -DVELMORA_FUZZ=ON -DCMAKE_UNITY_BUILD=ON "-DVELMORA_WERROR=$(shell_werror)"
ninja -C "$root/build/shell-fuzz" >&2
