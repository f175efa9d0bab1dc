#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tessaly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -x build/app/tessaly ]; then
  exec build/app/tessaly "$@"
fi
# Until the dialog exists: compile the example style with the batch compiler.
build/tools/tessaly-style compile examples/sample/sample.json -o build/sample.style --verbose
echo "Wrote build/sample.style"
