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
# The playback engine, the core libraries and korvo-tool's own tests once more under
# AddressSanitizer/UBSan (their own targets only; the GUI toolkit's own start-up leaks would drown the windows' tests).
cd "$OLDPWD"  # back from the build folder to the sources
ASAN_BUILD=${KORVO_ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$ASAN_BUILD" -G Ninja -DKORVO_WERROR=ON -DKORVO_SANITIZE=ON
cmake --build "$ASAN_BUILD" -j "$(nproc)" --target test_playback korvo-tool korvo_data korvo_help test_core test_model test_files \
  test_files_download test_app test_net test_radio fuzz_replays
ctest --test-dir "$ASAN_BUILD" -L 'playback|core|tools' --output-on-failure -j "$(nproc)" --timeout 300
# The threads once more under ThreadSanitizer: the station update worker, the downloader and the
# player's graph-event handling (the tests with real GStreamer pipelines stay out: GLib and
# GStreamer are not built for it, so their own locking shows up as false reports).
TSAN_BUILD=${KORVO_TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$TSAN_BUILD" -G Ninja -DKORVO_WERROR=ON -DKORVO_TSAN=ON -DKORVO_BUILD_GUI=OFF
cmake --build "$TSAN_BUILD" -j "$(nproc)" --target test_radio test_net test_playback test_app korvo-tool korvo_data
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir "$TSAN_BUILD" -R '^(WorkerTest|DocTest|CurlinetTest|PlayerEventsTest)\.' --output-on-failure \
  -j "$(nproc)" --timeout 300
# The opening worker, the bus's sync handler on the streaming threads and the read-ahead
# threads, with real pipelines: reports whose stacks run through GLib, GStreamer or libav are
# left out (tests/playback/tsan.supp), races between stacks of our own code are kept.
TSAN_OPTIONS="halt_on_error=1 detect_deadlocks=0 suppressions=$PWD/tests/playback/tsan.supp" \
  ctest --test-dir "$TSAN_BUILD" -R '^(BusTest\.|StreamTest\.Opening|Document\..*ReadAhead)' --output-on-failure \
  -j "$(nproc)" --timeout 300
