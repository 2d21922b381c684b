#!/bin/sh
# Runs a Qt Test executable under Wine.
# - Wine hands no QT_* variable to Windows programs, so the platform CTest asks for
#   in QT_QPA_PLATFORM is given as Qt's -platform argument instead.
# - Without a console, Qt Test on Windows sends the log it would write to stdout to
#   the debugger (OutputDebugString); it goes to a file here, printed afterwards.
# - Wine's own output goes to a file too: a wineserver this run starts would hold
#   CTest's pipe open after the test has ended.
# Usage: run-under-wine.sh test.exe [test arguments]
# - ORVEK_TEST_DISPLAY=1 asks for a virtual display (the real Windows platform).
if [ -n "$ORVEK_TEST_DISPLAY" ] && [ -z "$DISPLAY" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi
exe=$1; shift
log=$(mktemp) && wine_log=$(mktemp) || exit 1
if [ -n "$QT_QPA_PLATFORM" ]; then
  wine "$exe" -platform "$QT_QPA_PLATFORM" "$@" -o "Z:$log,txt" >"$wine_log" 2>&1 </dev/null
else
  wine "$exe" "$@" -o "Z:$log,txt" >"$wine_log" 2>&1 </dev/null
fi
status=$?
cat "$wine_log" "$log"
rm -f "$log" "$wine_log"
exit $status
