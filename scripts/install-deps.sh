#!/usr/bin/env bash
# Installs what building and testing need, and only what is missing.
# Usage: scripts/install-deps.sh [group]...   (default: base)
#   base            compilers, CMake, GoogleTest, Qt 6 Widgets, its test module and its translations, fonts,
#                   iaxmodem (a software modem the modem check is tested against), nlohmann-json (the
#                   command line's JSON; header-only, so the Windows build uses it too)
#   fleet           Ansible, for the fleet example's playbook and its test
#   gui             a virtual X display and screenshot tools (for looking at the windows)
#   windows         mingw-w64, Wine, Wine's fonts, the ru_RU locale data (Windows build, run under Wine) and iaxmodem
#   windows-qt      what building Qt for Windows from Debian's source needs (scripts/build-qt-windows.sh)
#   package-windows NSIS and zip, for the Windows zip and installer
#   wine-gui        a virtual display driven by keys, for running the Windows window under Wine
#   package         what CPack's DEB generator needs (dpkg-shlibdeps)
#   fuzz            clang with its libFuzzer and sanitizer runtimes (make fuzz)
# When nothing is missing it only asks dpkg: no network, no sudo.
set -euo pipefail

# libFuzzer and the sanitizer runtimes come in a package named after clang's major
# version (libclang-rt-14-dev on Debian 12): take the version of the clang that is
# installed, or else of the one apt would install.
clang_runtime() {
  local major=""
  if command -v clang >/dev/null 2>&1; then
    major=$(clang -dumpversion | cut -d. -f1)
  elif command -v apt-cache >/dev/null 2>&1; then
    major=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n1)
  fi
  [ -n "$major" ] && echo "libclang-rt-$major-dev"
}

packages_for() {
  case "$1" in
    base)    echo "cmake make g++ libgtest-dev googletest qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev fonts-dejavu-core iaxmodem nlohmann-json3-dev" ;;
    fleet)   echo "ansible" ;;
    gui)     echo "xvfb xauth imagemagick x11-utils" ;;
    windows) echo "cmake make googletest mingw-w64 wine wine64 locales fonts-wine iaxmodem nlohmann-json3-dev" ;;
    windows-qt) echo "ninja-build dpkg-dev xz-utils qt6-base-dev qt6-base-dev-tools qt6-translations-l10n" ;;
    package-windows) echo "nsis zip" ;;
    wine-gui) echo "xvfb xauth xdotool imagemagick x11-utils" ;;
    package) echo "dpkg-dev file" ;;
    fuzz)    echo "cmake make clang $(clang_runtime)" ;;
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
  # One dpkg-query for all of them; a package dpkg has never heard of is missing too.
  installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null \
              | awk '$NF == "installed" && $(NF-1) == "ok" {print $1}' | sed 's/:.*//' || true)
  for p in "${wanted[@]}"; do
    grep -qxF "$p" <<<"$installed" || missing+=("$p")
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
