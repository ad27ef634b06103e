#!/usr/bin/env bash
# Fails when a source folder includes a header of a layer above it: dependencies point one way only.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
    [crypto]="crypto"
    [core]="crypto core"
    [settings]="crypto core settings"
    [model]="crypto core model"
    [tools]="crypto core settings model tools"
    [editor]="crypto core settings model tools editor"
    [spell]="crypto core model editor spell"
    [session]="crypto core settings model tools session"
    [ui]="crypto core settings model tools editor spell session ui"
    [app]="crypto core settings model tools editor spell session ui app"
    [cli]="crypto core settings model tools cli"
)

status=0
for layer in "${!allowed[@]}"; do
    while IFS=: read -r file line target; do
        if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
            echo "$file:$line: src/$layer includes a header of src/$target"
            status=1
        fi
    done < <(grep -rnoE '#include "[a-z_]+/' "src/$layer" | sed -E 's/#include "([a-z_]+)\//\1/')
done
# The link graph too: every lockleaf_* library a folder's CMakeLists.txt links must be of a layer it may use.
for layer in "${!allowed[@]}"; do
    list="src/$layer/CMakeLists.txt"
    [ -f "$list" ] || continue
    for target in $(grep -oE 'lockleaf_[a-z_]+' "$list" | sed 's/^lockleaf_//' | sort -u); do
        case "$target" in library | tango_icons | "$layer") continue ;; esac
        [ -d "src/$target" ] || continue
        if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
            echo "$list: src/$layer links lockleaf_$target"
            status=1
        fi
    done
done
[ $status -eq 0 ] && echo "layers: every include and every link points down"
exit $status
