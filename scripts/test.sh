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
# The playback engine once more under AddressSanitizer/UBSan (its own targets only).
cd "$OLDPWD"  # back from the build folder to the sources
ASAN_BUILD=${KORVO_ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$ASAN_BUILD" -G Ninja -DKORVO_WERROR=ON -DKORVO_SANITIZE=ON
cmake --build "$ASAN_BUILD" -j "$(nproc)" --target test_playback korvo-tool
ctest --test-dir "$ASAN_BUILD" -L playback --output-on-failure -j "$(nproc)" --timeout 300
