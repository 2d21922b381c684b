#!/usr/bin/env bash
# The Windows program as an administrator gets it, tried under Wine on a virtual
# display and driven by keys:
#   - the installer, run silently (/S): the program in Program Files, the Start-menu
#     shortcut, the Add/Remove Programs entry with the version; the installed program
#     starts and ends; the uninstaller (/S) leaves nothing of it behind;
#   - the program folder copied alone to a scratch place, started inside a copy of
#     examples/server/: the main window shows the sample, Enter saves, and both files
#     are then byte for byte what the Linux build's save writes from the same start;
#     Ctrl+X ends it, and the folder's lock file goes with it. A picture of that window goes to
#     <build>/screenshot-windows.png;
#   - the command line beside it, orvekconfig-cli.exe, installed and in the folder:
#     its list and set print and write what the Linux build's print and write; and
#     the command line's console case (tests/cli, from the core build), which needs
#     the display this prefix started with.
#   - started where no server is, the folder dialog's Обзор opens the shell's folder
#     browser (<build>/screenshot-windows-browser.png), and nothing is left under
#     HKCU\Software\QtProject.
# Usage: scripts/test-windows-program.sh [window-build-dir]   (default build-windows-gui)
# Environment: LINUX_BUILD (the Linux build whose save is the reference; default build),
#              CORE_BUILD (the core build with the command line's tests; default build-windows).
set -euo pipefail
cd "$(dirname "$0")/.."
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
GUI_BUILD=$(absolute "${1:-build-windows-gui}")
LINUX_BUILD=$(absolute "${LINUX_BUILD:-build}")
CORE_BUILD=$(absolute "${CORE_BUILD:-build-windows}")

# On a virtual display of its own (the script starts itself again inside xvfb-run).
if [ -z "${ORVEK_ON_XVFB:-}" ]; then
  exec env ORVEK_ON_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi

