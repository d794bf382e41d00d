#!/usr/bin/env bash
# Builds Pinlore with its tests and benchmarks and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox
ctest --test-dir build --output-on-failure --parallel "${PINLORE_JOBS:-$(nproc)}" --timeout 300
