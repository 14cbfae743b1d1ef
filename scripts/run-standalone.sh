#!/usr/bin/env bash
# Sets up a Debian machine, builds the release of the standalone application and of the
# VST3 bundle (JUCE's Trevandine_All: those two targets only, built in parallel) and starts
# the standalone application.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
KESTROVALE_BUILD_TARGETS="Trevandine_All" \
    "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DKESTROVALE_BUILD_TESTS=OFF
exec "$root/build/Trevandine_artefacts/Release/Standalone/Trevandine Standalone"
