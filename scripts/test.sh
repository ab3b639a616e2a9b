#!/usr/bin/env bash
# Builds Quorvane and runs every test: the normal build with warnings as errors, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a short bounded run of each fuzz target.
# The tests of the data on a database server run on a private PostgreSQL server started for the
# run and stopped after it (scripts/test_server.sh); a list and a report are printed through a
# private CUPS scheduler, and the Debian package is built, installed and started.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

source scripts/test_server.sh
cups_dir=$(mktemp -d)
cleanup() {
  scripts/private_cups.sh stop "$cups_dir" || true
  rm -rf "$cups_dir"
  qv_test_server_stop
}
trap cleanup EXIT
qv_test_server_start

jobs=$(nproc)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

echo "== build and test"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"
if [ -n "${QV_TEST_POSTGRES:-}" ]; then
  echo "== the same tests with each station's data on the PostgreSQL server"
  QV_TEST_ENGINE=PostgreSQL ctest --test-dir build/test --output-on-failure -j "$jobs"
fi

echo "== printing through a private CUPS scheduler"
# A list and an inventory report go to a PDF queue of a scheduler of the test's own; its pages
# are compared with the preview's. Where no scheduler can start, that is said and the rest runs.
if cups_env=$(scripts/private_cups.sh start "$cups_dir"); then
  (eval "$cups_env" && build/test/tests/test_reports --gtest_filter='*ThroughCups*' \
    --gtest_brief=1 2> >(grep -v 'Syntax Warning' >&2))
else
  echo "CUPS could not start here, so printing through it is not tested: $cups_env"
fi

echo "== the Debian package: built, installed and started under Xvfb"
./scripts/package_test.sh

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_WERROR=ON -DQV_SANITIZE=ON \
  -DQV_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "== fuzz (bounded)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_FUZZ=ON -DQV_WERROR=ON >/dev/null
cmake --build build/fuzz -j "$jobs"
fuzz_seconds=${QV_FUZZ_SECONDS:-30}
# A fixed seed makes every machine retrace the same inputs (a slower one fewer of them), so a
# clean run stays clean; QV_FUZZ_SEED=0 lets libFuzzer pick a seed for exploring.
fuzz_seed=${QV_FUZZ_SEED:-1}
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=fuzz/seeds/$name
  [ -d "$seeds" ] || seeds=
  echo "-- $name for ${fuzz_seconds}s"
  "$target" -seed="$fuzz_seed" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    -artifact_prefix=build/fuzz/ "$corpus" $seeds 2>build/fuzz/$name.log || { tail -50 build/fuzz/$name.log; exit 1; }
done
echo "all tests passed"
