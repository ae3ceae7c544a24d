#!/usr/bin/env bash
# Fuzzes the readers of requests for a bounded time each, in the same clang build as
# scripts/fuzz.sh (build-fuzz/): the CGI request reader (query strings and urlencoded bodies,
# seeds in tests/fuzz/cgi_corpus), the FastCGI connection reader (records in any pieces) and the
# multipart/form-data reader (bodies in any pieces, seeds in tests/fuzz/multipart_corpus).
# New inputs go to build-fuzz/TARGET_corpus, a failing one to build-fuzz/artifacts.
#     scripts/fuzz-cgi.sh [SECONDS]     (20 by default, for each reader)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DWBFORMS_FUZZ=ON -DWBFORMS_BUILD_BENCHMARKS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target cgi_fuzz fastcgi_fuzz multipart_fuzz

mkdir -p build-fuzz/artifacts
for target in cgi_fuzz fastcgi_fuzz multipart_fuzz; do
  corpus=build-fuzz/${target%_fuzz}_corpus
  seeds=()
  options=()
  [ "$target" = cgi_fuzz ] && seeds=(tests/fuzz/cgi_corpus)
  [ "$target" = multipart_fuzz ] && seeds=(tests/fuzz/multipart_corpus) &&
    options=(-dict=tests/fuzz/multipart.dict)
  mkdir -p "$corpus"
  log=build-fuzz/$target.log
  if ! "build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=8192 -artifact_prefix=build-fuzz/artifacts/ -print_final_stats=1 "${options[@]}" \
      "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzzing $target failed; the input is in build-fuzz/artifacts/" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
  echo "fuzzing $target: no failure in ${seconds} s"
done
