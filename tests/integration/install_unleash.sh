#!/usr/bin/env bash
# Installs the pinned Unleash server from the npm registry into build/unleash-server (outside
# the sources), for the remote configuration integration test. Does nothing when that exact
# version is already there, so it runs once per clean machine.
#
#   tests/integration/install_unleash.sh [folder]     (default: <repository>/build/unleash-server)
set -euo pipefail

version=7.4.1
root="$(cd "$(dirname "$0")/../.." && pwd)"
prefix="${1:-$root/build/unleash-server}"
marker="$prefix/installed-$version"

if [ -f "$marker" ] && [ -f "$prefix/node_modules/unleash-server/package.json" ]; then
  exit 0
fi
command -v npm >/dev/null || { echo "install_unleash: npm is missing (scripts/deps installs it)" >&2; exit 1; }

echo "install_unleash: installing unleash-server@$version into $prefix"
mkdir -p "$prefix"
rm -f "$prefix"/installed-*
# A package file of its own keeps npm from walking up into the repository.
[ -f "$prefix/package.json" ] || echo '{"name": "vexlo-unleash-test-server", "private": true}' >"$prefix/package.json"
npm install --prefix "$prefix" --no-audit --no-fund --omit=dev --save-exact \
  --loglevel=error "unleash-server@$version"
touch "$marker"
