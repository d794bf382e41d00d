#!/usr/bin/env bash
# Installs what is missing, then configures and builds Pinlore into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The compiler cache lives outside the clone so that fresh clones build fast.
source scripts/compiler-cache.sh
jobs="${PINLORE_JOBS:-$(nproc)}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$jobs"
