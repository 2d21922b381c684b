#!/usr/bin/env bash
# Builds the core and its tests for Windows with mingw-w64 and runs them under Wine:
# headless, in a Wine prefix of their own inside the build tree, with the Cyrillic
# ANSI code page (1251) that the server's machines use.
# Usage: scripts/test-windows.sh [build-dir]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-windows}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

scripts/install-deps.sh windows

# Wine takes its ANSI code page from the Unix locale; ru_RU gives 1251. The
# registry's code-page values are not read back by Wine 8.
RU_LOCALE=ru_RU.UTF-8
has_ru_locale() { locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; }
if ! has_ru_locale && [ "$(id -u)" -eq 0 ]; then
  echo "Generating the $RU_LOCALE locale"
  localedef -i ru_RU -f UTF-8 "$RU_LOCALE"
fi
ctest_args=()
if has_ru_locale; then
  export LC_ALL=$RU_LOCALE
else
  echo "SKIPPING wine_tests: the $RU_LOCALE locale is missing and only root may generate it" >&2
  echo "  (as root: localedef -i ru_RU -f UTF-8 $RU_LOCALE); the other suites still run." >&2
  ctest_args+=(-E '^wine_tests')
fi

cmake -S . -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEK_BUILD_UI=OFF -DORVEK_BUILD_BENCH=OFF
cmake --build "$BUILD" -j "$JOBS"

# A fresh 64-bit prefix for every run, so nothing from an earlier run or from the
# user's own ~/.wine takes part. No display: nothing here opens a window, and Mono
# and Gecko (which would ask to be installed) are switched off.
export WINEPREFIX="$PWD/$BUILD/wineprefix"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
rm -rf "$WINEPREFIX"
wineboot --init
wineserver -w
# \\localhost\orvek-test, a network share for the tests of UNC folder texts.
share="$PWD/$BUILD/unc-share"
mkdir -p "$share" "$WINEPREFIX/dosdevices/unc/localhost"
ln -sfn "$share" "$WINEPREFIX/dosdevices/unc/localhost/orvek-test"

status=0
(cd "$BUILD" && ctest --output-on-failure --timeout 600 -j "$JOBS" "${ctest_args[@]}") || status=$?
wineserver -w
exit $status
