#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests, benchmarks or tools), and
# starts Fleet Upkeep.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh program
build_dir=${FU_BUILD_DIR:-build}
# The program folder is the default data folder: give it the delivered databases
# when it holds none (existing ones are never overwritten).
release/install-data.sh "$build_dir/bin"
exec "$build_dir/bin/fleet-upkeep" "$@"
