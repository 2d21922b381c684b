#!/usr/bin/env bash
# Builds Qt 6 for 64-bit Windows (mingw-w64, posix threads) from Debian's own
# qt6-base source package, once per machine, into the user's cache folder, and
# prints the folder (the CMAKE_PREFIX_PATH of the Windows build) on its last line.
# Usage: scripts/build-qt-windows.sh [--print-prefix]
#   --print-prefix  only print where the Qt build is (or would be); build nothing
# Environment: QT_WINDOWS_JOBS (parallel jobs for this one build; default: all cores),
#   ORVEK_QT_CACHE (the cache folder; default ${XDG_CACHE_HOME:-~/.cache}/orvekconfig).
#
# The source comes through a private apt configuration (its own sources list, lists
# and cache under the cache folder) that adds deb-src entries for the suites this
# machine already uses; the machine's own apt configuration is left as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
TRIPLE=x86_64-w64-mingw32

# The same Qt version as the host tools (moc, rcc, uic of qt6-base-dev) that the
# cross build runs: Qt requires them to match.
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || true)
if [ -z "$qt_version" ]; then
  echo "qt6-base-dev is not installed (scripts/install-deps.sh base windows)" >&2
  exit 1
fi
# Where the host Qt's CMake packages are (Debian puts them in the multiarch folder).
host_info=$(dpkg-query -L qt6-base-dev | grep '/Qt6HostInfo/Qt6HostInfoConfig\.cmake$' | head -n1)
HOST_CMAKE_DIR=$(dirname "$(dirname "$host_info")")
cxx=$(command -v $TRIPLE-g++-posix || true)
if [ -z "$cxx" ]; then
  echo "$TRIPLE-g++-posix is missing (scripts/install-deps.sh windows)" >&2
  exit 1
fi
# GCC says only "12-posix" of itself; the package's version names the exact compiler.
cxx_package=$(dpkg-query -S "$(readlink -f "$cxx")" 2>/dev/null | head -n1 | cut -d: -f1 || true)
cxx_version=$(dpkg-query -W -f='${Version}' "$cxx_package" 2>/dev/null || "$cxx" -dumpfullversion)

