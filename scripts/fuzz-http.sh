#!/usr/bin/env bash
# Fuzzes the HTTP request reader of the designer's server for a bounded time, in the same clang
# build as scripts/fuzz.sh (build-fuzz/), from the seed corpus in tests/fuzz/http_corpus. New
# inputs go to build-fuzz/http_corpus, a failing one to build-fuzz/artifacts.
#     scripts/fuzz-http.sh [SECONDS]     (10 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DWBFORMS_FUZZ=ON -DWBFORMS_BUILD_BENCHMARKS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target http_request_fuzz

mkdir -p build-fuzz/http_corpus build-fuzz/artifacts
log=build-fuzz/http_fuzz.log
if ! build-fuzz/tests/fuzz/http_request_fuzz -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=4096 -dict=tests/fuzz/http.dict \
    -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 \
    build-fuzz/http_corpus tests/fuzz/http_corpus >"$log" 2>&1; then
  tail -n 60 "$log"
  echo "fuzzing the HTTP request reader failed; the input is in build-fuzz/artifacts/" >&2
  exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
echo "fuzzing the HTTP request reader: no failure in ${seconds} s"
