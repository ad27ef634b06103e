#!/usr/bin/env bash
# Runs one fuzz target under clang's libFuzzer for a while:  scripts/fuzz.sh TARGET [SECONDS]
# Targets: armour document_xml attachments catalogue settings json_import markdown_import (tests/fuzz/fuzz_TARGET.cpp).
# Builds into build-fuzz/ with -fsanitize=fuzzer,address,undefined and starts from the seeds in
# tests/fuzz/corpus/TARGET; new inputs collect in build-fuzz/corpus/TARGET, a crashing input is saved as
# build-fuzz/crashes/TARGET-crash-*. Worth keeping ones go into tests/fuzz/corpus/TARGET, where the normal
# build's test replays them.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(armour document_xml attachments catalogue settings json_import markdown_import)
target=${1:-}
seconds=${2:-60}
if [[ ! " ${targets[*]} " == *" $target "* ]] || [[ ! "$seconds" =~ ^[0-9]+$ ]]; then
    echo "usage: $0 TARGET [SECONDS]   (TARGET: ${targets[*]})" >&2
    exit 2
fi
build=${LOCKLEAF_FUZZ_BUILD_DIR:-build-fuzz}
jobs=${LOCKLEAF_JOBS:-2}

# clang with the libFuzzer runtime; installed when missing and allowed.
can_build_fuzzer() {
    local probe
    probe=$(mktemp -d)
    echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cpp"
    clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1
    local result=$?
    rm -rf "$probe"
    return $result
}
if ! command -v clang++ >/dev/null || ! can_build_fuzzer; then
    packages=(clang libclang-rt-14-dev libfuzzer-14-dev)
    if [ "$(id -u)" -eq 0 ]; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q
        apt-get install -y -q --no-install-recommends "${packages[@]}"
    else
        echo "clang with libFuzzer is missing. Install it with:" >&2
        echo "sudo apt-get install ${packages[*]}" >&2
        exit 1
    fi
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    -DLOCKLEAF_FUZZ=ON -DLOCKLEAF_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target "fuzz_$target" -j "$jobs"

mkdir -p "$build/corpus/$target" "$build/crashes"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$target-" "$build/corpus/$target" "tests/fuzz/corpus/$target"
