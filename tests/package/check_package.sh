#!/usr/bin/env bash
# Builds the Debian package from a finished build, installs it into a throw-away root, checks
# the installed files with the desktop's own validators and lintian and the program's hardening
# with readelf, and starts the installed program by its desktop entry's Exec line on a private
# Xvfb until its main window is shown.
# Usage: check_package.sh BUILD_DIR VERSION APP_ID [CPACK]
# Exits 77 (skipped) when a tool it needs is not installed.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/xdisplay.sh"

build_dir=$1
version=$2
app_id=$3
cpack=${4:-cpack}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

missing=()
for tool in "$cpack" dpkg-deb dpkg-checkbuilddeps desktop-file-validate appstreamcli lintian gzip man readelf gio \
  update-desktop-database Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if ((${#missing[@]})); then
  echo "SKIP: the package check needs ${missing[*]} (scripts/setup.sh installs them)"
  exit 77
fi

build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
# Fortifying needs the optimiser, and so only the optimised build types have it.
optimised=false
[[ ! $build_type =~ ^(Release|RelWithDebInfo|MinSizeRel)$ ]] || optimised=true

work=$(mktemp -d)
app_pid=
XVFB_PID=
cleanup() {
  set +e
  stop_process "$app_pid" "$XVFB_PID"
  rm -rf "$work"
}
trap cleanup EXIT

echo "== building the package"
"$cpack" --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack did not make the package"; }
deb="$work/out/quenvar_${version}_$(dpkg --print-architecture).deb"
[[ -f $deb ]] || fail "no $(basename "$deb") in: $(ls "$work/out")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
[[ $depends == *libqt6widgets6* && $depends == *libc6* ]] || fail "the library dependencies were not computed"
dpkg-checkbuilddeps -d "$depends" /dev/null || fail "the package's dependencies are not satisfied here"
for field in Maintainer Section Description; do
  [[ -n $(dpkg-deb -f "$deb" "$field") ]] || fail "the control file has no $field"
done

echo "== lintian"
lintian --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
! grep -q '^E: ' "$work/lintian.log" || fail "lintian reports errors"
# Clang fortifies fewer of the program's C++ calls than GCC with Debian 12's glibc (here not
# snprintf's and realpath's), too few for lintian's count; the readelf check below still wants
# one fortified call from it.
tolerated='^$'
if ! $optimised || [[ $(basename "$compiler") == *clang* ]]; then
  tolerated=' hardening-no-fortify-functions '
fi
! grep ' hardening-' "$work/lintian.log" | grep -qv -e "$tolerated" || fail "lintian finds the program not hardened"

echo "== installed files"
root="$work/root"
dpkg-deb -x "$deb" "$root"
usr="$root/usr"
[[ -x $usr/bin/quenvar ]] || fail "no executable usr/bin/quenvar"
desktop="$usr/share/applications/$app_id.desktop"
metainfo="$usr/share/metainfo/$app_id.metainfo.xml"
[[ -f $desktop ]] || fail "no desktop entry $app_id.desktop"
[[ -f $metainfo ]] || fail "no metainfo $app_id.metainfo.xml"
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net --explain "$metainfo" || fail "the metainfo does not validate"

entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(entry Name) == Quenvar ]] || fail "the desktop entry's Name is '$(entry Name)'"
[[ -n $(entry Comment) ]] || fail "the desktop entry has no Comment"
[[ ";$(entry Categories)" == *";Utility;"* && ";$(entry Categories)" == *";TextEditor;"* ]] ||
  fail "the desktop entry's Categories are '$(entry Categories)'"
[[ $(entry Icon) == "$app_id" ]] || fail "the desktop entry's Icon is '$(entry Icon)'"
exec_line=$(entry Exec)
[[ $exec_line == "quenvar %F" ]] || fail "the Exec line '$exec_line' does not take the files to open"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $app_id.desktop"
grep -q '<url type="bugtracker">https://' "$metainfo" || fail "the metainfo names no bug tracker"

# The file manager offers the program for a *.ini file: the MIME type that this machine's MIME
# database gives one is in the entry's MimeType, and GIO lists the entry for that type.
printf '[Section]\r\nkey=value\r\n' >"$work/probe.ini"
ini_type=$(gio info -a standard::content-type "$work/probe.ini" | sed -n 's/^ *standard::content-type: //p')
echo "a *.ini file is $ini_type; the entry takes $(entry MimeType)"
[[ ";$(entry MimeType)" == *";$ini_type;"* ]] || fail "the desktop entry's MimeType leaves out $ini_type"
# Installing the package indexes the entries by type (desktop-file-utils' trigger), and GIO
# offers only programs that it finds on the PATH.
update-desktop-database "$usr/share/applications"
mkdir "$work/data" "$work/config"
offered=$(PATH="$usr/bin:$PATH" XDG_DATA_DIRS="$usr/share:/usr/share" XDG_DATA_HOME="$work/data" \
  XDG_CONFIG_HOME="$work/config" gio mime "$ini_type")
grep -qx "[[:space:]]*$app_id.desktop" <<<"$offered" ||
  { echo "$offered"; fail "GIO does not offer the program for $ini_type"; }

icons="$usr/share/icons/hicolor"
for size in 16 22 24 32 48 64 128 256; do
  png="$icons/${size}x${size}/apps/$app_id.png"
  [[ -f $png ]] || fail "no ${size}x${size} icon"
  # The width and height are the big-endian words after the signature and the IHDR tag.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
  [[ $w == "$size" && $h == "$size" ]] || fail "the ${size}x${size} icon is ${w}x${h}"
done
grep -q '<svg' "$icons/scalable/apps/$app_id.svg" || fail "no scalable icon"
manual="$usr/share/man/man1/quenvar.1.gz"
gzip -t "$manual" || fail "no compressed manual page quenvar.1"
# As lintian reads it: every warning of man and groff counts.
man_warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
  man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null)
