#!/usr/bin/env bash
# Sets up and starts Tallix.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
exec build/bin/tallix "$@"
