#!/usr/bin/env bash
# Damaged and hostile input, end to end: a day log with damaged sentences, NUL
# bytes and megabyte lines, truncated and bombed KMZ archives, XML nested a
# million deep, a navigation database with every line cut. Each goes through
# the command line and, when the desktop program is given, through its window
# (offscreen, with a screenshot). Every run is bounded in time and memory: it
# must load what is sound, say what it left out where a message is due, and
# never crash, hang or lose the user's database.
#
# Usage: hostile_inputs_test.sh CLI_PATH GUI_PATH_OR_EMPTY SOURCE_DIR
# (GUI_PATH "" or "-": the command line only)
#
# Environment:
#   ORV_NO_MEMCAP=1      run without the memory cap (set by itself for ASan/TSan
#                        builds, which reserve terabytes of address space)
#   ORV_HOSTILE_SKIP     case names to leave out, separated by blanks
#   ORV_HOSTILE_ONLY     run only these cases
set -euo pipefail

if [[ $# -ne 3 ]]; then
  echo "usage: $0 CLI_PATH GUI_PATH_OR_EMPTY SOURCE_DIR" >&2
  exit 2
fi
cli=$(readlink -f "$1")
gui=$2
[[ $gui == - ]] && gui=""
[[ -z $gui ]] || gui=$(readlink -f "$gui")
source=$3
[[ -x $cli ]] || {
  echo "no program at $1" >&2
  exit 2
}

work=$(mktemp -d "${TMPDIR:-/tmp}/orvelle-hostile.XXXXXX")
trap 'rm -rf "$work"' EXIT

readonly kTimeLimit=60           # seconds per run; a sound run takes a few
readonly kMemoryLimitKb=2097152  # 2 GiB of address space per run

memcap=1
if [[ -n ${ORV_NO_MEMCAP:-} || -n ${ASAN_OPTIONS:-} || -n ${TSAN_OPTIONS:-} ]]; then
  memcap=0
elif grep -qaE '__(asan|tsan|msan)_init' "$cli"; then
  memcap=0
fi

failures=()
timings=()
fail() {
  echo "FAIL: $current: $*" >&2
  failures+=("$current: $*")
}

wanted() {
  local name=$1
  [[ " ${ORV_HOSTILE_SKIP:-} " == *" $name "* ]] && return 1
  [[ -z ${ORV_HOSTILE_ONLY:-} || " $ORV_HOSTILE_ONLY " == *" $name "* ]]
}

# A private home for each run: its documents folder holds the database.
home=$work/home
docs=$home/Documents
new_home() {
  rm -rf "$home" "$work/runtime"
  mkdir -p "$docs" "$home/.config" "$work/runtime"
  chmod 700 "$work/runtime"
  if [[ -n ${1:-} ]]; then cp "$1" "$docs/NaviStor7.ovr"; fi
}

# run LABEL [LIMIT_KB] -- COMMAND...: runs COMMAND under the time limit and
# the memory cap with the private home; its output goes to $out and $err, its
# exit status to $status. A crash or a hang is a failure of the current case.
out=$work/out
err=$work/err
status=0
run() {
  local label=$1 limit=$kMemoryLimitKb
  shift
  if [[ $1 != -- ]]; then
    limit=$1
    shift
  fi
  shift
  local started took
  started=$(date +%s%N)
  status=0
  (
    if ((memcap)); then ulimit -v "$limit"; fi
    exec env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$work/runtime" \
      TMPDIR="$work" ORVELLE_SYSTEM_SETTINGS="$work/no-system-settings.ini" \
      QT_QPA_PLATFORM=offscreen ORVELLE_UNATTENDED=1 \
      timeout --kill-after=10 "$kTimeLimit" "$@"
  ) >"$out" 2>"$err" || status=$?
  took=$(($(date +%s%N) - started))
  timings+=("$(printf '%-44s %4d.%03d s  exit %d' "$label" $((took / 1000000000)) \
    $((took / 1000000 % 1000)) "$status")")
  if ((status == 124 || status == 137)); then
    fail "$label: no end within $kTimeLimit s (hang)"
  elif ((status > 128)); then
    fail "$label: killed by signal $((status - 128)) (crash)"
    sed -n '1,20p' "$err" >&2
  fi
  return 0
}

expect_status() {
  local label=$1 wanted=$2
  ((status < 124)) || return 0 # the crash or hang is reported already
  if ((status != wanted)); then
    fail "$label: exit status $status, expected $wanted"
    sed -n '1,10p' "$err" >&2
  fi
}

# The text must appear on standard error (where messages and prompts go).
expect_message() {
  local label=$1 text=$2
  grep -qF -- "$text" "$err" || fail "$label: no message '$text' (said: $(head -c 300 "$err"))"
}

expect_no_message() {
  local label=$1 text=$2
  if grep -qF -- "$text" "$err"; then
    fail "$label: unexpected message: $(grep -F -- "$text" "$err" | head -1)"
  fi
}

# A value from the manifest, by a Python expression on `m`.
manifest() {
  python3 -c "import json,sys; m=json.load(open(sys.argv[1])); print($1)" "$inputs/manifest.json"
}

# Field NAME of the stats text in $out ("NAME: value").
stat_field() {
  sed -n "s/^$1: //p" "$out" | head -1
}

between() {
  local label=$1 value=$2 low=$3 high=$4
  if [[ ! $value =~ ^[0-9]+$ ]] || ((value < low || value > high)); then
    fail "$label: $value is not within $low..$high"
  fi
}

# Every point of a `points --json` listing lies on the circle the generator
# drove and comes after the one before: a damaged sentence that got through
# shows here.
check_points_on_circle() {
  local label=$1
  python3 - "$out" "$inputs/manifest.json" <<'EOF' || fail "$label: points off the driven circle"
import json, math, sys
circle = json.load(open(sys.argv[2]))["day"]["circle"]
scale = circle["metres_per_degree"]
previous, bad = "", []
for line in open(sys.argv[1]):
    point = json.loads(line)
    lat, lon = point["position"]["latitude"], point["position"]["longitude"]
    north = (lat - circle["lat"]) * scale
    east = (lon - circle["lon"]) * scale * math.cos(math.radians(circle["lat"]))
    off = abs(math.hypot(north, east) - circle["radius_m"])
    if off > 1.0 or point["fixTime"] <= previous:
        bad.append("%s at %s: %.1f m off the circle" % (point["index"], point["fixTime"], off))
    previous = point["fixTime"]
for text in bad[:5]:
    print("  point " + text, file=sys.stderr)
sys.exit(1 if bad else 0)
EOF
}

# The waypoint names (or, with description=1, descriptions) of the database in
# folder $2, one a line, into $work/names.
list_names() {
  local folder=$1 field=${2:-name}
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" "$cli" db list waypoints --json --db "$folder" \
    2>/dev/null | python3 -c "
import json, sys
for w in json.loads(sys.stdin.buffer.read().decode('utf-8', 'replace'))['waypoints']:
    print(w['$field'])" >"$work/names" || : >"$work/names"
}

expect_names() {
  local label=$1
  shift
  local name
  for name in "$@"; do
    grep -qxF -- "$name" "$work/names" || fail "$label: waypoint '$name' is missing"
  done
}

same_file() {
  local label=$1 file=$2 original=$3
  cmp -s "$file" "$original" || fail "$label: $(basename "$file") differs from what it was"
}

# --- The inputs -----------------------------------------------------------------------------------
inputs=$work/inputs
current="generator"
started=$(date +%s%N)
python3 "$source/tests/hostile/make_hostile_inputs.py" "$inputs"
took=$(($(date +%s%N) - started))
timings+=("$(printf '%-44s %4d.%03d s' make_hostile_inputs.py $((took / 1000000000)) \
  $((took / 1000000 % 1000)))")
sound_db=$inputs/db-sound/NaviStor7.ovr
: >"$work/no-system-settings.ini"

# The generator's sound database reads back whole: the cut ones are measured against it.
current="sound-database"
if wanted "$current"; then
  new_home "$sound_db"
  run "db list waypoints (sound)" -- "$cli" db list waypoints --json --db "$docs"
  expect_status "db list waypoints (sound)" 0
  count=$(python3 -c "import json, sys; print(len(json.load(open(sys.argv[1]))['waypoints']))" \
    "$out" 2>/dev/null || echo none)
  [[ $count == "$(manifest "m['database']['sound']['waypoints']")" ]] ||
    fail "the sound database gave $count waypoints"
  run "db list routes (sound)" -- "$cli" db list routes --db "$docs"
  mapfile -t sound_routes < <(manifest "'\n'.join(m['database']['sound']['routes'])")
  for route in "${sound_routes[@]}"; do
    size=$(manifest "m['database']['sound']['routes']['$route']")
    grep -qP "^\Q$route\E\t.*\t$size\$" "$out" ||
      fail "the sound route '$route' has not $size waypoints"
  done
  same_file "sound database read" "$docs/NaviStor7.ovr" "$sound_db"
fi

# --- A day log with 1 % damaged sentences ---------------------------------------------------------
day=$inputs/day.nmea
current="day-log"
if wanted "$current"; then
  new_home
  run "stats day.nmea" -- "$cli" stats --units 3 "$day"
  expect_status "stats day.nmea" 0
  points=$(stat_field points)
  between "stored points" "$points" "$(manifest "m['day']['points_min']")" \
    "$(manifest "m['day']['points_max']")"
  [[ $(stat_field "first fix") == "$(manifest "m['day']['first_fix']")" ]] ||
    fail "first fix $(stat_field "first fix")"
  [[ $(stat_field "last fix") == "$(manifest "m['day']['last_fix']")" ]] ||
    fail "last fix $(stat_field "last fix")"
  trip=$(stat_field TRIP | cut -d' ' -f1)
  drive=$(manifest "m['day']['trip_nm']")
  python3 -c "import sys; sys.exit(abs(float('$trip') / $drive - 1) > 0.01)" ||
    fail "TRIP $trip nmi, the drive was $(manifest "round(m['day']['trip_nm'], 3)") nmi"

  run "points --json day.nmea" -- "$cli" points --json "$day"
  expect_status "points --json day.nmea" 0
  [[ $(wc -l <"$out") == "$points" ]] || fail "points lists $(wc -l <"$out") points, stats $points"
  check_points_on_circle "points of day.nmea"

  run "check day.nmea" -- "$cli" check "$day"
  expect_status "check day.nmea" 0
  summary=$(grep '^summary: ' "$out" || true)
  [[ $summary == "summary: $(manifest "m['day']['lines']") lines, "* ]] ||
    fail "check summary '$summary'"
  for sentence in GGA RMC; do
    key=${sentence,,}
    between "accepted $sentence" "$(sed -n "s/^  $sentence //p" "$out")" \
      "$(manifest "m['day']['${key}_intact']")" \
      "$(manifest "m['day']['${key}_intact'] + m['day']['${key}_doubtful']")"
  done

  # As a file to import: no waypoint or route in it, so the database stays as it was.
  new_home "$sound_db"
  run "import day.nmea" -- "$cli" import "$day" --db "$docs" --no
  expect_status "import day.nmea" 0
  grep -qx "track points: $points" "$out" || fail "import kept $(grep 'track points' "$out")"
  same_file "import day.nmea" "$docs/NaviStor7.ovr" "$sound_db"
fi

# --- NUL bytes and 1 MB lines among good sentences ------------------------------------------------
nul=$inputs/nul-long.nmea
current="nul-and-long-lines"
if wanted "$current"; then
  new_home
  run "stats nul-long.nmea" -- "$cli" stats "$nul"
  expect_status "stats nul-long.nmea" 0
  between "stored points" "$(stat_field points)" "$(manifest "m['nul_long']['points_min']")" \
    "$(manifest "m['nul_long']['points_max']")"
  [[ $(stat_field "last fix") == "$(manifest "m['nul_long']['last_fix']")" ]] ||
    fail "last fix $(stat_field "last fix")"
  for format in "" --json; do
    run "check $format nul-long.nmea" -- "$cli" check $format "$nul"
    expect_status "check $format nul-long.nmea" 0
    grep -q 'summary' "$out" || fail "check $format gave no summary"
  done
fi

# NUL ends a field and leaves the XOR checksum as it was: a sentence with a NUL
# in its latitude must be refused, not taken with the latitude cut at the NUL.
current="nul-inside-a-field"
if wanted "$current"; then
  new_home
  run "points --json nul-long.nmea" -- "$cli" points --json "$nul"
  expect_status "points --json nul-long.nmea" 0
  check_points_on_circle "points of nul-long.nmea"
fi

# check must not keep a whole line in memory however long it is.
current="check-endless-line"
if wanted "$current" && ((memcap)); then
  new_home
  # shellcheck disable=SC2016  # $1 is the inner shell's
  run "check - (2 GiB without LF, 1 GiB cap)" 1048576 -- \
    bash -c 'head -c 2G /dev/zero | "$1" check -' check "$cli"
  expect_status "check - of an endless line" 0
  grep -q '^summary: 1 lines, 1 rejected' "$out" ||
    fail "check of an endless line: '$(grep summary "$out" || head -c 200 "$err")'"
fi

# --- Truncated KMZ --------------------------------------------------------------------------------
current="truncated-kmz"
kmz_refused="not a readable KMZ archive"
if wanted "$current"; then
  new_home "$sound_db"
  run "import huts.kmz (whole)" -- "$cli" import "$inputs/huts.kmz" --db "$docs" --yes
  expect_status "import huts.kmz" 0
  grep -qx "waypoints: 3 of 3 points" "$out" || fail "the whole KMZ gave: $(head -3 "$out")"
  grep -qx "track points: 50 of 50 line points" "$out" || fail "the whole KMZ's line was not kept"

  for file in $(manifest "' '.join(c['file'] for c in m['kmz']['truncated'])"); do
    new_home "$sound_db"
    run "import $file" -- "$cli" import "$inputs/$file" --db "$docs" --yes
    if ((status == 0)); then
      # Only an archive with its whole entry may load, and then all of it.
      grep -qx "waypoints: 3 of 3 points" "$out" || fail "$file loaded in part: $(head -3 "$out")"
    else
      expect_status "import $file" 1
      expect_message "import $file" "$kmz_refused"
      same_file "import $file" "$docs/NaviStor7.ovr" "$sound_db"
      [[ ! -e $docs/NaviStor7.ov~ ]] || fail "import $file saved the database"
    fi
    run "export $file" -- "$cli" export "$inputs/$file" -o "$work/out.kml"
    if ((status != 0)); then
      expect_message "export $file" "$kmz_refused"
      [[ ! -e $work/out.kml ]] || fail "export $file left $work/out.kml"
    fi
    rm -f "$work/out.kml"
  done
fi

# --- Zip bombs ------------------------------------------------------------------------------------
current="zip-bomb"
if wanted "$current"; then
  # An honest header is stopped at the bound; a lying one where the stream
  # outgrows what it claimed.
  for file in bomb.kmz bomb-lying.kmz; do
    new_home "$sound_db"
    run "import $file" -- "$cli" import "$inputs/$file" --db "$docs" --yes
    expect_status "import $file" 1
    if [[ $file == bomb.kmz ]]; then
      expect_message "import $file" "the KMZ document inflates to more than 512 MiB"
    else
      expect_message "import $file" "$kmz_refused"
    fi
    same_file "import $file" "$docs/NaviStor7.ovr" "$sound_db"
  done
  # Headers that claim nearly 4 GiB for a small entry reserve nothing of it.
  new_home "$sound_db"
  run "import huge-claim.kmz" -- "$cli" import "$inputs/huge-claim.kmz" --db "$docs" --yes
  expect_status "import huge-claim.kmz" 0
  grep -qx "waypoints: 3 of 3 points" "$out" || fail "huge-claim.kmz gave: $(head -3 "$out")"
fi

# --- XML nested a million deep --------------------------------------------------------------------
current="deep-xml"
if wanted "$current"; then
  new_home "$sound_db"
  run "import deep.kml" -- "$cli" import "$inputs/deep.kml" --db "$docs" --yes
  expect_status "import deep.kml" 0
  grep -qx "waypoints: 2 of 2 points" "$out" || fail "deep.kml gave: $(head -3 "$out")"

  new_home "$sound_db"
  run "import deep.gpx" -- "$cli" import "$inputs/deep.gpx" --db "$docs" --yes
  expect_status "import deep.gpx" 0
  grep -qx "  Upper hut" "$out" || fail "deep.gpx lost its waypoint"
  grep -qx "track points: 20 of 20 trkpt" "$out" || fail "deep.gpx gave: $(grep track "$out")"

  new_home "$sound_db"
  run "import deep-open.kml" -- "$cli" import "$inputs/deep-open.kml" --db "$docs" --yes
  expect_status "import deep-open.kml" 1
  expect_message "import deep-open.kml" "Xml parse failed or empty document"
  same_file "import deep-open.kml" "$docs/NaviStor7.ovr" "$sound_db"

  new_home "$sound_db"
  run "import deep-open.gpx" -- "$cli" import "$inputs/deep-open.gpx" --db "$docs" --yes
  expect_status "import deep-open.gpx" 1
  expect_message "import deep-open.gpx" \
    "line $(manifest "m['deep']['gpx_open']['line']"): not well-formed XML"
  same_file "import deep-open.gpx" "$docs/NaviStor7.ovr" "$sound_db"

  run "stats deep.gpx" -- "$cli" stats "$inputs/deep.gpx"
  expect_status "stats deep.gpx" 0
  [[ $(stat_field points) == 20 ]] || fail "stats deep.gpx: $(stat_field points) points"
fi

# --- A navigation database with every line cut ----------------------------------------------------
unread_text() { echo "$1 lines of the navigation database"; }
kept_text="The navigation database with lines that could not be read has been kept as"

current="cut-database"
if wanted "$current"; then
  cut_db=$inputs/db-cut/NaviStor7.ovr
  new_home "$cut_db"
  for list in waypoints routes; do
    run "db list $list (every line cut)" -- "$cli" db list "$list" --db "$docs"
    expect_status "db list $list (every line cut)" 0
    expect_message "db list $list" "$(unread_text "$(manifest "m['database']['cut']['unread']")")"
    same_file "db list $list" "$docs/NaviStor7.ovr" "$cut_db"
  done
  # A failed import reads the database and leaves it as it was.
  run "import a cut KMZ into the cut database" -- \
    "$cli" import "$inputs/huts-cut-in-deflated-data.kmz" --db "$docs" --yes
  same_file "failed import" "$docs/NaviStor7.ovr" "$cut_db"
  # The first save keeps the file as it was aside; the next one finds nothing to keep.
  run "db add-waypoint (every line cut)" -- "$cli" db add-waypoint Newhut 47.5 10.5 --db "$docs"
  expect_status "db add-waypoint" 0
  expect_message "db add-waypoint" "$kept_text"
  same_file "kept aside" "$docs/NaviStor7-unread-lines.ovr" "$cut_db"
  run "db add-waypoint (after the save)" -- "$cli" db add-waypoint Newhut2 47.6 10.5 --db "$docs"
  expect_no_message "second save" "could not be read"
  [[ ! -e $docs/NaviStor7-unread-lines-2.ovr ]] || fail "the second save kept another copy aside"
  same_file "kept aside after two saves" "$docs/NaviStor7-unread-lines.ovr" "$cut_db"
  list_names "$docs"
  expect_names "after the saves" Newhut Newhut2
fi

current="partly-cut-database"
if wanted "$current"; then
  partly_db=$inputs/db-partly-cut/NaviStor7.ovr
  new_home "$partly_db"
  run "db list waypoints (every third line cut)" -- "$cli" db list waypoints --db "$docs"
  expect_status "db list waypoints (partly cut)" 0
  unread=$(sed -n 's/^Warning: \([0-9]*\) lines of the navigation database.*/\1/p' "$err")
  between "unread lines" "${unread:-none}" \
    "$(manifest "m['database']['partly_cut']['unread_min']")" \
    "$(manifest "m['database']['partly_cut']['unread_max']")"
  list_names "$docs"
  mapfile -t sound_names < <(manifest "'\n'.join(m['database']['partly_cut']['waypoints'])")
  expect_names "partly cut" "${sound_names[@]}"
  [[ $(wc -l <"$work/names") == "${#sound_names[@]}" ]] ||
    fail "the partly cut database gave $(wc -l <"$work/names") waypoints, not ${#sound_names[@]}"
  run "db list routes (every third line cut)" -- "$cli" db list routes --db "$docs"
  mapfile -t whole_routes < <(manifest "'\n'.join(m['database']['partly_cut']['whole_routes'])")
  for route in "${whole_routes[@]}"; do
    grep -qP "^\Q$route\E\t" "$out" || fail "the whole route '$route' did not load"
  done
  same_file "partly cut, read" "$docs/NaviStor7.ovr" "$partly_db"
fi

# A route whose middle RTE sentence is lost must not load without that
# sentence's waypoints, as if whole.
current="route-missing-a-sentence"
if wanted "$current"; then
  new_home "$inputs/db-partly-cut/NaviStor7.ovr"
  route=$(manifest "m['database']['partly_cut']['route_missing_a_sentence']")
  run "db list routes (a route lost a sentence)" -- "$cli" db list routes --db "$docs"
  if grep -qP "^\Q$route\E\t" "$out"; then
    fail "route '$route' lost its middle sentence and loaded with" \
      "$(grep -P "^\Q$route\E\t" "$out" | cut -f3) of" \
      "$(manifest "m['database']['sound']['routes']['$route']") waypoints"
  fi
fi

# A NUL byte in a name must not end the name, silently.
current="nul-in-a-name"
if wanted "$current"; then
  nul_db=$inputs/db-nul/NaviStor7.ovr
  new_home "$nul_db"
  run "db list waypoints (NUL in a name)" -- "$cli" db list waypoints --db "$docs"
  expect_status "db list waypoints (NUL in a name)" 0
  list_names "$docs"
  mapfile -t sound_names < <(manifest "'\n'.join(m['database']['nul']['waypoints'])")
  expect_names "NUL in a name" "${sound_names[@]}"
  if grep -qx "Nul" "$work/names" && ! grep -q "could not be read" "$err"; then
    fail "the waypoint 'Nul<NUL>hut' loaded as 'Nul' without a word"
  fi
fi

# A doubled file must load in linear time: moving each waypoint's twin to the
# end of the list would cost the whole list each time.
current="doubled-database"
if wanted "$current"; then
  new_home "$inputs/db-doubled/NaviStor7.ovr"
  run "db list waypoints (every waypoint twice)" -- "$cli" db list waypoints --db "$docs"
  expect_status "db list waypoints (doubled)" 0
  if ((status == 0)); then
    [[ $(($(wc -l <"$out") - 1)) == "$(manifest "m['database']['doubled']['waypoints']")" ]] ||
      fail "the doubled database gave $(($(wc -l <"$out") - 1)) waypoints"
  fi
fi

# --- The window -----------------------------------------------------------------------------------
# window LABEL DATABASE [FILE]: opens FILE in the window offscreen with DATABASE
# in the documents folder, and takes the screenshot once it has loaded.
shot=$work/shot.png
window() {
  local label=$1 database=$2
  shift 2
  new_home "$database"
  rm -f "$shot"
  run "window: $label" -- "$gui" --screenshot "$shot" --size 480x272 "$@"
  expect_status "window: $label" 0
  [[ -s $shot ]] || fail "window: $label: no screenshot"
}

if [[ -n $gui ]]; then
  current="window-empty"
  window "no file" "$sound_db"
  cp "$shot" "$work/empty.png" 2>/dev/null || true
  same_file "window, no file" "$docs/NaviStor7.ovr" "$sound_db"

  current="window-nmea"
  if wanted "$current"; then
    for file in day.nmea nul-long.nmea; do
      window "$file" "$sound_db" "$inputs/$file"
      expect_no_message "window: $file" "Irreparable Error"
      ! cmp -s "$shot" "$work/empty.png" || fail "window: $file: the track does not show"
      same_file "window: $file" "$docs/NaviStor7.ovr" "$sound_db"
    done
  fi

  current="window-kmz"
  if wanted "$current"; then
    window "huts.kmz" "$sound_db" "$inputs/huts.kmz"
    list_names "$docs" description
    mapfile -t places < <(manifest "'\n'.join(m['kmz']['places'])")
    expect_names "window: huts.kmz" "${places[@]}"
    for file in huts-cut-in-deflated-data.kmz huts-cut-before-directory.kmz bomb.kmz \
      bomb-lying.kmz; do
      window "$file" "$sound_db" "$inputs/$file"
      same_file "window: $file" "$docs/NaviStor7.ovr" "$sound_db"
      [[ ! -e $docs/NaviStor7.ov~ ]] || fail "window: $file saved the database"
    done
  fi

  current="window-deep-xml"
  if wanted "$current"; then
    window "deep.kml" "$sound_db" "$inputs/deep.kml"
    list_names "$docs" description
    expect_names "window: deep.kml" "Upper hut" "Lower hut"
    window "deep.gpx" "$sound_db" "$inputs/deep.gpx"
    list_names "$docs"
    expect_names "window: deep.gpx" "Upper hut"
    window "deep-open.kml" "$sound_db" "$inputs/deep-open.kml"
    expect_message "window: deep-open.kml" "Irreparable Error: Xml parse failed or empty document"
    same_file "window: deep-open.kml" "$docs/NaviStor7.ovr" "$sound_db"
    window "deep-open.gpx" "$sound_db" "$inputs/deep-open.gpx"
    expect_message "window: deep-open.gpx" \
      "line $(manifest "m['deep']['gpx_open']['line']"): not well-formed XML"
    same_file "window: deep-open.gpx" "$docs/NaviStor7.ovr" "$sound_db"
  fi

  current="window-cut-database"
  if wanted "$current"; then
    cut_db=$inputs/db-cut/NaviStor7.ovr
    window "every database line cut" "$cut_db"
    expect_message "window: cut database" \
      "Warning: $(unread_text "$(manifest "m['database']['cut']['unread']")")"
    # Nothing changed, so nothing was saved: the file is as it was.
    same_file "window: cut database" "$docs/NaviStor7.ovr" "$cut_db"
    window "every database line cut, huts.kml" "$cut_db" "$inputs/huts.kml"
    expect_message "window: cut database, import" "$kept_text"
    same_file "window: kept aside" "$docs/NaviStor7-unread-lines.ovr" "$cut_db"
    list_names "$docs" description
    expect_names "window: cut database, import" Bridge
  fi

  # See doubled-database.
  current="window-doubled-database"
  if wanted "$current"; then
    window "every waypoint twice" "$inputs/db-doubled/NaviStor7.ovr"
  fi
fi

echo
echo "Timings (memory cap: $( ((memcap)) && echo "$((kMemoryLimitKb / 1024)) MiB" || echo none)):"
printf '  %s\n' "${timings[@]}"
if ((${#failures[@]} > 0)); then
  echo
  echo "${#failures[@]} failures:"
  printf '  %s\n' "${failures[@]}"
  exit 1
fi
echo "PASS"
