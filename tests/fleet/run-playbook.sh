#!/usr/bin/env bash
# The fleet example run as an administrator would run it, against local server
# folders: three copies of the sample folder (one already with the init string it
# sets) and one whose save the program refuses (two modems whose names differ only
# in letter case). Run twice: the first changes two hosts, the second none; the
# refused host fails both times and its files stay as they were.
# Usage: tests/fleet/run-playbook.sh CLI SOURCE-DIR SCRATCH-DIR
set -euo pipefail
CLI=$1 SOURCE=$2 SCRATCH=$3
command -v ansible-playbook >/dev/null || { echo "ansible-playbook missing: scripts/install-deps.sh fleet" >&2; exit 1; }
rm -rf "$SCRATCH" && mkdir -p "$SCRATCH/tmp"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

INIT='ATZ^M'
for host in kassa-1 kassa-2 sklad refused; do
  mkdir -p "$SCRATCH/$host" && cp "$SOURCE/examples/server/"*.ini "$SCRATCH/$host/"
done
"$CLI" set "Модем кассы" "CmdInit=$INIT" --folder "$SCRATCH/kassa-2" >/dev/null
# A second section for the same modem in other letter case, bound to another port.
printf '[МОДЕМ КАССЫ]\r\nPort=5\r\n' | iconv -f UTF-8 -t CP1251 >>"$SCRATCH/refused/Modems.ini"
printf '[Channels\\Com5]\r\nModem=МОДЕМ КАССЫ\r\n' | iconv -f UTF-8 -t CP1251 >>"$SCRATCH/refused/OrvekS.ini"
refused_before=$(cat "$SCRATCH/refused/"*.ini | md5sum)

{
  echo "[orvek_servers]"
  for host in kassa-1 kassa-2 sklad refused; do echo "$host orvek_folder=$SCRATCH/$host"; done
  echo "[orvek_servers:vars]"
  echo "ansible_connection=local"
  echo "ansible_python_interpreter=$(command -v python3)"
} >"$SCRATCH/inventory.ini"

export ANSIBLE_LOCAL_TEMP="$SCRATCH/tmp" ANSIBLE_REMOTE_TMP="$SCRATCH/tmp" ANSIBLE_HOME="$SCRATCH/ansible"
export ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_FORCE_COLOR=0 ANSIBLE_DEPRECATION_WARNINGS=0
run() {
  ansible-playbook -i "$SCRATCH/inventory.ini" "$SOURCE/examples/fleet/set-init-string.yml" \
    -e "orvek_cli=$CLI" -e "orvek_init=$INIT" >"$SCRATCH/run$1.log" 2>&1 || true
  cat "$SCRATCH/run$1.log"
}
# "host : ok=1 changed=1 unreachable=0 failed=0 ..." -> "changed=1 failed=0"
recap() { sed -n "s/^$2 *: .*\(changed=[0-9]*\).*\(failed=[0-9]*\).*/\1 \2/p" "$SCRATCH/run$1.log"; }
expect() {
  local got; got=$(recap "$1" "$2")
  [ "$got" = "$3" ] && echo "ok: run $1, $2: $3" || fail "run $1, $2: '$got', not '$3'"
}

run 1
expect 1 kassa-1 "changed=1 failed=0"
expect 1 kassa-2 "changed=0 failed=0"
expect 1 sklad "changed=1 failed=0"
expect 1 refused "changed=0 failed=1"
grep -q 'нельзя сохранить' "$SCRATCH/run1.log" || fail "the refused host's reason is not in the output"
run 2
for host in kassa-1 kassa-2 sklad; do expect 2 "$host" "changed=0 failed=0"; done
expect 2 refused "changed=0 failed=1"

for host in kassa-1 sklad; do
  cmp -s "$SCRATCH/$host/Modems.ini" "$SCRATCH/kassa-2/Modems.ini" || fail "$host's Modems.ini is not kassa-2's"
  cmp -s "$SCRATCH/$host/OrvekS.ini" "$SOURCE/examples/server/OrvekS.ini" || fail "$host's OrvekS.ini changed"
done
[ "$(cat "$SCRATCH/refused/"*.ini | md5sum)" = "$refused_before" ] || fail "the refused host's files changed"
[ "$failures" -eq 0 ] && echo "fleet example: all as expected" || exit 1
