#!/usr/bin/env bash
# Checks one language's content as it stands in content/<lang>/, without a build: joins its
# four files (as the build joins them) into a temporary bundle beside the game's resources
# (pictures, translations) and runs content_check on it with the minimum sizes.
#
#   tools/content_check/check-source.sh LANG [more content_check options]
#
# LANG is ru, en, de, es or it. Options after it go to the checker and win over the defaults
# here (for instance --min-statements 0 while a language is being written). The checker is
# build/default/tools/content_check/content_check unless CONTENT_CHECK names another.
set -euo pipefail

lang=${1:-}
case "$lang" in
  ru|en|de|es|it) shift ;;
  *) echo "usage: $0 LANG [content_check options]   (LANG: ru, en, de, es, it)" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
checker=${CONTENT_CHECK:-$root/build/default/tools/content_check/content_check}
if [ ! -x "$checker" ]; then
  echo "no checker at $checker; build it with: cmake --build build/default --target content_check" >&2
  exit 2
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The resources as the build copies them (pictures, translations, fonts), then the content.
# Copied rather than linked: the bundle does not look into linked folders.
cp -R "$root/resources/." "$tmp/"
find "$tmp" -name '*.in' -delete
mkdir -p "$tmp/content"
for name in pack_text pack_punish text punish_task; do
  cmake -DOUTPUT="$tmp/content/$name.json" -DINPUTS="$root/content/$lang/$name.json" \
        -P "$root/cmake/MergeContent.cmake"
done
info=$root/build/default/resources/Info.json
if [ -f "$info" ]; then
  cp "$info" "$tmp/Info.json"
else
  printf '{"CFBundleName": "Vexlo", "CFBundleShortVersionString": "0"}\n' > "$tmp/Info.json"
fi

status=0
"$checker" --bundle "$tmp" --language "$lang" --reviewed-duplicates "$root/content" \
  --min-statements 1000 --min-punishments 300 --min-statement-packs 6 --min-punishment-packs 4 \
  --min-pack-statements 100 --min-pack-punishments 40 \
  "$@" || status=$?
exit "$status"
