#!/usr/bin/env bash
# Installs every missing Debian package the programs list in their deps.apt,
# then the web client's npm packages from its lock file. Safe to run again.
source "$(dirname "$0")/lib.sh"

mapfile -t files < <(all_deps_files)
mapfile -t pkgs < <(packages_in "${files[@]}" | sort -u)
need_apt "${pkgs[@]}"

# Node.js may come from another package (one that bundles npm, which then
# conflicts with Debian's npm): install each only when its command is missing.
command -v node >/dev/null || need_apt nodejs
command -v npm >/dev/null || need_apt npm
node_major="$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)"
[ "$node_major" -ge 18 ] || die "Node.js 18 or newer is needed (found: $(node --version 2>/dev/null || echo none))"

if [ -f "$QV_ROOT/web/package-lock.json" ]; then
  stamp="$QV_ROOT/web/node_modules/.qv-lock-stamp"
  if [ ! -f "$stamp" ] || ! cmp -s "$QV_ROOT/web/package-lock.json" "$stamp"; then
    say "npm ci (web)"
    (cd "$QV_ROOT/web" && npm ci --no-audit --no-fund) || die "npm ci failed in web/"
    cp "$QV_ROOT/web/package-lock.json" "$stamp"
  fi
fi
