#!/usr/bin/env bash
# Builds the Debian package, installs it as a user would (apt-get, its dependencies with it) and
# starts the installed program under Xvfb on an empty data folder: its frame must open, its help
# and menu entry must be in place. The package is removed again afterwards. Needs root (or sudo)
# to install; run by scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi

build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF -DQV_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target quorvanw
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quorvane_*.deb | tail -1)
echo "-- built $deb"
dpkg-deb --contents "$deb" | awk '{print $6}'

work=$(mktemp -d)
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q quorvane >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  "$(realpath "$deb")" >/dev/null
for f in /usr/bin/quorvanw /usr/share/quorvane/help/contents.html \
  /usr/share/applications/quorvane.desktop /usr/share/icons/hicolor/scalable/apps/quorvane.svg; do
  [ -e "$f" ] || { echo "not installed: $f"; exit 1; }
done
grep -q '^Exec=quorvanw' /usr/share/applications/quorvane.desktop
# Every library the installed program needs is found, its own print-preview library among them.
if ldd /usr/bin/quorvanw | grep -q 'not found'; then
  echo "the installed program misses libraries:"
  ldd /usr/bin/quorvanw | grep 'not found'
  exit 1
fi
ldd /usr/bin/quorvanw | grep -q libzantrp16 || { echo "the program is not linked to its library"; exit 1; }

# Started as the menu entry starts it, in a display of its own, on a data folder of its own.
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; cleanup' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
mkdir -p "$work/data"
(cd "$work" && QT_QPA_PLATFORM=xcb quorvanw --data "$work/data" >"$work/run.log" 2>&1) &
pid=$!
opened=
for _ in $(seq 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Quorvane"'; then opened=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$opened" ]; then
  echo "the installed program did not open its frame:"
  cat "$work/run.log"
  exit 1
fi
# The frame opened on the data folder, whose database the program made there.
for _ in $(seq 50); do [ -n "$(ls -A "$work/data")" ] && break; sleep 0.1; done
[ -n "$(ls -A "$work/data")" ] || { echo "the program made no database in its data folder"; exit 1; }
echo "-- the installed program opened its frame on $DISPLAY"
