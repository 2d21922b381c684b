#!/usr/bin/env bash
# Starts Debian's iaxmodem (a software modem behind a pseudo-terminal) for the
# modem check's Windows tests and its picture, and prints its PID. It reads its configuration only
# from /etc/iaxmodem/<name> and logs under /var/log/iaxmodem, so it runs in
# private mount and network namespaces with scratch folders bound over both: the
# machine's own folders stay untouched and it sees only its own loopback. Its
# device is the link DIR/ttyIAX (which Wine's Ports key can map a COM port to).
# Usage: scripts/start-iaxmodem.sh DIR   (root, or a system that lets users make user namespaces)
set -euo pipefail
dir=$1
rm -rf "$dir"
mkdir -p "$dir/etc" "$dir/log"
cat >"$dir/etc/orvek" <<CONF
device $dir/ttyIAX
owner root:root
mode 660
port 4570
refresh 0
server 127.0.0.1
peername orvek
secret orvek
codec slinear
CONF
# Without root, a user namespace of its own gives the right to make the other two.
userns=()
[ "$(id -u)" -eq 0 ] || userns=(--user --map-root-user)
# shellcheck disable=SC2016  # $1 and $2 are the inner shell's
unshare "${userns[@]}" --mount --net sh -c \
  'mount --bind "$1" /etc/iaxmodem && mount --bind "$2" /var/log/iaxmodem && exec /usr/bin/iaxmodem orvek' \
  sh "$dir/etc" "$dir/log" >"$dir/output" 2>&1 </dev/null &
pid=$!
for _ in $(seq 100); do
  if [ -e "$dir/ttyIAX" ]; then echo "$pid"; exit 0; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill "$pid" 2>/dev/null || true
echo "iaxmodem did not start:" >&2
cat "$dir/output" >&2
exit 1
