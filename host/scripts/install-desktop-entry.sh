#!/usr/bin/env bash
# Registers the link scheme for the current user: writes
# $XDG_DATA_HOME/applications/<identifier>.desktop, which starts the program
# with the link as its argument, and makes it the default handler of
# x-scheme-handler/<scheme>.
#   install-desktop-entry.sh <program> <identifier> <scheme>
set -euo pipefail
program="$(realpath "$1")"
identifier="$2"
scheme="$3"
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
entry="$apps/$identifier.desktop"
sed -e "s|@PROGRAM@|$program|g" -e "s|@SCHEME@|$scheme|g" \
  "$(dirname "$0")/../packaging/quorvantis.desktop.in" >"$entry"
if command -v gio >/dev/null; then
  gio mime "x-scheme-handler/$scheme" "$identifier.desktop" >/dev/null
else
  config="${XDG_CONFIG_HOME:-$HOME/.config}"
  mkdir -p "$config"
  list="$config/mimeapps.list"
  touch "$list"
  grep -q '^\[Default Applications\]' "$list" || printf '[Default Applications]\n' >>"$list"
  sed -i "/^x-scheme-handler\/$scheme=/d" "$list"
  sed -i "/^\[Default Applications\]/a x-scheme-handler/$scheme=$identifier.desktop" "$list"
fi
command -v update-desktop-database >/dev/null && update-desktop-database "$apps" || true
echo "registered $scheme: links for $entry"
