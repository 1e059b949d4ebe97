# Shared helpers for the scripts in this folder. Source it; do not run it.
set -euo pipefail

QV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QV_BUILD="${QV_BUILD:-$QV_ROOT/build}"
QV_JOBS="${QV_JOBS:-$(nproc 2>/dev/null || echo 2)}"
export QV_ROOT QV_BUILD QV_JOBS

say() { printf '\033[1m==> %s\033[0m\n' "$*" >&2; }
die() { printf 'error: %s\n' "$*" >&2; exit 1; }

# Packages listed in a deps file: one Debian package a line, "#" starts a comment.
packages_in() { sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$@" 2>/dev/null | tr -s ' \t' '\n' | sed '/^$/d'; }

# Installs the Debian packages that are not installed yet. Idempotent: a
# machine that has them all runs no apt-get at all.
QV_APT_UPDATED=0
need_apt() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || die "missing Debian packages (${missing[*]}) and no sudo to install them; install them and run again"
    sudo="sudo"
  fi
  say "installing ${missing[*]}"
  if [ "$QV_APT_UPDATED" -eq 0 ]; then
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq || die "apt-get update failed; check the package sources"
    QV_APT_UPDATED=1
  fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    || die "could not install: ${missing[*]}"
}

# The deps files of every program in the repository.
all_deps_files() {
  local f
  for f in "$QV_ROOT/scripts/deps.apt" "$QV_ROOT"/{service,web,graph,host}/deps.apt; do
    [ -f "$f" ] && echo "$f"
  done
}

# Finds chromium on PATH, or uses QV_CHROMIUM when set.
find_chromium() {
  if [ -n "${QV_CHROMIUM:-}" ]; then echo "$QV_CHROMIUM"; return; fi
  command -v chromium || command -v chromium-browser || die "chromium not found; set QV_CHROMIUM"
}
