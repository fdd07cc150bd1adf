#!/usr/bin/env bash
# Installs what is missing, builds Quillan in Release mode into build/, and starts it.
# Until the viewer window exists this starts quillan-cli with the arguments given.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
exec build/bin/quillan-cli "$@"
