#!/usr/bin/env bash
# The desktop entry, the AppStream metainfo, the MIME package and the icon pass the freedesktop tools.
# Usage: check_desktop_files.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1 build=$2
id=io.github.kvlockleaf.KVLockleaf
# Hints count too: a second main category would list the program twice in some menus.
validation=$(desktop-file-validate "$src/packaging/$id.desktop" 2>&1)
[ -z "$validation" ] || { echo "$validation" >&2; exit 1; }
appstreamcli validate --no-net "$build/packaging/$id.metainfo.xml"
xmllint --noout "$src/packaging/$id.mime.xml" "$src/packaging/icons/$id.svg" "$build/packaging/$id.metainfo.xml"
# The MIME type the desktop entry opens is the one the MIME package declares.
grep -q '^MimeType=application/x-kv-lockleaf;$' "$src/packaging/$id.desktop"
grep -q '<mime-type type="application/x-kv-lockleaf">' "$src/packaging/$id.mime.xml"
grep -q "<release version=\"$("$build/bin/kv-lockleaf-cli" --version | cut -d' ' -f2)\"" "$build/packaging/$id.metainfo.xml"
echo "desktop entry, metainfo, MIME package and icon are valid"
