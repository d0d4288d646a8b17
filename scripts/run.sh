#!/usr/bin/env bash
# Sets up, builds and starts the desktop program on the bundled sample drive
# as a live demo over its own relief map. Without a display it runs on a
# virtual X server, saves screenshots of the views and prints where they are.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
dir=${ORV_BUILD_DIR:-build}
program="$dir"/src/ui/orvelle
drive=samples/sample-drive.nmea

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" --demo "$drive"
fi

out=${ORV_SHOT_DIR:-$dir/screenshots}
mkdir -p "$out"
shoot() {  # NAME SIZE COMMAND...
  local name=$1 size=$2
  shift 2
  local args=()
  for id in "$@"; do args+=(--command "$id"); done
  # A fresh private home for each picture: the user's settings stay untouched
  # and no picture inherits the commands of another.
  local home
  home=$(mktemp -d)
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$home" ORVELLE_UNATTENDED=1 \
    xvfb-run -a -s "-screen 0 1920x1200x24" \
    "$program" --size "$size" "${args[@]}" ${ORV_SHOT_OPTIONS:-} --screenshot "$out/$name.png" \
    "$drive" >/dev/null 2>&1
  rm -rf "$home"
  echo "$out/$name.png"
}
echo "No display: screenshots of orvelle on $drive in $out:"
shoot track-map-day 800x480
shoot track-map-night 800x480 32898
shoot altitude-day 800x480 32782 32903
shoot altitude-night 800x480 32782 32898 32903
shoot guidance-night 800x480 32780 32898
shoot track-map-portrait 480x800 32781
shoot track-map-small 480x272
# A 192-dpi screen: the doubled pictures and sizes.
QT_FONT_DPI=192 shoot track-map-scale2 1920x1080
# The demo drive after twenty seconds, recording live over its relief map.
ORV_SHOT_OPTIONS="--demo --wait 20" shoot demo-drive 800x480 32783
ORV_SHOT_OPTIONS="--demo --wait 20" shoot demo-drive-night 800x480 32783 32898
# The waypoint windows over the sample places, opened from the menu: the
# places are imported first into the same private home.
shoot_places() {  # NAME COMMAND...
  local name=$1
  shift
  local args=()
  for id in "$@"; do args+=(--command "$id"); done
  local home
  home=$(mktemp -d)
  for step in import window; do
    local extra=()
    local file=samples/sample-places.kml
    [ "$step" = window ] && extra=("${args[@]}") && file=$drive
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" ORVELLE_UNATTENDED=1 \
      xvfb-run -a -s "-screen 0 1920x1200x24" \
      "$program" --size 800x480 "${extra[@]}" --screenshot "$out/$name.png" "$file" \
      >/dev/null 2>&1
  done
  rm -rf "$home"
  echo "$out/$name.png"
}
shoot_places route-waypoints 32837
shoot_places nearest-night 32898 32829 32880
