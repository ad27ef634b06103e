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
    [ui]="crypto core settings model tools editor ui"
    [app]="crypto core settings model tools editor ui app"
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
[ $status -eq 0 ] && echo "layers: every include points down"
exit $status
