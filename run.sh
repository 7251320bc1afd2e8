#!/usr/bin/env bash
# Installs what is missing, builds, and starts Fleet Upkeep.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
build_dir=${FU_BUILD_DIR:-build}
exec "$build_dir/bin/fleet-upkeep" "$@"
