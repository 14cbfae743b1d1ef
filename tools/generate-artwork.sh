#!/usr/bin/env bash
# Regenerates the compiled-in pictures in resources/ and the preview docs/artwork-preview.png.
# Needs a machine set up by scripts/setup.sh (the DejaVu fonts come from fonts-dejavu-core):
#     tools/generate-artwork.sh [build directory]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-artwork}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTROVALE_BUILD_TESTS=OFF -DKESTROVALE_BUILD_BENCHMARKS=OFF -DKESTROVALE_BUILD_TOOLS=ON >/dev/null
cmake --build "$build" --target ArtworkGenerator --parallel "$(nproc)"
"$build/tools/ArtworkGenerator" "$root/resources" "$root/docs/artwork-preview.png"