TITLE="Настройка Orvek Win"
EDIT="7"
INIT_FIELD="300 97"  # a point inside «Строка иницилизации», in window coordinates
WAIT_S=90  # for a window to come up or a process to end; Wine's first start is slow
SCRATCH="$GUI_BUILD/program-test"
rm -rf "$SCRATCH" && mkdir -p "$SCRATCH"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Waits for the visible main window of the process and prints its X window id.
wait_window() {
  local pid=$1 deadline=$((SECONDS + WAIT_S)) id
  while [ $SECONDS -lt $deadline ]; do
    id=$(xdotool search --onlyvisible --name "^$TITLE\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}
# Waits for the process to end by itself; a hung one is killed and counts as a failure.
wait_end() {
  local pid=$1 deadline=$((SECONDS + WAIT_S))
  while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; return 1; }
    sleep 0.2
  done
  wait "$pid" 2>/dev/null || true
}
# Starts a program inside a copy of the sample folder, saves with Enter, takes a
# picture, ends it with Ctrl+X. $1 folder, $2 picture ("" for none), then the command.
save_and_exit() {
  local folder=$1 picture=$2; shift 2
  rm -rf "$folder" && mkdir -p "$folder" && cp -a examples/server/. "$folder/"
  (cd "$folder" && exec "$@" >"$folder.log" 2>&1) &
  local pid=$! id
  if ! id=$(wait_window "$pid"); then
    fail "no window \"$TITLE\" from $*"; tail -n 20 "$folder.log" >&2; kill "$pid" 2>/dev/null; return 1
  fi
  xdotool windowfocus "$id" || true
  sleep 1  # the first paint and the port probe
  [ -z "$picture" ] || import -window "$id" "$picture"
  # One edit, so that the save has something to write: a click into the init
  # string's field (the form has the same fixed geometry in both builds), a "7" at
  # its end; then Enter saves.
  local before
  before=$(cat "$folder"/*.ini | md5sum)
  xdotool mousemove --window "$id" $INIT_FIELD click 1
  sleep 0.5
  xdotool key End
  xdotool type --delay 50 "$EDIT"
  xdotool key Return
  local deadline=$((SECONDS + 30))
  while [ "$(cat "$folder"/*.ini | md5sum)" = "$before" ] && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
  [ "$(cat "$folder"/*.ini | md5sum)" != "$before" ] || fail "Enter saved nothing in $folder"
  sleep 1
  # The folder's lock file is there while the program runs and goes with it.
  local lock="$folder/OrvekConfig.lock"
  [ -f "$lock" ] || fail "no lock file in $folder while $* runs"
  xdotool key ctrl+x
  wait_end "$pid" || { fail "$* did not end after Ctrl+X"; return 1; }
  [ ! -e "$lock" ] || { fail "$* left its lock file after Ctrl+X"; return 1; }
}

# --- The Linux build's save: the reference ------------------------------------
if [ ! -x "$LINUX_BUILD/OrvekConfig" ] || [ ! -x "$LINUX_BUILD/orvekconfig-cli" ]; then
  echo "No Linux build in $LINUX_BUILD: building the programs there"
  cmake -S . -B "$LINUX_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$LINUX_BUILD" -j "${JOBS:-2}" --target OrvekConfig orvekconfig-cli
fi
export QT_QPA_PLATFORM=xcb
# The folder it remembers goes to a scratch settings folder, not the user's own.
XDG_CONFIG_HOME="$SCRATCH/config" save_and_exit "$SCRATCH/linux-server" "" "$LINUX_BUILD/OrvekConfig"
unset QT_QPA_PLATFORM

# --- Wine --------------------------------------------------------------------
export WINEPREFIX="$SCRATCH/wineprefix"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init
wineserver -w
scripts/wine-fonts.sh
drive_c="$WINEPREFIX/drive_c"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$GUI_BUILD/CMakeCache.txt")
setup="$GUI_BUILD/OrvekConfig-$version-win64-setup.exe"
installed="$drive_c/Program Files/OrvekConfig"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/OrvekConfig.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvekConfig'
reg_value() { wine reg query "$key" /v "$1" /reg:64 2>/dev/null | tr -d '\r' | awk -v v="$1" '$1 == v {$1 = ""; $2 = ""; sub(/^ +/, ""); print}'; }

# The installer.
wine "$setup" /S
wineserver -w
[ -x "$installed/OrvekConfig.exe" ] && pass "installed into Program Files" || fail "no $installed/OrvekConfig.exe"
[ -f "$shortcut" ] && pass "Start-menu shortcut" || fail "no Start-menu shortcut ($shortcut)"
[ "$(reg_value DisplayVersion)" = "$version" ] && pass "Add/Remove Programs entry, version $version" \
  || fail "Add/Remove Programs entry: version '$(reg_value DisplayVersion)', not $version"
maker=$(sed -n 's/^ORVEK_MAKER_NAME:[A-Z]*=//p' "$GUI_BUILD/CMakeCache.txt")
[ "$(reg_value Publisher)" = "$maker" ] && pass "maker: $(reg_value Publisher)" \
  || fail "Publisher in $key is '$(reg_value Publisher)', not the maker's name '$maker'"
comments=$(reg_value Comments)
description=$(sed -n 's/^CMAKE_PROJECT_DESCRIPTION:[A-Z]*=//p' "$GUI_BUILD/CMakeCache.txt")
[ -n "$comments" ] && [ "$comments" != "$description" ] && pass "Comments are not the English description" \
  || fail "Comments in $key: '$comments'"
diff -r "$GUI_BUILD/OrvekConfig" "$installed" -x Uninstall.exe >/dev/null \
  && pass "installed files are the program folder" || fail "installed files differ from the program folder"
[ -f "$installed/orvekconfig-cli.exe" ] && pass "orvekconfig-cli.exe installed beside OrvekConfig.exe" \
  || fail "no $installed/orvekconfig-cli.exe"

# The installed program starts, saves and ends.
if save_and_exit "$SCRATCH/installed-server" "" wine "C:\\Program Files\\OrvekConfig\\OrvekConfig.exe"; then
  cmp -s "$SCRATCH/installed-server/Modems.ini" "$SCRATCH/linux-server/Modems.ini" \
    && cmp -s "$SCRATCH/installed-server/OrvekS.ini" "$SCRATCH/linux-server/OrvekS.ini" \
    && pass "the installed program starts, saves as the Linux build does, ends with Ctrl+X" \
    || fail "the installed program's save differs from the Linux build's"
fi
wineserver -w
# The folder that loaded is remembered for the user, in the program's own key.
settings='HKCU\Software\OrvekConfig\OrvekConfig'
remembered=$(wine reg query "$settings" /v LastFolder 2>/dev/null | tr -d '\r' | awk '$1 == "LastFolder" {$1 = ""; $2 = ""; sub(/^ +/, ""); print}')
case "$remembered" in
  *installed-server) pass "the loaded folder is remembered: $remembered" ;;
  *) fail "no LastFolder of the installed-server folder in $settings ('$remembered')" ;;
esac

# The uninstaller: nothing of the program is left.
wine "C:\\Program Files\\OrvekConfig\\Uninstall.exe" /S
wineserver -w  # the uninstaller runs from a copy of itself: wait for that too
[ ! -e "$installed" ] && pass "uninstalled: the program's folder is gone" \
  || fail "left after uninstalling: $(cd "$installed" && find . | tr '\n' ' ')"
[ ! -e "$shortcut" ] && pass "uninstalled: the shortcut is gone" || fail "the shortcut is left"
wine reg query "$key" /reg:64 >/dev/null 2>&1 && fail "the Add/Remove Programs entry is left" \
  || pass "uninstalled: the Add/Remove Programs entry is gone"
wine reg query 'HKCU\Software\OrvekConfig' >/dev/null 2>&1 && fail "the user's settings key is left" \
  || pass "uninstalled: the user's settings key is gone"
# Qt's own file dialog would have left its state here; the shell's browser leaves nothing.
wine reg query 'HKCU\Software\QtProject' >/dev/null 2>&1 && fail "HKCU\Software\QtProject was written" \
  || pass "nothing under HKCU\Software\QtProject"

# --- The program folder copied alone ---------------------------------------------
copy="$SCRATCH/copied/OrvekConfig"
mkdir -p "$(dirname "$copy")" && cp -a "$GUI_BUILD/OrvekConfig" "$copy"
if save_and_exit "$SCRATCH/wine-server" "$GUI_BUILD/screenshot-windows.png" wine "$copy/OrvekConfig.exe"; then
  for file in Modems.ini OrvekS.ini; do
    if cmp "$SCRATCH/wine-server/$file" "$SCRATCH/linux-server/$file"; then
      pass "$file after Enter is byte for byte the Linux build's"
    else
      fail "$file after Enter differs from the Linux build's"
    fi
  done
  echo "  what the save changed in the sample:"
  diff <(iconv -f CP1251 -t UTF-8 examples/server/Modems.ini) \
       <(iconv -f CP1251 -t UTF-8 "$SCRATCH/wine-server/Modems.ini") | sed 's/^/    /' || true
  pass "the copied folder starts, and Ctrl+X ends it"
fi
wineserver -w

# --- The command line, from the copied folder ------------------------------------
# Its output into a pipe is UTF-8, byte for byte what the Linux build prints; a set
# writes what the Linux build's set writes.
cli_run() {  # $1 windows|linux, then the command line; the folder is a fresh sample copy
  local side=$1; shift
  local folder="$SCRATCH/cli-$side"
  rm -rf "$folder" && mkdir -p "$folder" && cp -a examples/server/. "$folder/"
  if [ "$side" = windows ]; then
    wine "$copy/orvekconfig-cli.exe" "$@" --folder "Z:${folder//\//\\}" 2>"$folder.err" | tr -d '\r'
  else
    "$LINUX_BUILD/orvekconfig-cli" "$@" --folder "$folder" 2>"$folder.err"
  fi
}
cli_case() {
  local windows_out linux_out
  windows_out=$(cli_run windows "$@") || true
  linux_out=$(cli_run linux "$@") || true
  if [ -n "$linux_out" ] && [ "$windows_out" = "$linux_out" ]; then
    pass "orvekconfig-cli.exe $1 prints what the Linux build prints"
  else
    fail "orvekconfig-cli.exe $1: '$(head -c 300 <<<"$windows_out")' $(head -c 300 "$SCRATCH/cli-windows.err")"
  fi
}
cli_case list
cli_case show "Модем кассы"
cli_case export
cli_case set "Модем кассы" CmdInit=ATZ^M RingCount=3
for file in Modems.ini OrvekS.ini; do
  cmp -s "$SCRATCH/cli-windows/$file" "$SCRATCH/cli-linux/$file" \
    && pass "orvekconfig-cli.exe set: $file byte for byte the Linux build's" \
    || fail "orvekconfig-cli.exe set: $file differs from the Linux build's"
done
# Cyrillic written to a console whose code page is 866 reads back as written.
console_case=CliConsole.ShowsCyrillicOnAnOemCodePageConsole
if [ ! -f "$CORE_BUILD/tests/cli_tests.exe" ]; then
  fail "no $CORE_BUILD/tests/cli_tests.exe for the console case (make test-windows builds it)"
elif wine "$CORE_BUILD/tests/cli_tests.exe" --gtest_filter=$console_case >"$SCRATCH/cli-console.log" 2>&1 \
     && grep -q '^\[  PASSED  \] 1 test' "$SCRATCH/cli-console.log"; then
  pass "orvekconfig-cli's console text reads back as Cyrillic on a code page 866 console"
else
  fail "the console case:"; tr -d '\r' <"$SCRATCH/cli-console.log" | tail -n 12 >&2
fi
# --- The folder dialog's Обзор: the shell's own folder browser ------------------
# Started where no server is, the program asks for the folder; Tab takes the focus
# to Обзор, Space opens the browser. A picture of both goes to
# <build>/screenshot-windows-browser.png; Escape closes the browser, Отмена the program.
nowhere="$SCRATCH/no-server"
mkdir -p "$nowhere"
(cd "$nowhere" && exec wine "$copy/OrvekConfig.exe" >"$nowhere.log" 2>&1) &
pid=$!
dialog=""
deadline=$((SECONDS + WAIT_S))
while [ -z "$dialog" ] && [ $SECONDS -lt $deadline ] && kill -0 "$pid" 2>/dev/null; do
  dialog=$(xdotool search --onlyvisible --name '^Путь к Orvek$' 2>/dev/null | head -n1 || true)
  sleep 0.5
done
if [ -z "$dialog" ]; then
  fail "no folder dialog where no server is"; kill "$pid" 2>/dev/null
else
  before=$(xdotool search --onlyvisible --name . 2>/dev/null | sort)
  xdotool windowfocus "$dialog" || true
  sleep 1
  xdotool key Tab space
  browser=""
  deadline=$((SECONDS + 30))
  while [ -z "$browser" ] && [ $SECONDS -lt $deadline ]; do
    browser=$(comm -13 <(echo "$before") <(xdotool search --onlyvisible --name . 2>/dev/null | sort) | head -n1)
    sleep 0.5
  done
  if [ -n "$browser" ]; then
    sleep 1
    pass "Обзор opens a window of its own: \"$(xdotool getwindowname "$browser")\""
    import -window root "$GUI_BUILD/screenshot-windows-browser.png"
    xdotool windowfocus "$browser" || true
    xdotool key Escape
    sleep 1
  else
    fail "Обзор opened no browser"
  fi
  xdotool windowfocus "$dialog" || true
  xdotool key Tab Tab space  # Обзор -> Ok -> Отмена
  wait_end "$pid" && pass "Отмена ends the program" || fail "the program did not end after Отмена"
fi
wine reg query 'HKCU\Software\QtProject' >/dev/null 2>&1 && fail "HKCU\Software\QtProject was written by the browser" \
  || pass "the browser left nothing under HKCU\Software\QtProject"
wineserver -w

[ "$failures" -eq 0 ] || { echo "$failures check(s) of the Windows program failed" >&2; exit 1; }
echo "The Windows program passed every check."
