#!/usr/bin/env bash
# Checks that each translation catalog is up to date with the sources and translates every
# text they mark for translation: runs lupdate over the sources into a copy of the catalog, as
# the update_translations target does, and fails when that changes the copy (a text added,
# changed or gone since the catalog was last brought up to date) or when a text is left
# without a finished translation. It names each such text.
# Usage: catalog_complete.sh LUPDATE INCLUDE_DIR CATALOG.ts... -- SOURCE...
set -euo pipefail
lupdate=$1
include=$2
shift 2
catalogs=()
while (($#)) && [[ $1 != -- ]]; do
  catalogs+=("$1")
  shift
done
shift
sources=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "${catalogs[@]}"; do
  name=$(basename "$ts")
  copy="$work/$name"
  cp "$ts" "$copy"
  "$lupdate" -locations none -no-obsolete -I "$include" "${sources[@]}" -ts "$copy" >"$work/lupdate.log" 2>&1 ||
    { cat "$work/lupdate.log"; echo "FAIL: lupdate could not read the sources"; exit 1; }
  if ! cmp -s "$ts" "$copy"; then
    echo "FAIL: $name is not up to date with the sources (cmake --build BUILD --target update_translations):"
    { diff "$ts" "$copy" || true; } | sed -n 's/^[<>] *<source>/  /p' | sed 's/<\/source>$//'
    status=1
  fi
  # The text of each message whose translation is unfinished or empty.
  untranslated=$(awk '/<source>/ { text = $0 }
    /<translation type="unfinished"|<translation><\/translation>|<translation\/>/ { print text }' "$copy" |
    sed 's/^ *<source>//; s/<\/source>$//')
  if [[ -n $untranslated ]]; then
    echo "FAIL: $name has no finished translation for:"
    sed 's/^/  /' <<<"$untranslated"
    status=1
  fi
  ((status)) || echo "$name: $(grep -c '<message>' "$copy") texts, all translated"
done
exit "$status"
