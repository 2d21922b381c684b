#!/usr/bin/env bash
# Takes the README's picture of "Проверка модема": the real window on a copy of
# the sample folder, its first modem's port (COM1, /dev/ttyS0) being Debian's
# iaxmodem, and a click on Проверить. Everything runs in private mount and
# network namespaces: iaxmodem's /etc/iaxmodem and the bind of its
# pseudo-terminal over /dev/ttyS0 are seen by nothing else. Needs root, the
# gui tools (scripts/install-deps.sh base wine-gui) and a built window.
# Usage: scripts/screenshot-modem-check.sh [OUT.png] [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshot-modem-check.png}")
program=$(realpath "${2:-build}/OrvekConfig")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/etc" "$scratch/log" "$scratch/server"
cp -a examples/server/. "$scratch/server/"
cat >"$scratch/etc/orvek" <<CONF
device $scratch/ttyIAX
owner root:root
mode 660
port 4570
refresh 0
server 127.0.0.1
peername orvek
secret orvek
codec slinear
CONF
# shellcheck disable=SC2016  # expanded by the inner shell
unshare --mount --net sh -eu -c '
  scratch=$1 program=$2 out=$3
  mount --bind "$scratch/etc" /etc/iaxmodem
  mount --bind "$scratch/log" /var/log/iaxmodem
  /usr/bin/iaxmodem orvek >"$scratch/iaxmodem.log" 2>&1 &
  modem=$!
  for _ in $(seq 100); do [ -e "$scratch/ttyIAX" ] && break; sleep 0.1; done
  mount --bind "$(readlink -f "$scratch/ttyIAX")" /dev/ttyS0
  cd "$scratch/server"
  Xvfb :71 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  display=$!
  export DISPLAY=:71 QT_QPA_PLATFORM=xcb
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  "$program" >"$scratch/program.log" 2>&1 &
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
  kill "$modem"
' sh "$scratch" "$program" "$out"
