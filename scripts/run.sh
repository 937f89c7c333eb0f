#!/usr/bin/env bash
# Installs what is missing, builds, and starts the desktop program on the bundled example root.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target leitkern leitkern-cli
exec build/dev/bin/leitkern --root examples/instruction-root "$@"