[[ -z $man_warnings ]] || fail "man warns of the manual page: $man_warnings"
zgrep -q '^\.SH KEYS$' "$manual" || fail "the manual page lists no keys"
[[ -f $usr/share/doc/quenvar/copyright ]] || fail "no copyright file"

# The German catalog: a Qt catalog (its magic number first) holding the German menu texts
# (UTF-16), which the desktop entry and the metainfo name, with their German texts.
catalog="$usr/share/quenvar/translations/quenvar_de.qm"
[[ -f $catalog ]] || fail "no German catalog share/quenvar/translations/quenvar_de.qm"
[[ $(od -An -tx1 -N16 "$catalog" | tr -d ' \n') == 3cb86418caef9c95cd211cbf60a1bddd ]] ||
  fail "quenvar_de.qm is not a Qt translation catalog"
catalog_bytes=$(od -An -v -c "$catalog" | tr -d ' \n')
[[ $catalog_bytes == *'\0&\0D\0a\0t\0e\0i'* ]] || fail "quenvar_de.qm has no German menu texts"
[[ -n $(entry 'Comment\[de\]') && -n $(entry 'GenericName\[de\]') ]] || fail "the desktop entry has no German texts"
grep -q '<translation type="qt">quenvar</translation>' "$metainfo" || fail "the metainfo names no Qt translations"
grep -q '<summary xml:lang="de">' "$metainfo" || fail "the metainfo has no German summary"
echo "== hardening of usr/bin/quenvar"
program=$usr/bin/quenvar
file_header=$(readelf --file-header "$program")
program_headers=$(readelf --program-headers --wide "$program")
dynamic=$(readelf --dynamic --wide "$program")
# The program is position-independent, so that its addresses differ from start to start.
{ grep -q '^ *Type: *DYN ' <<<"$file_header" && grep -q 'FLAGS_1.*PIE' <<<"$dynamic"; } ||
  fail "the program is not a position-independent executable"
# Full RELRO: the relocations are bound at start and then made read-only.
grep -q GNU_RELRO <<<"$program_headers" || fail "the program has no RELRO segment"
grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW|\(BIND_NOW\)' <<<"$dynamic" ||
  fail "the program's relocations are bound lazily (partial RELRO)"
imports=$(readelf --dyn-syms --wide "$program" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }')
grep -qx __stack_chk_fail <<<"$imports" || fail "the program has no stack protector"
fortified=$(grep -E '^__.+_chk$' <<<"$imports" | paste -sd ' ' || true)
if $optimised; then
  [[ -n $fortified ]] || fail "the program calls no fortified function"
  echo "PIE, full RELRO, stack protector; fortified: $fortified"
else
  echo "PIE, full RELRO, stack protector; fortification not checked in a '$build_type' build (not optimised)"
fi

echo "== starting '$exec_line' from the desktop entry"
start_xvfb "$work" || fail "Xvfb did not start"
display=$XVFB_DISPLAY
echo "Xvfb runs on display $display"

# The throw-away root's usr/bin stands where /usr/bin stands after a real installation. No
# file is given, so %F stands for nothing.
read -ra command <<<"${exec_line//%F/}"
export PATH="$usr/bin:$PATH"
[[ $(command -v "${command[0]}") == "$usr/bin/quenvar" ]] ||
  fail "the Exec line starts $(command -v "${command[0]}"), not the installed program"
mkdir -m 700 "$work/runtime"
DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" "${command[@]}" >"$work/app.log" 2>&1 &
app_pid=$!
shown() {
  kill -0 "$app_pid" || return 0 # ended: stop waiting, the check below tells
  DISPLAY=$display xdotool search --onlyvisible --name '^Quenvar$'
}
wait_for 30 shown || { cat "$work/app.log"; fail "no main window within 30 seconds"; }
kill -0 "$app_pid" 2>/dev/null || { cat "$work/app.log"; fail "the program ended at start"; }
window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Quenvar$' | head -n1)
wm_class=$(entry StartupWMClass)
of_class=$(DISPLAY=$display xdotool search --class "^$wm_class\$" || true)
grep -qx "$window" <<<"$of_class" ||
  fail "the main window's class is not the desktop entry's StartupWMClass '$wm_class'"
echo "the main window is shown: $(DISPLAY=$display xdotool getwindowgeometry "$window" | tr -s " \n" " ")"
echo "PASS"
