#!/usr/bin/env bash
# Opens a day-long log (86,400 one-second fixes) in the desktop program from
# the command line, on a virtual X server, and prints the start-up figures:
# the first paint, the paints made while the file loaded (the window answers
# meanwhile), the end of the load and the peak memory (maximum resident set).
# Usage: bench/gui_open.sh [RUNS]   (ORV_DAY_LOG names an existing log)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
program=${ORV_BUILD_DIR:-build}/src/ui/orvelle
log=${ORV_DAY_LOG:-/tmp/orvelle-day.nmea}
[ -s "$log" ] || /usr/bin/python3 ../shared/tools/gen_nmea.py 86400 --seed 7 -o "$log"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for run in $(seq "$runs"); do
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home" \
    ORVELLE_UNATTENDED=1 ORVELLE_TIMING=1 \
    xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/time -f "peak RSS: %M KiB" \
    "$program" --size 800x480 --command 32781 --screenshot "$home/shot.png" "$log" \
    2>&1 >/dev/null | grep -E "first paint|track loaded|peak RSS" | tr '\n' ' '
  echo
done
