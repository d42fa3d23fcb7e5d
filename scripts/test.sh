#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal
# build, and one with AddressSanitizer and UndefinedBehaviorSanitizer.
# GL and window tests share one virtual X server with Mesa's software renderer.
# Last, the fuzz targets (clang, libFuzzer) run for a few seconds each.
# A failing step does not stop the later ones; the run ends by naming every
# step that failed, with a non-zero status.
set -uo pipefail
cd "$(dirname "$0")/.."

# Each phase says how long it took as it ends, and the run's end lists them
# all, so every run shows where its time goes.
SECONDS=0
phase_times=()
phase_began=$SECONDS
phase_ended() {
  local took=$((SECONDS - phase_began))
  phase_times+=("$(printf '%-17s %3dm %02ds' "$1" $((took / 60)) $((took % 60)))")
  echo "=== $1 took $((took / 60))m $((took % 60))s ==="
  phase_began=$SECONDS
}
./scripts/deps.sh || { echo "Installing the dependencies failed: nothing was built." >&2; exit 1; }
phase_ended "dependencies"

# Builds and tests use every core; KELO_TEST_JOBS=N asks for fewer on a shared machine.
jobs=${KELO_TEST_JOBS:-$(nproc)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
# Build folders whose tests failed: their failures are repeated at the end,
# where a reader of the run's last lines finds them.
failed_suites=()

# The names of the tests the last ctest run in that build folder saw fail.
failed_tests() {
  local log="$1/Testing/Temporary/LastTestsFailed.log"
  [ -f "$log" ] && cut -d: -f2- "$log" | paste -sd' ' -
}

run_suite() {
  local name=$1
  shift
  echo "=== $name build ==="
  if ! { cmake -S . -B "build/$name" -G Ninja "$@" && cmake --build "build/$name" -j "$jobs"; }; then
    failed+=("the $name build")
    phase_ended "$name build"
    return
  fi
  phase_ended "$name build"
  echo "=== $name tests ==="
  rm -f "build/$name/Testing/Temporary/LastTestsFailed.log"
  # -noreset: an X server resets when its last client leaves, and drops a
  # client that connects meanwhile; SDL then runs on a driver that draws nowhere.
  if ! (cd "build/$name" &&
    xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" ctest --output-on-failure --timeout 300 -j "$jobs" |
    tee tests_output.txt); then
    failed+=("the $name tests: $(failed_tests "build/$name")")
    failed_suites+=("$name")
  fi
  phase_ended "$name tests"
}

run_suite release -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite sanitize -DCMAKE_BUILD_TYPE=Debug -DKELO_SANITIZE=ON -DKELO_BUILD_BENCH=OFF

# Every reader of outside input: datagrams, files the user opens, stored texts.
fuzz_targets=(xml_tag_reader log_message_reader profiler_message_reader recording_load network_settings
  mesh_settings png base64 shader_text layout_file)
echo "=== fuzz build ==="
if CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELO_FUZZ=ON -DKELO_BUILD_TESTS=OFF -DKELO_BUILD_BENCH=OFF &&
  cmake --build build/fuzz -j "$jobs" --target "${fuzz_targets[@]/%/_fuzz}"; then
  phase_ended "fuzz build"
  echo "=== fuzz runs ==="
  mkdir -p build/fuzz/artifacts
  for target in "${fuzz_targets[@]}"; do
    # New inputs and findings go to the build folder; the seeds in the source tree are only read.
    mkdir -p "build/fuzz/corpus/$target"
    "build/fuzz/fuzz/${target}_fuzz" -max_total_time=5 -timeout=5 -print_final_stats=1 \
      -artifact_prefix=build/fuzz/artifacts/ -dict="fuzz/$target.dict" "build/fuzz/corpus/$target" \
      "fuzz/seeds/$target" ||
      failed+=("the fuzz target $target")
  done
  phase_ended "fuzz runs"
else
  failed+=("the fuzz build")
  phase_ended "fuzz build"
fi

echo "=== time taken, phase by phase ($jobs jobs) ==="
printf '%s\n' "${phase_times[@]}"
printf '%-17s %3dm %02ds\n' "all" $((SECONDS / 60)) $((SECONDS % 60))

for name in "${failed_suites[@]}"; do
  echo "=== what the failed $name tests said ===" >&2
  # Each failed check with its message, sanitizer reports, and the test it failed in.
  awk '/: Failure$|ERROR: [A-Za-z]*Sanitizer|runtime error:/ { left = 8 }
       /^\[  FAILED  \] .*\([0-9]+ ms\)$|\*\*\*(Timeout|Exception)/ { print; left = 0; next }
       left > 0 { print; left-- }' "build/$name/tests_output.txt" | head -n 150 >&2
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "=== FAILED ===" >&2
  printf '%s\n' "${failed[@]}" >&2
  exit 1
fi
echo "All tests passed in both builds; the fuzz targets found nothing."
