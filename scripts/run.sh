#!/usr/bin/env bash
# Installs what is missing, builds Quillan in Release mode into build/, and starts the viewer
# on the file given (scripts/run.sh some.pdf). A quillan-cli subcommand as the first argument
# (scripts/run.sh info some.pdf) runs the command-line tool instead.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
# The tool's own table of subcommands decides, so a new subcommand needs no change here.
if [[ -n "${1:-}" && "$1" != -* ]] && build/bin/quillan-cli "$1" --help >/dev/null 2>&1; then
  exec build/bin/quillan-cli "$@"
fi
exec build/bin/quillan "$@"
