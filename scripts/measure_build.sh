#!/usr/bin/env bash
# Measures a first build as a newcomer meets it: a fresh clone of the tree's
# HEAD, the compiler cache off, every core. Prints, for the program alone
# (./run's build) and for everything (./test's build), the wall time, the
# processor time (user + system), the peak memory of one compiler or linker
# and the page faults, then the size of build/bin. For everything it also
# says where the processor time went: every compiler and linker runs under
# GNU time, and its figures are added up by kind of step (precompiled
# headers, the program's sources, the tests', the benchmarks', moc's, the
# links; the rest is CMake's own steps, moc and copies); and it lists the
# precompiled headers with their size and how many compiles load each, and
# the debug information's size. With --test it also runs the whole suite on
# a private server, as ./test does, and prints its time.
#
#   scripts/measure_build.sh [--test] [--jobs N]
#
# Processor time depends little on the machine's load; wall time does, and
# is worth reading on an idle machine only: the load is printed before and
# after.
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
  /usr/bin/time -f '%U %S %M %R %F' -o "$log" "$@" >"$work/$label.log" 2>&1 || {
    tail -30 "$work/$label.log" >&2; echo "$label failed" >&2; exit 1; }
  end=$(date +%s.%N)
  read -r user sys peak minor major <"$log"
  awk -v l="$label" -v s="$start" -v e="$end" -v u="$user" -v y="$sys" -v p="$peak" -v f="$minor" -v m="$major" 'BEGIN {
    printf "%-10s wall %6.1f min   processor %6.1f min (user %.1f, system %.1f)   peak %.0f MB   page faults %.1f million (%d from disk)\n",
           l, (e - s) / 60, (u + y) / 60, u / 60, y / 60, p / 1024, f / 1e6, m }'
}

# Every compiler and linker of a build runs through this launcher, which
# appends its user and system seconds, peak memory, page faults and output to
# $PELM_STEP_LOG.
cat >"$work/step.sh" <<'STEP'
#!/bin/sh
out=-
prev=
for a in "$@"; do
  [ "$prev" = "-o" ] && out=$a
  prev=$a
done
exec /usr/bin/time -a -o "$PELM_STEP_LOG" -f "%U %S %M %R $out" "$@"
STEP
chmod +x "$work/step.sh"
launchers=(-DCMAKE_CXX_COMPILER_LAUNCHER="$work/step.sh" -DCMAKE_CXX_LINKER_LAUNCHER="$work/step.sh")
# mold hands the end of a link (unmapping its files) to a child that the
# build no longer waits for, whose processor time then counts nowhere.
if command -v mold >/dev/null; then
  launchers+=("-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=mold -Wl,--no-fork" "-DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=mold -Wl,--no-fork")
fi

# steps <log> <total user s> <total system s> <label>: the steps' figures by kind.
steps() {
  awk -v tu="$2" -v ts="$3" -v label="$4" '
    NF == 5 && $1 ~ /^[0-9.]+$/ {
      out = $5
      if (out ~ /\.gch$/) k = "precompiled headers"
      else if (out ~ /autogen.*\.o$/) k = "moc'"'"'s sources"
      else if (out ~ /^tests\/.*\.o$/) k = "the tests'"'"' sources"
      else if (out ~ /^bench\/.*\.o$/) k = "the benchmarks'"'"' sources"
      else if (out ~ /\.o$/) k = "the program'"'"'s sources"
      else if (out ~ /\.a$/) k = "static archives"
      else k = "links"
      n[k]++; u[k] += $1; s[k] += $2; f[k] += $4; if ($3 > p[k]) p[k] = $3
      U += $1; S += $2
    }
    END {
      printf "  %-26s %5s %9s %9s %9s %11s\n", "where (" label ")", "steps", "user min", "sys min", "peak MB", "faults (M)"
      for (k in n) printf "  %-26s %5d %9.1f %9.1f %9.0f %11.1f\n", k, n[k], u[k] / 60, s[k] / 60, p[k] / 1024, f[k] / 1e6
      printf "  %-26s %5s %9.1f %9.1f\n", "the rest", "", (tu - U) / 60, (ts - S) / 60
    }' "$1"
}

echo "machine: $(nproc) cores, $jobs jobs, load before: $(cut -d' ' -f1-3 /proc/loadavg)"
cd "$work/tree"
export PELM_STEP_LOG="$work/program.steps"
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launchers[@]}" >/dev/null
timed program cmake --build build-run -j "$jobs" --target pelm runtime_files
read -r user sys _ <"$work/program.time"
steps "$PELM_STEP_LOG" "$user" "$sys" program
rm -rf build-run
export PELM_STEP_LOG="$work/everything.steps"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launchers[@]}" >/dev/null
timed everything cmake --build build -j "$jobs"
read -r user sys _ <"$work/everything.time"
steps "$PELM_STEP_LOG" "$user" "$sys" everything
echo "precompiled headers (size, compiles that load it):"
for gch in build/CMakeFiles/pelm_pch_*/cmake_pch.hxx.gch; do
  dir=$(basename "$(dirname "$gch")")
  users=$(grep -- "-include [^ ]*/$dir/cmake_pch.hxx " build/compile_commands.json | grep -Fvc -- "c++-header" || true)
  printf "  %-28s %5.0f MB  %4d compiles\n" "${dir%.dir}" "$(( $(stat -c %s "$gch") / 1048576 ))" "$users"
done
echo "debug information: $(find build -name '*.dwo' | wc -l) .dwo files, $(du -csh $(find build -name '*.dwo') | tail -1 | cut -f1); objects: $(du -csh $(find build -name '*.o') | tail -1 | cut -f1)"
echo "build/bin: $(ls build/bin | wc -l) files, $(du -sh build/bin | cut -f1); the tree's build: $(du -sh build | cut -f1)"
if [ "$run_tests" = 1 ]; then
  start=$(date +%s)
  if PELM_BUILD_DIR=build ./test -j "$jobs" >"$work/test.log" 2>&1; then result=passed; else result=FAILED; fi
  grep -E "tests passed|tests failed" "$work/test.log" || true
  echo "tests     wall $(( ($(date +%s) - start) / 60 )) min ($result)"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
