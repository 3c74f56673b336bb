#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)"

echo "Built. The viewer is not assembled yet: this command will run the sample CD's setup (build/cd/setup), which starts the viewer."
