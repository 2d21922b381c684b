#!/usr/bin/env bash
# The Windows builds, tested under Wine: headless, in Wine prefixes of their own
# inside the build trees, with the Cyrillic ANSI code page (1251) that the server's
# machines use.
#   1. the core and its GoogleTest suites, linked statically (core build dir);
#   2. the window's Qt Test suites against the Qt built for Windows, offscreen
#      (window build dir, the one `make windows` fills);
#      Both run with Debian's iaxmodem mapped to COM5 (scripts/start-iaxmodem.sh).
#   3. the program as shipped: the installer run silently, the installed program
#      started, the uninstaller run, and the program folder copied alone, started in
#      a copy of the sample folder on a virtual display, saved with Enter and ended
#      with Ctrl+X (scripts/test-windows-program.sh).
# Usage: scripts/test-windows.sh [core-build-dir [window-build-dir]]
#        (default build-windows build-windows-gui; relative to the checkout or absolute)
set -euo pipefail
cd "$(dirname "$0")/.."
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
BUILD=$(absolute "${1:-build-windows}")
GUI_BUILD=$(absolute "${2:-build-windows-gui}")
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
TRIPLE=x86_64-w64-mingw32

scripts/install-deps.sh windows wine-gui

# Wine takes its ANSI code page from the Unix locale; ru_RU gives 1251 (the
# registry's code-page values are not read back by Wine 8). When the machine has
# no ru_RU locale it is made here, into the user's cache folder, and used from
# there (LOCPATH): the machine's own locales stay as they are.
RU_LOCALE=ru_RU.UTF-8
has_ru_locale() { locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; }
if ! has_ru_locale; then
  LOCALES="${XDG_CACHE_HOME:-$HOME/.cache}/orvekconfig/locale"
  if [ ! -d "$LOCALES/$RU_LOCALE" ]; then
    echo "The $RU_LOCALE locale is missing: generating it into $LOCALES (for these runs only)"
    mkdir -p "$LOCALES"
    localedef -i ru_RU -f UTF-8 "$LOCALES/$RU_LOCALE" \
      || { echo "localedef failed (the locales package has the ru_RU source)" >&2; exit 1; }
  else
    echo "Using the $RU_LOCALE locale from $LOCALES"
  fi
  export LOCPATH="$LOCALES"
fi
export LC_ALL=$RU_LOCALE

# shellcheck disable=SC2086  # CMAKEFLAGS is a list of options
cmake -S . -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEK_BUILD_UI=OFF -DORVEK_BUILD_BENCH=OFF ${CMAKEFLAGS:-} >/dev/null
cmake --build "$BUILD" -j "$JOBS"

# The window build: the program folder, zip and installer first, then the window's
# test executables (the core's suites already ran above in the static build).
scripts/build-windows.sh "$GUI_BUILD"
cmake --build "$GUI_BUILD" -j "$JOBS" --target orvek_window_tests
QT=$(scripts/build-qt-windows.sh --print-prefix)

# A fresh 64-bit prefix for every run, so nothing from an earlier run or from the
# user's own ~/.wine takes part. No display: nothing here opens a window (the window
# tests use Qt's offscreen platform), and Mono and Gecko (which would ask to be
# installed) are switched off.
export WINEPREFIX="$BUILD/wineprefix"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
rm -rf "$WINEPREFIX"
wineboot --init
wineserver -w
scripts/wine-fonts.sh
# \\localhost\orvek-test, a network share for the tests of UNC folder texts.
share="$BUILD/unc-share"
mkdir -p "$share" "$WINEPREFIX/dosdevices/unc/localhost"
ln -sfn "$share" "$WINEPREFIX/dosdevices/unc/localhost/orvek-test"

# Debian's iaxmodem on COM5 for the modem check's tests (ORVEK_IAXMODEM_COM names
# the port to them): Wine maps a COM port to any device through its Ports key,
# which it reads when its services start below.
IAX_COM=5
iax_pid=""
if iax_pid=$(scripts/start-iaxmodem.sh "$BUILD/iaxmodem"); then
  trap 'kill "$iax_pid" 2>/dev/null || true' EXIT
  wine reg add 'HKLM\Software\Wine\Ports' /v "COM$IAX_COM" /t REG_SZ /d "$BUILD/iaxmodem/ttyIAX" /f >/dev/null
  wineserver -w
  export ORVEK_IAXMODEM_COM=$IAX_COM
else
  echo "SKIP the modem check against iaxmodem: it did not start (see above)" >&2
fi

# One wineserver for all the runs, with Wine's own services started by wineboot
# here, apart from CTest: a service that a test started would hold the test's
# output open, and CTest would wait for it until the time-out.
wineserver -p >/dev/null 2>&1 </dev/null
wineboot >/dev/null 2>&1 </dev/null
status=0
(cd "$BUILD" && ctest --output-on-failure --timeout 600 -j "$JOBS") || status=$?

# The window tests find Qt's DLLs and the GCC runtime where they were built (Qt
# finds its plugins beside its DLLs; Wine hands no QT_* variable to Windows
# programs, tests/ui/run-under-wine.sh passes the platform as an argument).
windows_path() { echo "Z:${1//\//\\}"; }
runtime_dir=$(dirname "$($TRIPLE-g++-posix -print-file-name=libstdc++-6.dll)")
pthread_dir=$(dirname "$($TRIPLE-g++-posix -print-file-name=libwinpthread-1.dll)")
WINEPATH="$(windows_path "$QT/bin");$(windows_path "$(realpath "$runtime_dir")");$(windows_path "$(realpath "$pthread_dir")")"
export WINEPATH
# The window suites share one virtual display, on which Wine's desktop starts
# afresh (a desktop started without a display creates no real windows: the
# shell's folder browser would not open). Those that show windows there run
# alone (RUN_SERIAL), so no other suite's window takes their focus.
wineserver -k || true
wineserver -w
# CTest's JUnit report keeps every test's whole output, the passed ones' too.
report="$GUI_BUILD/window-tests.xml"
# (A script, not a function: xvfb-run's shell drops exported functions.)
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
  wineserver -p >/dev/null 2>&1 </dev/null
  wineboot >/dev/null 2>&1 </dev/null
  cd "$1" && ctest --output-on-failure --timeout 600 -j "$2" -R "^tst_" \
    --output-junit "$3" --test-output-size-passed 10000000' window-suites "$GUI_BUILD" "$JOBS" "$report" \
  || status=$?
# What could not run here says why: Qt Test's SKIP lines, as the tests wrote them.
sed -n '/^SKIP /{s/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&apos;/'"'"'/g; s/&amp;/\&/g; s/^/  /; p}' "$report" || true
wineserver -k || true
wineserver -w
unset WINEPATH

CORE_BUILD="$BUILD" scripts/test-windows-program.sh "$GUI_BUILD" || status=$?
exit $status
