#!/usr/bin/env bash
# The .deb as a user gets it: installed with `apt install ./…deb` (which pulls in
# what dpkg-shlibdeps named), its menu entry's command started on a virtual display
# inside a copy of the sample folder, the window seen, Ctrl+X ends it and takes the
# folder's lock file with it; the command line on PATH lists the sample; and the
# package removed again if it was not installed before.
# Usage: scripts/test-package.sh [package-build-dir]   (default build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-package}
case "$BUILD" in /*) ;; *) BUILD="$PWD/$BUILD" ;; esac

if [ -z "${ORVEK_ON_XVFB:-}" ]; then
  scripts/install-deps.sh wine-gui
  exec env ORVEK_ON_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi

deb=$(ls -t "$BUILD"/orvekconfig_*.deb | head -n1)
echo "Package: $deb ($(stat -c %s "$deb") bytes)"
dpkg-deb -f "$deb" Package Version Depends | sed 's/^/  /'

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "installing the package needs root or sudo" >&2; exit 1; }
  SUDO=sudo
fi
was_installed=no
dpkg-query -W -f='${Status}' orvekconfig 2>/dev/null | grep -q 'ok installed' && was_installed=yes
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
cleanup() {
  [ "$was_installed" = yes ] || $SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq orvekconfig >/dev/null
}
trap cleanup EXIT

status=0
check() { if "$@" >/dev/null; then echo "ok: ${*: -1}"; else echo "FAIL: $*" >&2; status=1; fi; }
desktop=/usr/share/applications/orvekconfig.desktop
check test -f "$desktop"
check test -f /usr/share/icons/hicolor/256x256/apps/orvekconfig.png
# The command the desktop menu runs, as the menu runs it: found on PATH.
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | head -n1)
check which "${exec_line%% *}"

folder=$(mktemp -d)
cp -a examples/server/. "$folder/"
# The folder it remembers goes into the scratch folder, not the user's settings.
(cd "$folder" && QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$folder/config" exec $exec_line >"$folder/log" 2>&1) &
pid=$!
if id=$(timeout 60 xdotool search --sync --onlyvisible --name '^Настройка Orvek Win$' | head -n1) && [ -n "$id" ]; then
  echo "ok: the installed program shows its window"
  xdotool windowfocus "$id" || true
  sleep 1
  check test -f "$folder/OrvekConfig.lock"
  xdotool key ctrl+x
  if timeout 30 tail --pid="$pid" -f /dev/null; then echo "ok: Ctrl+X ends it"; else echo "FAIL: still running" >&2; kill "$pid"; status=1; fi
  check test ! -e "$folder/OrvekConfig.lock"
else
  echo "FAIL: no window from $exec_line" >&2; cat "$folder/log" >&2; kill "$pid" 2>/dev/null; status=1
fi
# The command line, found on PATH, on the sample folder.
if orvekconfig-cli list --folder "$folder" | grep -q '^Модем кассы  '; then
  echo "ok: orvekconfig-cli lists the sample folder"
else
  echo "FAIL: orvekconfig-cli list --folder $folder" >&2; status=1
fi
rm -rf "$folder"
exit $status
