# Shared steps of the entry script: install what is missing, build the parts.
# shellcheck shell=bash

log() { printf '\033[1;34m==>\033[0m %s\n' "$*"; }

# Debian packages listed in scripts/packages/*.txt; installs only what is missing.
install_debian_packages() {
  local wanted missing=()
  wanted=$(grep -hv '^\s*#' scripts/packages/*.txt | awk 'NF {print $1}' | sort -u)
  for package in $wanted; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing Debian packages (run as root to install them): ${missing[*]}" >&2
    exit 1
  fi
  log "installing Debian packages: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

require_node() {
  if ! command -v node >/dev/null; then
    log "installing Node.js from Debian"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
  fi
  local major
  major=$(node -p 'process.versions.node.split(".")[0]')
  if [ "$major" -lt 20 ]; then
    echo "Node.js 20 or newer is needed (found $(node --version))" >&2
    exit 1
  fi
}

# npm ci when the lock file changed since the last install.
install_node_modules() {
  local stamp=node_modules/.velmora-lock-hash current
  current=$(sha256sum package-lock.json | cut -d' ' -f1)
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$current" ]; then return 0; fi
  log "npm ci"
  npm ci --no-audit --no-fund --loglevel=error
  echo "$current" >"$stamp"
}

setup() {
  install_debian_packages
  require_node
  install_node_modules
}

build_testserver() {
  log "building the test server"
  npm run --silent -w testserver build
}

# Builds the web client against the API at $1.
build_web() {
  log "building the web client against $1"
  VITE_ONDARO_API_BASE_URL="$1" scripts/build-web.sh
}

free_port() {
  node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})'
}

has_shell() { [ -f shell/CMakeLists.txt ] && [ -x scripts/build-shell.sh ]; }
