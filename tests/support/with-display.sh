#!/usr/bin/env bash
# Runs one test program on a headless X display of its own, so that tests
# running in parallel never share a clipboard, a focus or a pointer.
# Xvfb picks a free display number itself and reports it through -displayfd.
set -u
dir=$(mktemp -d "${TMPDIR:-/tmp}/pvx-display.XXXXXX")
mkfifo "$dir/number"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/number" 2>"$dir/log" &
xvfb=$!
if ! read -r number <"$dir/number"; then
  cat "$dir/log" >&2
  kill "$xvfb" 2>/dev/null
  rm -rf "$dir"
  exit 1
fi
export DISPLAY=":$number"
# A temporary folder of the test's own: what the test and the program under
# test leave there goes with the display's folder. It stands in for /tmp, so
# it is open to every user as /tmp is (sticky), and the display's folder
# above it may be passed through: the permission tests' unprivileged children
# must reach the folders handed to them below it.
chmod 0711 "$dir"
mkdir -m 1777 "$dir/tmp"
export TMPDIR="$dir/tmp"
# The test runs in the background so that a time-out's TERM reaches the trap
# and neither the test nor the display outlives it.
"$@" &
test_pid=$!
trap 'kill "$test_pid" "$xvfb" 2>/dev/null; rm -rf "$dir"; exit 143' TERM INT
wait "$test_pid"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
rm -rf "$dir"
exit $status
