#!/usr/bin/env bash
# Runs every test: the main build's suite (unit, multi-process, plug-ins loaded
# as VST3 bundles, their editors in X windows under Xvfb, Steinberg's
# validator), then the level bus again under ThreadSanitizer and under
# AddressSanitizer with UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
# Every test program takes a shared-memory namespace of its own (see
# tests/support/TestNamespace.cpp), apart from any session of the user's (a DAW
# with these plug-ins open) and from the other tests running beside it.
cmake --build build
(cd build && ctest --output-on-failure -j "$jobs" -LE display)
# Tests labelled display open plug-in editors in real X11 windows: on a virtual X
# server of their own (with XTest, for real pointer input), whatever DISPLAY says.
(cd build && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs" -L display)

for sanitizer in thread address,undefined; do
  dir="build-${sanitizer%%,*}"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_PREFIX_PATH=/opt/juce-8.0.6 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARNWICK_BUS_ONLY=ON "-DTARNWICK_SANITIZE=$sanitizer" >/dev/null
  cmake --build "$dir"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
done
