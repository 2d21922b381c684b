#!/usr/bin/env bash
# Takes the README's picture of "Проверка модема": the real window on a copy of
# the sample folder, its first modem's port (COM1, /dev/ttyS0) being Debian's
# iaxmodem, and a click on Проверить. The window runs in private mount and
# network namespaces in which iaxmodem's pseudo-terminal is bound over
# /dev/ttyS0; nothing else sees that. Needs root, Xvfb, xdotool and ImageMagick
# (scripts/install-deps.sh base wine-gui) and a built window.
# Usage: scripts/screenshot-modem-check.sh [OUT.png] [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshot-modem-check.png}")
program=$(realpath "${2:-build}/OrvekConfig")
scratch=$(mktemp -d)
modem=$(scripts/start-iaxmodem.sh "$scratch/iaxmodem")
trap 'kill "$modem"; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/server"
cp -a examples/server/. "$scratch/server/"
# shellcheck disable=SC2016  # expanded by the inner shell
unshare --mount --net sh -eu -c '
  device=$1 program=$2 out=$3
  mount --bind "$device" /dev/ttyS0
  cd "$4"
  Xvfb :71 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  display=$!
  export DISPLAY=:71 QT_QPA_PLATFORM=xcb
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  "$program" >/dev/null 2>&1 &
  window=$!
  sleep 2
  main=$(xdotool search --onlyvisible --name "Настройка Orvek Win" | head -n1)
  # Проверить: the bottom row, right of По умолчанию.
  xdotool mousemove --window "$main" 182 432 click 1
  sleep 2
  # The main window with the dialog over it (no window manager: no frames).
  eval "$(xdotool getwindowgeometry --shell "$main")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
  kill "$window" "$display"
' sh "$(readlink -f "$scratch/iaxmodem/ttyIAX")" "$program" "$out" "$scratch/server"
