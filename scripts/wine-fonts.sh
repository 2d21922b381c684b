#!/usr/bin/env bash
# Gives a Wine prefix the faces a Russian Windows draws this program with, from
# Debian's fonts-wine: "MS Sans Serif" as the Cyrillic bitmap face (sserifer.fon,
# 8 pt in a 13-pixel cell at 96 DPI, as on Windows) and Tahoma. Wine itself draws
# with them from its own folder, but Qt's FreeType engine takes a face only when
# the registry's Fonts key names a file of it in the Fonts folder, as on Windows.
# The window tests and the screenshots then measure the fonts the program was
# designed for, whatever other fonts the host has (fonts-urw-base35 or not).
# Usage: scripts/wine-fonts.sh   (with WINEPREFIX set; after wineboot)
set -euo pipefail
source_dir=/usr/share/wine/fonts
fonts="$WINEPREFIX/drive_c/windows/Fonts"
key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
mkdir -p "$fonts"
for file in sserifer.fon tahoma.ttf tahomabd.ttf; do
  [ -f "$source_dir/$file" ] || { echo "no $source_dir/$file (Debian: fonts-wine)" >&2; exit 1; }
  cp "$source_dir/$file" "$fonts/"
done
wine reg add "$key" /v "MS Sans Serif" /d sserifer.fon /f >/dev/null 2>&1
wine reg add "$key" /v "Tahoma (TrueType)" /d tahoma.ttf /f >/dev/null 2>&1
wine reg add "$key" /v "Tahoma Bold (TrueType)" /d tahomabd.ttf /f >/dev/null 2>&1
wineserver -w
