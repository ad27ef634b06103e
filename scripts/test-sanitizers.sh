#!/usr/bin/env bash
# Builds with AddressSanitizer and UBSan into build-asan/ and runs the suite there: everything, or with
# --windows only the window and session tests (where the tree is shared between the window, its dialogs,
# workers and timers), which is what CI runs.
# The valgrind constant-time tests are left out of that build (valgrind cannot run ASan programs), and the
# leak fontconfig keeps until exit is suppressed (tests/sanitizers/lsan.supp).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${LOCKLEAF_ASAN_BUILD_DIR:-build-asan}
jobs=${LOCKLEAF_JOBS:-$(nproc)}

cmake -S . -B "$build" -G Ninja -DLOCKLEAF_ASAN=ON -DLOCKLEAF_BUILD_BENCH=OFF
selection=()
if [ "${1:-}" = "--windows" ]; then
    # The test programs declared in the window and session test folders, and what they start.
    mapfile -t targets < <(sed -n 's/^lockleaf_test(\([A-Za-z0-9_]*\) .*/\1/p' tests/ui/CMakeLists.txt \
        tests/session/CMakeLists.txt)
    cmake --build "$build" -j "$jobs" --target "${targets[@]}" recovery_crash_victim
    selection=(-R "^($(IFS='|'; echo "${targets[*]}"))\$")
else
    cmake --build "$build" -j "$jobs"
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 1200 "${selection[@]}"
