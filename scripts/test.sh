#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors, checks the formatting
# and runs every test (the ones that open windows under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${KORVO_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVO_WERROR=ON
cmake --build "$BUILD" -j "$(nproc)"
bash scripts/check-format.sh
cd "$BUILD"
xvfb-run -a -s '-screen 0 1600x1200x24' ctest --output-on-failure -j "$(nproc)" --timeout 300
