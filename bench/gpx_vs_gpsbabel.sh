#!/usr/bin/env bash
# The GPX export of a 24-hour 1 Hz track against gpsbabel's conversion of the
# same log, in the same run:
#   `orvelle-cli export day.nmea -o day.gpx`
#   `gpsbabel -i nmea -f day.nmea -o gpx -F babel.gpx`
# Goal: our export at least 5 times faster (wall time, best of RUNS).
# Prints the best wall and CPU time of each command, their ratio, the peak
# resident memory, and the size and track point count of both documents, so
# that the two are seen to do the same work.
#
# Usage: bench/gpx_vs_gpsbabel.sh [ORVELLE_CLI] [RUNS]
#   ORVELLE_CLI  default: $ORV_BUILD_DIR/src/cli/orvelle-cli (build/ by default)
#   RUNS         runs of each command, default 3 (the fastest counts)
# The log is $ORV_DAY_LOG, default /tmp/day.nmea, generated when missing
# (gen_nmea.py 86400 --seed 7).
set -euo pipefail
export LC_ALL=C
source "$(dirname "$0")/timing.sh"
setup_day_run "$@"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A fresh user's settings, so the run never reads the user's own.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"

read -r ours_wall ours_cpu ours_kib < <(measure "$cli" export "$log" -o "$work/day.gpx")
read -r babel_wall babel_cpu babel_kib < <(
  measure gpsbabel -i nmea -f "$log" -o gpx -F "$work/babel.gpx")

ours_points=$(grep -c '<trkpt ' "$work/day.gpx" || true)
babel_points=$(grep -c '<trkpt ' "$work/babel.gpx" || true)

awk -v f="$log" -v b="$(stat -c %s "$log")" -v runs="$runs" \
    -v ow="$ours_wall" -v oc="$ours_cpu" -v ok="$ours_kib" \
    -v gw="$babel_wall" -v gc="$babel_cpu" -v gk="$babel_kib" \
    -v os="$(stat -c %s "$work/day.gpx")" -v gs="$(stat -c %s "$work/babel.gpx")" \
    -v op="$ours_points" -v gp="$babel_points" 'BEGIN {
  printf "log          %s (%.1f MB), best of %d runs each\n", f, b / 1e6, runs
  printf "             %9s %8s %12s %10s %10s\n", "wall s", "cpu s", "peak MB", "GPX MB", "trkpt"
  printf "orvelle-cli  %9.3f %8.2f %12.1f %10.1f %10d\n", ow, oc, ok / 1024, os / 1e6, op
  printf "gpsbabel     %9.3f %8.2f %12.1f %10.1f %10d\n", gw, gc, gk / 1024, gs / 1e6, gp
  ratio = gw / ow
  printf "speed ratio  %.1fx wall", ratio
  if (oc > 0) printf ", %.1fx cpu", gc / oc
  printf " (goal >= 5x): %s\n", (ratio >= 5 ? "met" : "NOT met")
}'
