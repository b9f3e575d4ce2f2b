#!/usr/bin/env bash
# Builds the web client into web/dist, or into VELMORA_WEB_OUT (the test build goes elsewhere so
# it never replaces what `./velmora run` built). The API base URL is a build setting:
#   VITE_ONDARO_API_BASE_URL=http://127.0.0.1:8787 scripts/build-web.sh
# Skips the build when its sources, the lock file and the VITE_* settings are those of the last
# build into the same folder.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${VELMORA_WEB_OUT:-web/dist}")"
# Beside the build, not in it: the desktop shell embeds every file of the folder.
stamp="build/stamps/web-$(echo "$out" | sha256sum | cut -c1-16)"

inputs() {
    find web -path web/dist -prune -o -path web/node_modules -prune -o -type f -print0 |
        LC_ALL=C sort -z | xargs -0 sha256sum
    sha256sum package-lock.json
    env | grep '^VITE_' | LC_ALL=C sort || true
    echo "$out"
}
wanted="$(inputs | sha256sum | cut -d' ' -f1)"
if [[ -f "$out/index.html" && -f "$stamp" && "$(cat "$stamp")" == "$wanted" ]]; then
    echo "build-web: $out is up to date"
    exit 0
fi
rm -f "$stamp"
npm run --silent -w web build -- --outDir "$out" --emptyOutDir
mkdir -p "$(dirname "$stamp")"
echo "$wanted" >"$stamp"