CACHE=${ORVEK_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/orvekconfig}
name="qt-${qt_version}-mingw-w64-gcc-${cxx_version}"
name=${name//[^A-Za-z0-9._+-]/_}
PREFIX="$CACHE/$name"
STAMP="$PREFIX/.complete"

if [ "${1:-}" = "--print-prefix" ]; then
  echo "$PREFIX"
  exit 0
fi
if [ -f "$STAMP" ]; then
  echo "$PREFIX"
  exit 0
fi

JOBS=${QT_WINDOWS_JOBS:-$(nproc 2>/dev/null || echo 2)}
WORK="$CACHE/work-$name"
LOG="$WORK/build.log"
mkdir -p "$WORK"
echo "Building Qt $qt_version for Windows (mingw-w64 $cxx_version) with $JOBS jobs, once per machine:" >&2
echo "  the first build takes minutes (about 10 with 8 cores, 35 with 2). Log: $LOG" >&2
echo "  Qt goes to $PREFIX" >&2

# --- The source package, through a private apt configuration -------------------
APT="$WORK/apt"
mkdir -p "$APT/lists/partial" "$APT/archives/partial" "$APT/sources.list.d" "$APT/preferences.d"
: > "$APT/sources.list.d/.keep"
# The suites this machine takes its Debian packages from, as apt itself reports
# them (whatever the format of its sources files).
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' \
  | sort -u | awk '{print "deb-src " $1 " " $2 " " $3}' > "$APT/sources.list"
if [ ! -s "$APT/sources.list" ]; then
  echo "apt names no Debian suites for this machine; cannot fetch qt6-base's source" >&2
  exit 1
fi
apt_private=(-o "Dir::Etc::SourceList=$APT/sources.list"
             -o "Dir::Etc::SourceParts=$APT/sources.list.d"
             -o "Dir::State::Lists=$APT/lists"
             -o "Dir::Cache=$APT"
             -o "Dir::Cache::archives=$APT/archives"
             -o "Debug::NoLocking=1"
             -o "APT::Sandbox::User=$(id -un)")
SRC="$WORK/src"
if [ ! -f "$SRC/.fetched" ]; then
  echo "[qt] fetching the qt6-base $qt_version source package" >&2
  apt-get "${apt_private[@]}" -qq update
  rm -rf "$SRC" && mkdir -p "$SRC"
  (cd "$SRC" && apt-get "${apt_private[@]}" -qq source "qt6-base=$qt_version" >/dev/null)
  touch "$SRC/.fetched"
fi
QTSRC=$(find "$SRC" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
[ -n "$QTSRC" ] || { echo "no unpacked qt6-base source in $SRC" >&2; exit 1; }

# --- Configure: only what the program and its tests use ------------------------
BUILD="$WORK/build"
common_features=(
  # The DFSG source lacks src/3rdparty/wintab, which tablet events need.
  -DFEATURE_tabletevent=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  # Plugins the program does not load: Direct2D (a second copy of the Windows
  # platform plugin) and the image formats beyond the built-in PNG.
  -DFEATURE_direct2d=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF -DFEATURE_jpeg=OFF
  # Without Direct2D, the DirectWrite 3 font database is not built into Qt Gui while
  # the Windows plugin still refers to it (6.4); the default GDI one is what runs.
  -DFEATURE_directwrite3=OFF
)
if [ ! -f "$BUILD/build.ninja" ]; then
  echo "[qt] configuring" >&2
  rm -rf "$BUILD"
  cmake -S "$QTSRC" -B "$BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
    -DORVEK_MINGW_STATIC_RUNTIME=OFF \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$HOST_CMAKE_DIR" \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DBUILD_SHARED_LIBS=ON \
    "${common_features[@]}" >>"$LOG" 2>&1 || { tail -n 40 "$LOG" >&2; exit 1; }
fi

# --- Build and install: ninja's own [done/total] count is the progress shown ---
qt_ninja() {
  local what=$1; shift
  set +o pipefail
  NINJA_STATUS='[qt %f/%t] ' ninja -C "$BUILD" -j "$JOBS" "$@" 2>&1 | tee -a "$LOG" \
    | awk -v what="$what" '/^\[qt [0-9]+\/[0-9]+\]/ {
        split($2, a, "/"); n = a[1] + 0; t = a[2] + 0; p = int(100 * n / t);
        if (p >= last + 5 || n == t) { printf "[qt] %s %3d%% (%d of %d steps)\n", what, p, n, t; fflush(); last = p } }' >&2
  local status=${PIPESTATUS[0]}
  set -o pipefail
  if [ "$status" -ne 0 ]; then
    echo "[qt] $what failed; the end of $LOG:" >&2
    tail -n 40 "$LOG" >&2
    exit 1
  fi
}
start=$(date +%s)
qt_ninja building
rm -rf "$PREFIX"
qt_ninja installing install
# Qt is LGPL: its licence texts, Debian's record of which file is under which, and
# where the exact source comes from, ship with every program built against it.
licences="$PREFIX/share/licenses/qtbase"
mkdir -p "$licences"
cp "$QTSRC"/LICENSES/*.txt "$licences/"
cp "$QTSRC/debian/copyright" "$licences/copyright"
cat > "$licences/SOURCE.txt" <<EOF
Qt $qt_version, built unchanged from Debian's qt6-base source package:
  apt-get source qt6-base=$qt_version
(or https://snapshot.debian.org/package/qt6-base/$qt_version/), configured by
scripts/build-qt-windows.sh of OrvekConfig for x86_64-w64-mingw32 (GCC $cxx_version,
posix threads) as shared DLLs.
EOF
echo "[qt] built and installed in $(( $(date +%s) - start )) s with $JOBS jobs" >&2
touch "$STAMP"
echo "$PREFIX"
