#!/usr/bin/env bash
# Compares a benchmark of two trees, each on its own schema:
#
#   scripts/compare_trees.sh TREE_A TREE_B ROUNDS BENCH [ARGUMENTS ...]
#   e.g. scripts/compare_trees.sh ~/pelm-before ~/pelm-after 3 bench_sale_invoice 60 6 200000
#
# Runs TREE/build/bin/BENCH of both trees in turn, ROUNDS times each (A then
# B, then B then A, ...), on the test server of this shell: start one with
# `build/bin/pelm_test_server start <folder>` and export what it prints.
# Every data file of a test or benchmark is cloned from the server's template
# file, which the first program to find it missing makes from its own tree's
# creation scripts; this script drops the template before each run, so that
# each tree's benchmark runs on the schema its own tree makes (left alone,
# the first tree's template would serve both, and only the clients would be
# compared). Kept benchmark files (PELM_BENCH_KEEP) are not used, for the
# same reason. Each run's output goes to BENCH.<round>.<A|B>.log here.
set -euo pipefail

if [ "$#" -lt 4 ]; then
  echo "usage: $0 TREE_A TREE_B ROUNDS BENCH [ARGUMENTS ...]" >&2
  exit 2
fi
tree_a=$1 tree_b=$2 rounds=$3 bench=$4
shift 4
args=("$@")
: "${PELM_TEST_PGHOST:?start a test server (build/bin/pelm_test_server start <folder>) and export what it prints}"
unset PELM_BENCH_KEEP

for tree in "$tree_a" "$tree_b"; do
  [ -x "$tree/build/bin/$bench" ] || { echo "$tree/build/bin/$bench is not built" >&2; exit 2; }
done

# Older trees name their template pelm_template; newer ones name it by the
# rules they make (pelm_template_<digest>). Every one is dropped.
drop_template() {
  local psql_args=(-X -q -v ON_ERROR_STOP=1 -h "$PELM_TEST_PGHOST" -p "${PELM_TEST_PGPORT:-5432}"
                   -U "${PELM_TEST_PGUSER:-SYSTEM}" -d postgres)
  local name
  for name in $(psql "${psql_args[@]}" -At -c "select datname from pg_database where datname like 'pelm\_template%'"); do
    PGOPTIONS="-c client_min_messages=warning" psql "${psql_args[@]}" -c "drop database if exists \"$name\" with (force)"
  done
}

run() {  # run <round> <A|B> <tree>
  drop_template
  echo "round $1, tree $2 ($3)"
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$3/build/bin/$bench" "${args[@]}" >"$bench.$1.$2.log" 2>&1 ||
    echo "  ended with status $? (see $bench.$1.$2.log)"
}

for ((round = 1; round <= rounds; round++)); do
  if ((round % 2)); then
    run "$round" A "$tree_a"; run "$round" B "$tree_b"
  else
    run "$round" B "$tree_b"; run "$round" A "$tree_a"
  fi
done
drop_template
