#!/usr/bin/env bash
# Sets up (packages, both builds) and runs every test: the normal build's
# tests, then the model's tests again under address and undefined sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh --sanitize
jobs=$(nproc)
ctest --test-dir build --output-on-failure -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
