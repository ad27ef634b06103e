#!/usr/bin/env bash
# The manual pages list every command of the command-line program and every option of both programs, and
# man reads them without warnings.
# The window's page also describes its keys, its settings (every one the README's settings table names) and its
# files.
# Usage: check_manpages.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 src=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
page() { zcat "$build/packaging/man/$1.1.gz"; }
# Roff writes a minus as "\-".
roff() { sed 's/-/\\-/g' <<< "$1"; }

commands=$("$build/bin/kv-lockleaf-cli" --help | sed -n 's/^  kv-lockleaf-cli \([a-z]*\).*/\1/p')
[ -n "$commands" ] || fail "kv-lockleaf-cli --help lists no commands"
for command in $commands; do
    page kv-lockleaf-cli | grep -qF ".SS \"$(roff "$command")" || fail "command '$command' has no section in kv-lockleaf-cli(1)"
    for option in $("$build/bin/kv-lockleaf-cli" "$command" --help | grep -o -- ' --\?[a-z][a-z-]*' | sort -u); do
        page kv-lockleaf-cli | grep -qF -- "$(roff "$option")" || fail "option $option of '$command' is not in kv-lockleaf-cli(1)"
    done
done
for option in $("$build/bin/kv-lockleaf" --help | grep -o -- '^ *-[a-z-]*\(, --[a-z-]*\)\?' | tr ',' ' '); do
    page kv-lockleaf | grep -qF -- "$(roff "$option")" || fail "option $option is not in kv-lockleaf(1)"
done
for section in KEYS SETTINGS FILES; do
    page kv-lockleaf | grep -q "^\.SH $section\$" || fail "kv-lockleaf(1) has no $section section"
done
settings=$(sed -n '/^| Setting | Default | Meaning |$/,/^$/s/^| `\([a-z.]*\)` |.*/\1/p' "$src/README.md")
[ -n "$settings" ] || fail "the README's settings table names no setting"
for setting in $settings language recent.files; do
    page kv-lockleaf | grep -qF -- "$(roff "$setting")" || fail "setting $setting is not in kv-lockleaf(1)"
done
for keys in Ctrl+F Ctrl+L F9 F2 Ctrl+Shift+Left; do
    page kv-lockleaf | grep -qF -- "$(roff "$keys")" || fail "key $keys is not in kv-lockleaf(1)"
done
for program in kv-lockleaf kv-lockleaf-cli; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$build/packaging/man/$program.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $program(1): $warnings"
done
echo "manual pages checked: $(echo $commands)"
