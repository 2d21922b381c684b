#!/bin/sh
# Runs a window test on a virtual X display of its own (Xvfb through xvfb-run,
# which stops it again however the test ends). Exit 77 (ctest: skipped) when
# there is no Xvfb (scripts/install-deps.sh gui).
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: no Xvfb/xvfb-run for a virtual display (scripts/install-deps.sh gui)"
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$@"
