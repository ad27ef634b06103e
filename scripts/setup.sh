#!/usr/bin/env bash
# Installs what the build needs (Debian / Ubuntu packages), then configures and builds into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(g++ cmake ninja-build pkg-config ccache clang-format
          qt6-base-dev libqscintilla2-qt6-dev qt6-translations-l10n libqscintilla2-qt6-l10n libpugixml-dev
          tango-icon-theme fonts-dejavu-core
          libgtest-dev libbenchmark-dev libssl-dev valgrind
          python3 python3-cryptography
          help2man librsvg2-bin desktop-file-utils appstream libxml2-utils shared-mime-info dpkg-dev lintian
          man-db file dbus-daemon git
          syncthing)
PACKAGES+=(libhunspell-dev hunspell-en-us hunspell-de-de)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q
        apt-get install -y -q --no-install-recommends "${missing[@]}"
    else
        echo "Missing packages. Install them with:"
        echo "sudo apt-get install ${missing[*]}"
        exit 1
    fi
fi

# LOCKLEAF_CMAKE_OPTIONS adds configure options, e.g. -DLOCKLEAF_WERROR=ON as CI uses.
cmake -S . -B build -G Ninja ${LOCKLEAF_CMAKE_OPTIONS:-}
cmake --build build -j "$(nproc)"
