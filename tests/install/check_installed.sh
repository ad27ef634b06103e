#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed programs from there.
# Usage: check_installed.sh BUILD_DIR WINDOW_PROBE TEST_DATA_DIR
set -euo pipefail
build=$1 probe=$2 data=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log"

id=io.github.kvlockleaf.KVLockleaf
expected=(bin/kv-lockleaf bin/kv-lockleaf-cli
          share/kv-lockleaf/lang/Messages.properties share/kv-lockleaf/lang/Messages_de.properties
          share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/mime/packages/$id.xml
          share/icons/hicolor/scalable/apps/$id.svg
          share/man/man1/kv-lockleaf.1.gz share/man/man1/kv-lockleaf-cli.1.gz
          share/doc/kv-lockleaf/copyright share/doc/kv-lockleaf/changelog.gz)
for size in 16 22 24 32 48 64 128 256; do
    expected+=(share/icons/hicolor/${size}x${size}/apps/$id.png)
done
for f in "${expected[@]}"; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
for size in 16 256; do
    file "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "$size x $size" ||
        fail "the ${size}x${size} icon has another size"
done

# Help and version need no display: run them with none.
for program in kv-lockleaf kv-lockleaf-cli; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --version)
    [[ $out =~ ^$program\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$program --version printed '$out'"
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --help | grep -q "^Usage: $program " ||
        fail "$program --help printed no usage"
done
[ "$("$prefix/bin/kv-lockleaf" --version)" = "$("$build/bin/kv-lockleaf" --version)" ] || fail "installed version differs"

# A round trip through the installed command line: text armour, and a document made, listed and searched.
printf 'correct horse battery\n' > "$work/password"
printf 'meet at 8\n' | "$prefix/bin/kv-lockleaf-cli" encrypt --password-file "$work/password" > "$work/message.txt"
head -1 "$work/message.txt" | grep -q -- '-----BEGIN ENCRYPTED MESSAGE-----' || fail "encrypt wrote no armour"
[ "$("$prefix/bin/kv-lockleaf-cli" decrypt --password-file "$work/password" "$work/message.txt")" = "meet at 8" ] ||
    fail "decrypt did not give the text back"
"$prefix/bin/kv-lockleaf-cli" import "$data/notes.json" -o "$work/notes.lockleaf" --new-password-file "$work/password"
head -1 "$work/notes.lockleaf" | grep -q -- '-----BEGIN ENCRYPTED FILE-----' || fail "import wrote no document"
listing=$("$prefix/bin/kv-lockleaf-cli" ls "$work/notes.lockleaf" --password-file "$work/password")
[ "$listing" = "$(printf 'Work\n  Projects\nEinkauf')" ] || fail "ls listed: $listing"
# The root's title in the hit path comes from the installed catalogue.
hits=$("$prefix/bin/kv-lockleaf-cli" search "$work/notes.lockleaf" tomato --password-file "$work/password")
[ "$hits" = "$(printf 'Work\tRoot  -  Buy tomato seeds')" ] || fail "search found: $hits"
"$prefix/bin/kv-lockleaf-cli" export "$work/notes.lockleaf" --password-file "$work/password" -o "$work/again.json"
cmp -s "$work/again.json" <("$prefix/bin/kv-lockleaf-cli" export "$work/notes.lockleaf" --password-file "$work/password") ||
    fail "export is not stable"

# The window with German chosen in the settings, started from the installed tree on the offscreen platform.
export XDG_CONFIG_HOME=$work/config
unset APPDATA USERPROFILE
mkdir -p "$XDG_CONFIG_HOME/KV-Lockleaf"
printf 'language=de\n' > "$XDG_CONFIG_HOME/KV-Lockleaf/settings.properties"
set +e
QT_QPA_PLATFORM=offscreen timeout -s TERM 3 "$prefix/bin/kv-lockleaf" "$work/no-such-document.lockleaf" \
    2> "$work/window.err"
rc=$?
set -e
[ $rc -eq 124 ] || { cat "$work/window.err" >&2; fail "the installed window ended by itself (exit code $rc)"; }
cp "$probe" "$prefix/bin/"
QT_QPA_PLATFORM=offscreen "$prefix/bin/$(basename "$probe")" || fail "the window did not show the installed German texts"
echo "installed tree and programs checked"
