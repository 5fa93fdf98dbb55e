#!/usr/bin/env bash
# Fuzzes the saved state of the plug-ins with libFuzzer, for a bounded time per
# fuzzer:
#   scripts/fuzz-state.sh [SECONDS]      (default 60, or FUZZ_SECONDS)
# Two fuzzers call the VORN Send's and the VORN Receiver's setStateInformation
# directly; four more load each built module (in a sanitizer build of its own)
# through the test host and hand it whole VST3 component states, so the bytes
# go through the framework's VST3 wrapper first.
# Builds a clang build of its own (build-fuzz/, or FUZZ_BUILD_DIR) with
# AddressSanitizer, seeds each corpus with states the processors and modules
# save themselves, and exits non-zero when a fuzzer finds a crash, a hang or a
# broken invariant; the offending input is left in <build>/fuzz-findings/.
# Not part of scripts/test.sh, which replays the same seeds through the same
# checks in the normal build: compiling the framework a second time with clang
# takes several minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${FUZZ_SECONDS:-60}}
dir=${FUZZ_BUILD_DIR:-build-fuzz}
processor_fuzzers=(send_state_fuzzer receiver_state_fuzzer)
component_fuzzers=(send_vorn receiver_vorn send receiver)

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_PREFIX_PATH=/opt/juce-8.0.6 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_FUZZ=ON \
  -DTARNWICK_SANITIZE=address,fuzzer-no-link >/dev/null
cmake --build "$dir" --target send_state_seeds component_state_seeds "${processor_fuzzers[@]}" \
  "${component_fuzzers[@]/%/_component_state_fuzzer}"

findings="$dir/fuzz-findings"
seeds="$dir/fuzz-corpus/seeds"
rm -rf "$seeds"
mkdir -p "$findings" "$seeds"

isolated() { # command...
  # The plug-ins map the user's level bus and counters; thousands of restores
  # a second would disturb plug-ins and tests running meanwhile, so everything
  # here gets a private /dev/shm where the system allows one.
  if unshare --user --map-root-user --mount true 2>/dev/null; then
    unshare --user --map-root-user --mount sh -c 'mount -t tmpfs tmpfs /dev/shm && exec "$@"' \
      fuzz "$@"
  else
    "$@"
  fi
}
unshare --user --map-root-user --mount true 2>/dev/null ||
  echo "fuzz-state.sh: no private /dev/shm here; the fuzzers use the real shared objects" >&2

# The seed programs end without tearing down every framework singleton.
ASAN_OPTIONS=detect_leaks=0 isolated "$dir/tests/fuzz/send_state_seeds" "$seeds/processor"
ASAN_OPTIONS=detect_leaks=0 isolated "$dir/tests/fuzz/component_state_seeds" "$seeds/component"

run() { # fuzzer seeds
  local corpus="$dir/fuzz-corpus/$1"
  mkdir -p "$corpus"
  isolated "$dir/tests/fuzz/$1" "$corpus" "$2" -max_total_time="$seconds" -timeout=10 \
    -print_final_stats=1 -dict=tests/fuzz/state.dict -artifact_prefix="$findings/$1-"
}

for fuzzer in "${processor_fuzzers[@]}"; do
  run "$fuzzer" "$seeds/processor"
done
for module in "${component_fuzzers[@]}"; do
  run "${module}_component_state_fuzzer" "$seeds/component/${module//_/-}"
done
