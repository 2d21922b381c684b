#!/usr/bin/env bash
# Builds the whole program for 64-bit Windows with mingw-w64 against Qt 6 built from
# Debian's source (scripts/build-qt-windows.sh, once per machine), and lays out:
#   <build>/OrvekConfig/                          the program folder, runs by itself (the
#                                                 window and orvekconfig-cli.exe beside it)
#   <build>/OrvekConfig-<version>-win64.zip       that folder, zipped
#   <build>/OrvekConfig-<version>-win64-setup.exe the installer (NSIS)
# Usage: scripts/build-windows.sh [build-dir]   (default build-windows-gui)
# Environment: JOBS, CMAKEFLAGS (added to the configure line).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-windows-gui}
case "$BUILD" in /*) ;; *) BUILD="$PWD/$BUILD" ;; esac
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
TRIPLE=x86_64-w64-mingw32

scripts/install-deps.sh base windows package-windows

QT=$(scripts/build-qt-windows.sh | tail -n1)
host_info=$(dpkg-query -L qt6-base-dev | grep '/Qt6HostInfo/Qt6HostInfoConfig\.cmake$' | head -n1)
HOST_CMAKE_DIR=$(dirname "$(dirname "$host_info")")

# shellcheck disable=SC2086  # CMAKEFLAGS is a list of options
cmake -S . -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DORVEK_BUILD_BENCH=OFF \
      -DORVEK_MINGW_STATIC_RUNTIME=OFF -DORVEK_QT_PREFIX="$QT" -DCMAKE_PREFIX_PATH="$QT" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$HOST_CMAKE_DIR" \
      -DORVEK_QT_TRANSLATIONS=/usr/share/qt6/translations ${CMAKEFLAGS:-} >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target OrvekConfig orvekconfig-cli

FOLDER="$BUILD/OrvekConfig"
rm -rf "$FOLDER"
cmake --install "$BUILD" --prefix "$FOLDER" >/dev/null
# Qt's and the runtime's DLLs come with their symbols; the program needs none.
find "$FOLDER" \( -name '*.dll' -o -name '*.exe' \) -exec $TRIPLE-strip --strip-unneeded {} +

# Every DLL a file of the folder imports is either in the folder or one Windows
# itself has: one that only this machine's Qt or mingw has would be missing there.
own_dlls=$(cd "$QT/bin" && ls ./*.dll; cd "$QT/plugins" && find . -name '*.dll'
           for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll zlib1.dll libssp-0.dll; do
             echo "$dll"; done)
missing=0
while IFS= read -r -d '' binary; do
  while read -r dll; do
    if grep -qixF -e "./$dll" -e "$dll" <<<"$own_dlls" && [ ! -e "$FOLDER/$dll" ]; then
      echo "missing from the folder: $dll (imported by ${binary#"$FOLDER"/})" >&2
      missing=1
    fi
  done < <($TRIPLE-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$FOLDER" \( -name '*.exe' -o -name '*.dll' \) -print0)
[ "$missing" -eq 0 ] || exit 1

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
base="OrvekConfig-$version-win64"
(cd "$BUILD" && rm -f "$base.zip" && zip -qr -X "$base.zip" OrvekConfig)

# The installer: the version, the maker's name and notice come from the build, the uninstall list
# from the folder itself (files first, then the folders, deepest first).
nsis="$BUILD/nsis"
rm -rf "$nsis" && mkdir -p "$nsis"
cache() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt"; }
nsis_text() { printf '%s' "$1" | sed 's/\$/$$/g; s/"/$\\"/g'; }
size_kb=$(du -sk "$FOLDER" | cut -f1)
{
  echo "!define VERSION \"$version\""
  echo "!define MAKER \"$(nsis_text "$(cache ORVEK_MAKER_NAME)")\""
  echo "!define COPYRIGHT \"$(nsis_text "$(cache ORVEK_MAKER_NOTICE)")\""
  echo "!define URL \"https://$(nsis_text "$(cache ORVEK_MAKER_URL)")\""
  echo "!define FOLDER \"$FOLDER\""
  echo "!define ICON \"$PWD/ui/images/app.ico\""
  echo "!define OUTFILE \"$BUILD/$base-setup.exe\""
  echo "!define SIZE_KB $size_kb"
} > "$nsis/defines.nsh"
{
  (cd "$FOLDER" && find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|')
  (cd "$FOLDER" && find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|')
} > "$nsis/files.nsh"
cp packaging/windows/installer.nsi "$nsis/"
makensis -V2 -INPUTCHARSET UTF8 "$nsis/installer.nsi" >/dev/null

echo "Windows program: $FOLDER"
ls -l "$BUILD/$base.zip" "$BUILD/$base-setup.exe" | awk '{print "  " $NF " (" $5 " bytes)"}'
