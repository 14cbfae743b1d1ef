#!/usr/bin/env bash
# Builds the optimised release and runs the benchmark suite against its two reference
# reverbs: scripts/bench.sh [Google Benchmark flags, e.g. --benchmark_filter=default/48000Hz]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=Release -DKESTROVALE_BUILD_TESTS=OFF
exec "$root/build/benchmarks/Benchmarks" "$@"
