#!/usr/bin/env bash
# The quick checks: types, lint and format of every part, then the unit tests. The test command
# runs them first, so a lint or type error ends it within minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

log "type checks"
npx tsc --noEmit -p web
npx tsc --noEmit -p web/tsconfig.node.json
npx tsc --noEmit -p testserver
npx tsc --noEmit -p tests
log "lint and format"
npx eslint --max-warnings=0 .
# Style sheets may use nothing that the shell's Chromium 102 lacks.
npx stylelint "web/**/*.css" --ignore-pattern "web/dist/**"
# Module class names are kept as written, so two sheets must not style one class each their own way.
node scripts/check-css-classes.mjs
npx prettier --check . >/dev/null || { npx prettier --check .; exit 1; }
if has_shell; then
  git ls-files -z 'shell/*.cpp' 'shell/*.h' | xargs -0 clang-format --style=file --dry-run --Werror
fi

log "unit tests"
npx vitest run --root web
npx vitest run --root testserver
npx vitest run --root scripts
