#!/usr/bin/env bash
# Builds Quorvane and starts it on the data in the current directory: the embedded database there
# is created on first use. Further arguments go to the program (quorvanw [--data DIR]).
set -euo pipefail
data_dir=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QV_BUILD_DIR:-$root/build/run}
"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=OFF \
  -DQV_BENCH=OFF >/dev/null
cmake --build "$build" --target quorvanw
exec "$build/shell/quorvanw" --data "$data_dir" "$@"
