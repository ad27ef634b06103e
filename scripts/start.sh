#!/usr/bin/env bash
# Sets up, builds and starts KV-Lockleaf. Arguments are passed on to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec build/bin/kv-lockleaf "$@"
