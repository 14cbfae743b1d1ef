#!/usr/bin/env bash
# Sets up a Debian machine, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build-tests" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVALE_LOG_ASSERTIONS=ON
cd "$root/build-tests"
# The editor tests and the hosted plug-in need a display: a private virtual one.
xvfb-run -a -s "-screen 0 1920x1200x24" ctest --output-on-failure --no-tests=error --parallel "$(nproc)" "$@"
# Then the processor, state and editor-with-audio tests under AddressSanitizer with
# UndefinedBehaviorSanitizer and under ThreadSanitizer, each in its own build tree.
"$root/scripts/sanitize.sh"
