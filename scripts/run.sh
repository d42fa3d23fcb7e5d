#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on the current
# display. Its logs and settings file are written beside the executable.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/deps.sh --run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release --target zandor_monitoring
exec build/release/libs/zandor_monitoring/zandor_monitoring
