#!/usr/bin/env bash
# Sets up the machine, builds Velmorquin and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset default
cmake --build --preset default --target velmorquin
exec ./build/default/src/velmorquin "$@"
