#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12 (idempotent).
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  qt6-base-dev qt6-base-dev-tools libminizip-dev zlib1g-dev libsqlite3-dev libbluetooth-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang clang-format libclang-rt-14-dev
  python3
  # peers the tests and benchmarks run against; not linked into the program
  gpsd gpsd-clients gpsd-tools gpsbabel unzip libxml2-utils locales xvfb xauth fonts-dejavu-core
  dbus-daemon python3-dbusmock
  # the package: cpack finds the shared-library dependencies with these
  dpkg-dev file lintian
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi
# The test suite also runs under a decimal-comma locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $sudo sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
# The published GPX 1.1 and KML 2.2 schemas the export tests validate against. Debian
# packages them with pytrainer; only the schema files are taken from its archive, which is
# not installed.
schemas="$(cd "$(dirname "$0")/.." && pwd)/.xml-schemas"
schema_files=(Topografix_gpx11.xsd ogckml22.xsd atom-author-link.xsd xAL.xsd)
if ! (cd "$schemas" 2>/dev/null && ls "${schema_files[@]}" >/dev/null 2>&1); then
  scratch="$(mktemp -d)"
  chmod 755 "$scratch"  # apt fetches as its own user
  # The package lists may be empty where nothing had to be installed.
  (cd "$scratch" && apt-get download -qq pytrainer >/dev/null) ||
    { $sudo apt-get update -qq && (cd "$scratch" && apt-get download -qq pytrainer >/dev/null); }
  mkdir -p "$scratch/x" "$schemas"
  dpkg-deb -x "$scratch"/pytrainer_*.deb "$scratch/x"
  for f in "${schema_files[@]}"; do
    cp "$scratch/x/usr/share/pytrainer/schemas/$f" "$schemas/"
  done
  rm -rf "$scratch"
fi
