#!/usr/bin/env bash
# The Debian package as a fresh machine gets it: made with CPack from the build tree, unpacked
# into a temporary root (no installation on this machine), then checked: every file where the
# desktop looks for it, the desktop entry and the metainfo accepted by their validators, every
# library the program links directly declared as a dependency, and the unpacked program
# started offscreen against its own resources, leaving a filled store in its data directory.
#     package_test.sh <cpack> <build dir> <application id>
# Exits 77 (skipped) when a tool it needs is missing (scripts/deps installs them).
set -euo pipefail
cpack=$1 build=$2 id=$3

for tool in dpkg-deb dpkg-query readelf desktop-file-validate appstreamcli sqlite3 zcat; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (scripts/deps)"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
ok() { echo "ok: $*"; }

if ! "$cpack" -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack could not make the package"
  exit 1
fi
deb=$(ls "$work"/out/*.deb)
ok "package made: $(basename "$deb")"
root=$work/root
dpkg-deb -x "$deb" "$root"

# Where the desktop, the program and man look for them.
for file in usr/bin/vexlo usr/lib/vexlo/vexlo_camera.so \
  usr/share/vexlo/resources/Info.json usr/share/vexlo/resources/deployment.json \
  usr/share/vexlo/resources/content/text.json usr/share/vexlo/resources/content/punish_task.json \
  usr/share/vexlo/resources/translations/TranslateEN.json usr/share/vexlo/resources/images/rule1.svg \
  "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" \
  "usr/share/mime/packages/$id.xml" \
  "usr/share/icons/hicolor/scalable/apps/$id.svg" "usr/share/icons/hicolor/48x48/apps/$id.png" \
  "usr/share/icons/hicolor/256x256/apps/$id.png" usr/share/man/man6/vexlo.6.gz; do
  [ -s "$root/$file" ] || fail "missing from the package: /$file"
done
[ -x "$root/usr/bin/vexlo" ] || fail "/usr/bin/vexlo is not executable"
zcat "$root/usr/share/man/man6/vexlo.6.gz" | grep -q '^\.TH VEXLO 6' || fail "the manual page does not read"
[ "$failed" -eq 0 ] && ok "files in place"

desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
grep -q "^Icon=$id\$" "$root/usr/share/applications/$id.desktop" || fail "the desktop entry names another icon"

# The card file type: the desktop entry opens it, and the type database built from the
# package's file knows it by its name.
grep -qx 'MimeType=application/x-vexlo-cards;' "$root/usr/share/applications/$id.desktop" ||
  fail "the desktop entry does not declare the card file type"
grep -q '^Exec=vexlo %f$' "$root/usr/share/applications/$id.desktop" || fail "the desktop entry does not pass the file"
if command -v update-mime-database >/dev/null; then
  mkdir -p "$work/mime/packages"
  cp "$root/usr/share/mime/packages/$id.xml" "$work/mime/packages/"
  if XDG_DATA_DIRS=$work update-mime-database "$work/mime" 2>"$work/mime.log" && [ ! -s "$work/mime.log" ]; then
    grep -q 'application/x-vexlo-cards:\*\.vexlo-cards' "$work/mime/globs2" ||
      fail "the type database has no glob for *.vexlo-cards"
    grep -q 'application/x-vexlo-cards application/json' "$work/mime/subclasses" ||
      fail "the card file type is not a kind of JSON"
  else
    cat "$work/mime.log"
    fail "update-mime-database refused the card file type"
  fi
  [ "$failed" -eq 0 ] && ok "the card file type is registered"
else
  echo "note: update-mime-database is missing; the card file type was not built"
fi

# Every library the program links directly comes from a package the .deb depends on; the
# modules' may come from the recommended ones, since the game runs without them.
field() { dpkg-deb -f "$deb" "$1" | tr ',' '\n' | sed 's/[[:space:]]//g; s/(.*//' | grep -v '^$' || true; }
depends=$(field Depends)
recommends=$(field Recommends)
for package in $depends $recommends; do
  [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" = "install ok installed" ] ||
    fail "declared package $package is not a package installed here"
done
check_links() {
  local binary=$1 allowed=$2 soname path owner
  for soname in $(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # The whole listing is read (no early exit, which would break the pipe).
    path=$(ldconfig -p | awk -v s="$soname" '$1 == s && !found {print $NF; found = 1}')
    [ -n "$path" ] || { fail "$(basename "$binary") links $soname, which is not on this machine"; continue; }
    owner=$(dpkg -S "$(realpath "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null || true)
    owner=${owner%%:*}
    if [ -z "$owner" ]; then
      fail "$(basename "$binary") links $soname ($path), which no package owns"
    elif ! grep -qx "$owner" <<<"$allowed"; then
      fail "$(basename "$binary") links $soname from $owner, which the package does not declare"
    fi
  done
}
if readelf -d "$root/usr/bin/vexlo" | grep -q '(NEEDED).*\[libasan\.'; then
  # A sanitizer build (the asan preset) links the sanitizer runtimes and, without
  # --as-needed, every library named on its link line; it is never shipped, so its links
  # say nothing about the package's dependencies.
  ok "dependencies not checked: a sanitizer build"
else
  check_links "$root/usr/bin/vexlo" "$depends"
  for module in "$root"/usr/lib/vexlo/*.so; do
    check_links "$module" "$depends"$'\n'"$recommends"
  done
  [ "$failed" -eq 0 ] && ok "dependencies declared"
fi

# The unpacked program, away from the build tree, with its own home and data directory.
mkdir -p "$work/home" "$work/data"
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/home/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LANGUAGE=en LC_ALL=
vexlo=$root/usr/bin/vexlo
version=$("$vexlo" --version)
[ "$version" = "vexlo $(dpkg-deb -f "$deb" Version)" ] || fail "--version says '$version'"
"$vexlo" --help | grep -q -- '--data-dir' || fail "--help does not list --data-dir"
if ! output=$(cd "$work" && timeout 60 "$vexlo" --data-dir "$work/data" --exit-after-first-frame 2>"$work/stderr.log"); then
  cat "$work/stderr.log"
  fail "the unpacked program did not run to its first frame"
fi
grep -qx 'first-frame' <<<"$output" || fail "the unpacked program painted no frame"
store=$work/data/SingleViewCoreData.sqlite
if [ -s "$store" ]; then
  texts=$(sqlite3 -readonly "$store" "SELECT count(*) FROM Text")
  punishments=$(sqlite3 -readonly "$store" "SELECT count(*) FROM Punish")
  packs=$(sqlite3 -readonly "$store" "SELECT count(*) FROM Pack_text")
  [ "$texts" -gt 0 ] && [ "$punishments" -gt 0 ] && [ "$packs" -gt 0 ] ||
    fail "the store holds $texts statements, $punishments punishments, $packs packs"
  ok "the unpacked program imported $texts statements and $punishments punishments in $packs statement packs"
else
  fail "the unpacked program left no store in its data directory"
fi
[ -s "$work/data/settings.jsonl" ] || fail "the unpacked program kept no settings"
leftovers=$(find "$work/home" -mindepth 1 -not -path "$XDG_RUNTIME_DIR*" | head -5)
[ -z "$leftovers" ] || echo "note: the program also wrote $leftovers"

[ "$failed" -eq 0 ] && echo "package test passed"
exit "$failed"
