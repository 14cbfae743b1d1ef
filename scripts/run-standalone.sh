#!/usr/bin/env bash
# Sets up a Debian machine, builds the release and starts the standalone application.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DKESTROVALE_BUILD_TESTS=OFF
exec "$root/build/Trevandine_artefacts/Release/Standalone/Trevandine Standalone"
