#!/usr/bin/env bash
# Installs what building and testing need, and only what is missing.
# Usage: scripts/install-deps.sh [base|gui|windows]...
#   base    compilers, CMake, GoogleTest, Qt 6 Widgets, its test module and its translations, fonts
#   gui     a virtual X display and screenshot tools (for looking at the windows)
#   windows mingw-w64, Wine and the ru_RU locale data (Windows build of the core, run under Wine)
#   fuzz    clang with its libFuzzer and sanitizer runtimes (make fuzz)
set -euo pipefail

packages_for() {
  case "$1" in
    base)    echo "cmake make g++ libgtest-dev googletest qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev fonts-dejavu-core" ;;
    gui)     echo "xvfb xauth imagemagick x11-utils" ;;
    windows) echo "cmake make googletest mingw-w64 wine wine64 locales" ;;
    fuzz)    echo "cmake make clang libclang-rt-14-dev" ;;
    *) echo "unknown package group: $1" >&2; exit 2 ;;
  esac
}

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(base)
wanted=()
for g in "${groups[@]}"; do
  for p in $(packages_for "$g"); do wanted+=("$p"); done
done

missing=()
if command -v dpkg-query >/dev/null 2>&1; then
  for p in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
  done
else
  echo "No dpkg here: make sure these (or your system's equivalents) are installed:" >&2
  echo "  ${wanted[*]}" >&2
  exit 0
fi

[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "Missing packages (install them with your package manager): ${missing[*]}" >&2
  exit 1
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
    echo "Missing packages, and not root: apt-get install ${missing[*]}" >&2; exit 1; fi
fi
echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
