#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal
# build, and one with AddressSanitizer and UndefinedBehaviorSanitizer.
# GL and window tests share one virtual X server with Mesa's software renderer.
# Last, the fuzz targets (clang, libFuzzer) run for a few seconds each.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/deps.sh

jobs=$(nproc)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_suite() {
  local name=$1
  shift
  echo "=== $name build ==="
  cmake -S . -B "build/$name" -G Ninja "$@"
  cmake --build "build/$name" -j "$jobs"
  echo "=== $name tests ==="
  (cd "build/$name" &&
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure --timeout 300 -j "$jobs")
}

run_suite release -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite sanitize -DCMAKE_BUILD_TYPE=Debug -DKELO_SANITIZE=ON -DKELO_BUILD_BENCH=OFF

echo "=== fuzz build ==="
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELO_FUZZ=ON -DKELO_BUILD_TESTS=OFF -DKELO_BUILD_BENCH=OFF
# Every reader of outside input: datagrams, files the user opens, stored texts.
fuzz_targets=(xml_tag_reader log_message_reader profiler_message_reader recording_load network_settings
  mesh_settings png base64 shader_text layout_file)
cmake --build build/fuzz -j "$jobs" --target "${fuzz_targets[@]/%/_fuzz}"
echo "=== fuzz runs ==="
for target in "${fuzz_targets[@]}"; do
  # New inputs go to the build folder; the seeds in the source tree are only read.
  mkdir -p "build/fuzz/corpus/$target"
  "build/fuzz/fuzz/${target}_fuzz" -max_total_time=5 -timeout=5 -print_final_stats=1 \
    -dict="fuzz/$target.dict" "build/fuzz/corpus/$target" "fuzz/seeds/$target"
done
echo "All tests passed in both builds; the fuzz targets found nothing."
