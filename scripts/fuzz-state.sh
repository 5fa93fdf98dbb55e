#!/usr/bin/env bash
# Fuzzes the state restore of the VORN Send and the VORN Receiver (the saved
# state of all four plug-ins goes through the same reader) with libFuzzer for
# a bounded time each:
#   scripts/fuzz-state.sh [SECONDS]      (default 60, or FUZZ_SECONDS)
# Builds a clang build of its own (build-fuzz/, or FUZZ_BUILD_DIR) with
# AddressSanitizer, seeds the corpus with states the processor saves itself,
# and exits non-zero when the fuzzer finds a crash, a hang or a broken
# invariant; the offending input is left in <build>/fuzz-findings/.
# Not part of scripts/test.sh: compiling the framework a second time with
# clang takes several minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${FUZZ_SECONDS:-60}}
dir=${FUZZ_BUILD_DIR:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_PREFIX_PATH=/opt/juce-8.0.6 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_FUZZ=ON \
  -DTARNWICK_SANITIZE=address,fuzzer-no-link >/dev/null
cmake --build "$dir" --target send_state_fuzzer receiver_state_fuzzer send_state_seeds

findings="$dir/fuzz-findings"
seeds="$dir/fuzz-corpus/seeds"
mkdir -p "$findings" "$seeds"
"$dir/tests/fuzz/send_state_seeds" "$seeds"

run() { # fuzzer corpus
  local fuzz=("$dir/tests/fuzz/$1" "$2" "$seeds"
    -max_total_time="$seconds" -timeout=10 -print_final_stats=1
    -dict=tests/fuzz/send-state.dict -artifact_prefix="$findings/$1-")
  # The processors map the user's level bus and counters; thousands of
  # restores a second would disturb plug-ins and tests running meanwhile, so
  # the fuzzer gets a private /dev/shm where the system allows one.
  if unshare --user --map-root-user --mount true 2>/dev/null; then
    unshare --user --map-root-user --mount sh -c 'mount -t tmpfs tmpfs /dev/shm && exec "$@"' \
      fuzz "${fuzz[@]}"
  else
    echo "fuzz-state.sh: no private /dev/shm here; the fuzzer uses the real shared objects" >&2
    "${fuzz[@]}"
  fi
}

for harness in send_state_fuzzer receiver_state_fuzzer; do
  corpus="$dir/fuzz-corpus/$harness"
  mkdir -p "$corpus"
  run "$harness" "$corpus"
done
