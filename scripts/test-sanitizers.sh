#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan into build-asan/ and runs the whole suite there.
# The valgrind constant-time tests are left out of that build (valgrind cannot run ASan programs), and the
# leak fontconfig keeps until exit is suppressed (tests/sanitizers/lsan.supp).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${LOCKLEAF_ASAN_BUILD_DIR:-build-asan}
jobs=${LOCKLEAF_JOBS:-2}

cmake -S . -B "$build" -G Ninja -DLOCKLEAF_ASAN=ON -DLOCKLEAF_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 1200
