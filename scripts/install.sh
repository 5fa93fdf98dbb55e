#!/usr/bin/env bash
# Installs the four plug-ins into the per-user VST3 folder, where Linux hosts look
# for them: ~/.vst3, or the folder given. Brings the bundles up to date first.
# Needs no root.
set -euo pipefail
cd "$(dirname "$0")/.."

destination=${1:-$HOME/.vst3}
if [ ! -f build/CMakeCache.txt ]; then
  echo "install.sh: nothing built yet; run scripts/build.sh first" >&2
  exit 1
fi
cmake --build build --target vst3-bundles
cmake --install build --component vst3 --prefix "$destination"
