#!/usr/bin/env bash
# Builds the web client into web/dist. The API base URL is a build setting:
#   VITE_ONDARO_API_BASE_URL=http://127.0.0.1:8787 scripts/build-web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
exec npm run --silent -w web build
