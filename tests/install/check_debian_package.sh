#!/usr/bin/env bash
# Builds the Debian package with CPack into a temporary folder and checks it with dpkg-deb and lintian.
# Usage: check_debian_package.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" > "$work/cpack.log" || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/kv-lockleaf_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libqt6widgets6 libqscintilla2-qt6 libc6; do
    [[ $depends == *"$library"* ]] || fail "Depends misses $library (dpkg-shlibdeps)"
done
contents=$(dpkg-deb -c "$deb")
for program in kv-lockleaf kv-lockleaf-cli; do
    grep -q " ./usr/bin/$program\$" <<< "$contents" || fail "the package has no /usr/bin/$program"
done
# Lintian refuses root only with a note; errors fail the test, warnings are listed.
report=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -v 'running with root privileges' || true)
echo "$report"
if grep -q '^E:' <<< "$report"; then
    fail "lintian reports errors"
fi
