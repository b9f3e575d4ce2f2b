#!/usr/bin/env bash
# Every test: the quick checks (static checks and unit tests) first, then the suites against the
# test server and the browser, then the desktop shell's tests.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

scripts/check.sh

# The browser suites load the built web client, built against the port the suites then serve on.
port=$(free_port)
export VELMORA_TEST_API_PORT=$port
build_testserver
# Only this build carries the test hooks (web/app/testRoutes.tsx); it has folders of its own,
# so a `./velmora run` before or after keeps its own build.
VITE_VELMORA_TEST_HOOKS=1 build_web "http://127.0.0.1:$port" "$VELMORA_TEST_WEB_OUT"
export VELMORA_TEST_WEB_ROOT="$PWD/$VELMORA_TEST_WEB_OUT"
node scripts/check-size-budget.mjs "$VELMORA_TEST_WEB_OUT"

log "integration and browser suites"
npx vitest run --config tests/vitest.config.ts

if has_shell; then
  export VELMORA_SHELL_BUILD="$PWD/$VELMORA_TEST_SHELL_BUILD"
  VELMORA_SHELL_TEST_HOOKS=1 VELMORA_SHELL_OPTIMIZE=1 VELMORA_WEB_DIST="$VELMORA_TEST_WEB_ROOT" scripts/build-shell.sh >/dev/null
  scripts/test-shell.sh
fi
