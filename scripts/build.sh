#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (once) and builds the plug-ins, tools and tests.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -eq 0 ]; then
  scripts/setup.sh
else
  sudo scripts/setup.sh
fi

cmake -S . -B build -G Ninja -DCMAKE_PREFIX_PATH=/opt/juce-8.0.6 -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
