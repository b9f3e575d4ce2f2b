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

# Where the test command builds: never the folders `./velmora run` uses (web/dist, build/shell).
export VELMORA_TEST_WEB_OUT="build/web-test"
export VELMORA_TEST_SHELL_BUILD="build/shell-test"

# Builds the web client against the API at $1 into the folder $2 (default web/dist).
build_web() {
  log "building the web client against $1"
  VITE_ONDARO_API_BASE_URL="$1" VELMORA_WEB_OUT="${2:-web/dist}" scripts/build-web.sh
}

free_port() {
  node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})'
}

has_shell() { [ -f shell/CMakeLists.txt ] && [ -x scripts/build-shell.sh ]; }

# The lock file of the desktop program's single instance, beside its socket in XDG_RUNTIME_DIR.
desktop_lock_file() {
  local identifier=com.Velmora.sefaro.agent
  if [[ "${XDG_RUNTIME_DIR:-}" == /* && -d "$XDG_RUNTIME_DIR" ]]; then
    echo "$XDG_RUNTIME_DIR/$identifier.lock"
  else
    echo "${TMPDIR:-/tmp}/$identifier-$(id -u).lock"
  fi
}

# Whether a desktop program holds the single-instance lock (its first line is the holder's pid).
desktop_running() {
  local pid
  pid=$(head -n 1 "$(desktop_lock_file)" 2>/dev/null) || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] && kill -0 "$pid" 2>/dev/null
}

# Waits until something listens on 127.0.0.1:$1 while process $2 lives; fails when it ends.
wait_for_listener() {
  for _ in $(seq 100); do
    kill -0 "$2" 2>/dev/null || return 1
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
