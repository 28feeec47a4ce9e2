#!/usr/bin/env bash
# Measures a first build as a newcomer meets it: a fresh clone of the tree's
# HEAD, the compiler cache off, every core. Prints, for the program alone
# (./run's build) and for everything (./test's build), the wall time, the
# processor time (user + system) and the peak memory of one compiler or
# linker, then the size of build/bin. With --test it also runs the whole
# suite on a private server, as ./test does, and prints its time.
#
#   scripts/measure_build.sh [--test] [--jobs N]
#
# Run it on an idle machine: every figure moves with the machine's load,
# which it prints before and after.
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests=0
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --test) run_tests=1 ;;
    --jobs) shift; jobs=$1 ;;
    *) echo "usage: $0 [--test] [--jobs N]" >&2; exit 2 ;;
  esac
  shift
done

source scripts/common.sh
install_packages

work=$(mktemp -d /tmp/pelm-measure-XXXXXX)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
git clone -q --no-hardlinks . "$work/tree"
export CCACHE_DISABLE=1

# timed <label> <command...>: runs the command under GNU time and prints one line.
timed() {
  local label=$1; shift
  local log="$work/$label.time"
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f '%U %S %M' -o "$log" "$@" >"$work/$label.log" 2>&1 || {
    tail -30 "$work/$label.log" >&2; echo "$label failed" >&2; exit 1; }
  end=$(date +%s.%N)
  read -r user sys peak <"$log"
  awk -v l="$label" -v s="$start" -v e="$end" -v u="$user" -v y="$sys" -v p="$peak" 'BEGIN {
    printf "%-10s wall %6.1f min   processor %6.1f min (user %.1f, system %.1f)   peak %.0f MB\n",
           l, (e - s) / 60, (u + y) / 60, u / 60, y / 60, p / 1024 }'
}

echo "machine: $(nproc) cores, $jobs jobs, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
cd "$work/tree"
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
timed program cmake --build build-run -j "$jobs" --target pelm runtime_files
rm -rf build-run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
timed everything cmake --build build -j "$jobs"
echo "build/bin: $(ls build/bin | wc -l) files, $(du -sh build/bin | cut -f1); the tree's build: $(du -sh build | cut -f1)"
if [ "$run_tests" = 1 ]; then
  start=$(date +%s)
  if PELM_BUILD_DIR=build ./test -j "$jobs" >"$work/test.log" 2>&1; then result=passed; else result=FAILED; fi
  grep -E "tests passed|tests failed" "$work/test.log" || true
  echo "tests     wall $(( ($(date +%s) - start) / 60 )) min ($result)"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
