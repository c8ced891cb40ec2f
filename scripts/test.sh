#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, runs the suites that need no
# page engine once more under AddressSanitizer, LeakSanitizer and UBSan, then gives the fuzzers a
# short run. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc)
# Warnings are errors where VQX_WERROR=ON (CI sets it).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQX_WERROR="${VQX_WERROR:-OFF}"
cmake --build build -j"$jobs"

# QtWebEngine refuses its sandbox as root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QT_QPA_PLATFORM=offscreen
(cd build && ctest --output-on-failure -j"$jobs" --timeout 600)

# The sanitized run. The default suites cover the core, the protocol, the session logic, the
# conversation pieces and quorvixd, which build without the frame and the page engine; the
# frame's suites would nearly double the build time (13 -> 24 minutes from scratch on 2 cores).
# VQX_SANITIZE_SUITES names other suites, "all" takes every suite and "none" skips the run.
# Both ways run with the same options: what a single suite needs beyond them is built into
# that suite (tests/sanitizers/).
default_suites="test_core test_protocol test_session test_transcript test_talk test_userlist
  test_tls_client test_quorvixd_units test_quorvixd_protocol test_quorvixd_web test_quorvixd_endtoend
  test_quorvixd_faults test_web_server"
suites=${VQX_SANITIZE_SUITES:-$default_suites}
if [ "$suites" != none ]; then
  sanitizer_dir="$PWD/tests/sanitizers"
  export ASAN_OPTIONS="detect_leaks=1"
  export LSAN_OPTIONS="suppressions=$sanitizer_dir/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$sanitizer_dir/ubsan.supp"
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVQX_SANITIZE=address,undefined -DVQX_BUILD_BENCH=OFF
  if [ "$suites" = all ]; then
    cmake --build build-asan -j"$jobs"
    (cd build-asan && ctest --output-on-failure -j"$jobs" --timeout 900)
  else
    # shellcheck disable=SC2086
    cmake --build build-asan -j"$jobs" --target $suites
    for suite in $suites; do
      binary=$(find build-asan/tests -type f -name "$suite" -perm -u+x | head -n 1)
      [ -n "$binary" ] || { echo "No sanitized suite $suite"; exit 1; }
      echo "Sanitized: $suite"
      "$binary" --gtest_brief=1
    done
  fi
fi

fuzz_seconds=${VQX_FUZZ_SECONDS:-60}
if [ "$fuzz_seconds" -gt 0 ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVQX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build-fuzz -j"$jobs"
  for target in build-fuzz/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus=$(mktemp -d)
    seeds="fuzz/corpus/${name#fuzz_}"
    [ -d "$seeds" ] && cp -r "$seeds/." "$corpus/"
    echo "Fuzzing $name for ${fuzz_seconds}s"
    "$target" -max_total_time="$fuzz_seconds" -max_len=8192 -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
    rm -rf "$corpus"
  done
fi
echo "All tests passed."
