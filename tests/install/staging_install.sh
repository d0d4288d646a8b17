#!/usr/bin/env bash
# Installs the build into a staging folder the way the package does (prefix
# /usr under DESTDIR) and runs the installed programs from there, through
# their links in bin/: the program must find its pictures, manual and demo
# drive beside its real file, and the removal command its setup library.
#
# Usage: staging_install.sh CMAKE BUILD_DIR SOURCE_DIR GUI_BUILT(ON|OFF)
set -euo pipefail

cmake=$1
build=$2
source=$3
case "${4^^}" in
  ON | 1 | TRUE | YES) ;;
  *)
    echo "SKIP: built without the desktop program"
    exit 77
    ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/orvelle-staging.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

stage=$work/stage
if ! DESTDIR=$stage "$cmake" --install "$build" --prefix /usr >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "cmake --install"
fi

usr=$stage/usr
programs=$usr/lib/orvelle

# --- The layout --------------------------------------------------------------
for command in orvelle orvelle-cli orvelle-remove-data; do
  [ -L "$usr/bin/$command" ] || fail "bin/$command is not a link"
  target=$(readlink "$usr/bin/$command")
  [ "$target" = "../lib/orvelle/$command" ] || fail "bin/$command points to $target"
  [ -x "$programs/$command" ] || fail "lib/orvelle/$command is missing"
done
for file in orvserial-host orvimages.rcc UserManual.html sample-drive.nmea; do
  [ -f "$programs/$file" ] || fail "lib/orvelle/$file is missing"
done
for library in liborvserial liborvsetup; do
  compgen -G "$programs/$library.so.[0-9]*" >/dev/null || fail "lib/orvelle/$library is missing"
done
for file in share/applications/orvelle.desktop share/icons/hicolor/scalable/apps/orvelle.svg \
  share/doc/orvelle/UserManual.html; do
  [ -f "$usr/$file" ] || fail "$file is missing"
done
for entry in "$usr"/bin/*; do
  [[ $(basename "$entry") == orvelle* ]] || fail "bin/ holds $(basename "$entry")"
done

# The menu entry starts a command that is there, with the icon that is there.
desktop=$usr/share/applications/orvelle.desktop
exec_command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -L "$usr/bin/$exec_command" ] || fail "the menu entry starts '$exec_command'"
[ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon '$icon'"

# The machine settings where the program reads them, not under the prefix.
system_settings=$stage/etc/orvelle/settings.ini
grep -q 'DriverInterface=gpsd://127.0.0.1:2947' "$system_settings" ||
  fail "/etc/orvelle/settings.ini does not name gpsd"

# No installed file still looks into the build folder for its libraries.
for elf in "$programs"/*; do
  [ -L "$elf" ] && continue
  if readelf -d "$elf" 2>/dev/null | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
    fail "$(basename "$elf") keeps a run path into the build folder"
  fi
done

# --- The installed programs ---------------------------------------------------
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"
run() {
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work" \
    QT_QPA_PLATFORM=offscreen ORVELLE_UNATTENDED=1 ORVELLE_SYSTEM_SETTINGS="$system_settings" \
    "$@"
}

# Without orvimages.rcc beside it the program stops with "Main window creation failed".
shot=$work/shot.png
run timeout 120 "$usr/bin/orvelle" --screenshot "$shot" --size 480x272 \
  "$source/samples/sample-drive.nmea" >"$work/orvelle.log" 2>&1 ||
  { cat "$work/orvelle.log" >&2; fail "the installed program did not take its screenshot"; }
[ "$(head -c 4 "$shot" | tail -c 3)" = "PNG" ] || fail "no PNG at $shot"

# Help > Contents opens UserManual.html beside the program's real file.
program_folder=$(dirname "$(readlink -f "$usr/bin/orvelle")")
[ "$program_folder" = "$(readlink -f "$programs")" ] || fail "the program runs from $program_folder"
cmp -s "$program_folder/UserManual.html" "$source/docs/UserManual.html" ||
  fail "the manual beside the program differs from docs/UserManual.html"

run "$usr/bin/orvelle-cli" check "$source/samples/sample-drive.nmea" >"$work/cli.log" 2>&1 ||
  { cat "$work/cli.log" >&2; fail "the installed orvelle-cli"; }

# The program left its settings and database in the home folder; the removal
# command keeps them on No and takes them on Yes.
settings_folder=$home/.config/orvelle
database=$home/Documents/NaviStor7.ovr
[ -f "$settings_folder/settings.ini" ] || fail "the program wrote no settings"
[ -f "$database" ] || fail "the program made no navigation database"

output=$(run "$usr/bin/orvelle-remove-data" --no </dev/null) || fail "orvelle-remove-data --no"
grep -q '^Kept' <<<"$output" || fail "orvelle-remove-data --no said: $output"
[[ -f $settings_folder/settings.ini && -f $database ]] || fail "--no removed data"

output=$(run "$usr/bin/orvelle-remove-data" --yes </dev/null) || fail "orvelle-remove-data --yes"
grep -qxF "Removed $settings_folder" <<<"$output" || fail "orvelle-remove-data --yes said: $output"
grep -qxF "Removed $database" <<<"$output" || fail "orvelle-remove-data --yes said: $output"
[[ ! -e $settings_folder && ! -e $database ]] || fail "--yes left data behind"
[[ -d $home/Documents && -d $home/.config ]] || fail "--yes removed more than its own"

echo "PASS: installed into $stage and ran from there"
