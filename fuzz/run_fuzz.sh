#!/usr/bin/env bash
# Runs the fuzz targets of a fuzz build one after the other, each for the
# given number of seconds, on a working copy of its corpus (the corpus in
# the repository stays as it is). Stops with status 1 at the first target
# that crashes, leaks or hangs; its output and the input are kept in the
# work directory.
#   run_fuzz.sh <fuzz build directory> <seconds> [reader...]
set -u
build="$1"
secs="$2"
shift 2
src="$(cd "$(dirname "$0")" && pwd)"
readers=("$@")
if [ ${#readers[@]} -eq 0 ]; then
  readers=(config psys script curve cubemap ply image scene3ds sync)
fi
export LSAN_OPTIONS="suppressions=$src/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
work="${FUZZ_WORK_DIR:-$build/fuzz-work}"
mkdir -p "$work"
status=0
for r in "${readers[@]}"; do
  exe="$build/fuzz/${r}_fuzz"
  if [ ! -x "$exe" ]; then
    echo "run_fuzz: $exe is missing (build the fuzz_targets target)" >&2
    exit 1
  fi
  corpus="$work/corpus-$r"
  mkdir -p "$corpus"
  log="$work/$r.log"
  # The seeds first on their own: every one must run clean.
  if ! "$exe" -runs=0 -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$work/$r-" \
      "$src/corpus/$r" >"$log" 2>&1; then
    echo "run_fuzz: $r fails on its seed corpus; see $log" >&2
    tail -n 30 "$log" >&2
    status=1
    continue
  fi
  if ! "$exe" -max_total_time="$secs" -rss_limit_mb=2048 -timeout=10 \
      -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$work/$r-" \
      "$corpus" "$src/corpus/$r" >"$log" 2>&1; then
    echo "run_fuzz: $r found a fault; see $log" >&2
    tail -n 30 "$log" >&2
    status=1
    continue
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)
  echo "$r: ${secs}s, $execs runs, $cov"
done
exit $status
