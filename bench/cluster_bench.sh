#!/usr/bin/env bash
# Requests per second through a lighttpd front end with one and with two FastCGI back ends,
# each back end in a network namespace of its own and bound to one CPU with taskset (back end 1
# to CPU 0, back end 2 to CPU 1), as a ratio; for /fcgi-forms/order.dfm ('wbforms cgi
# --listen') and /fcgi/order (the order program with WBFORMS_LISTEN). Two front ends run side by
# side, one balancing over back end 1 only, one over both, and the loads take turns on them,
# round after round, so that a change in the machine's load does not make the ratio.
#     bench/cluster_bench.sh [SECONDS] [ROUNDS] [BUILD]
# Each load is bounded: wrk -t2 -c8 for SECONDS (3 by default), in ROUNDS rounds (3 by default),
# inside the front end's namespace (scripts/cluster.sh); the build is build/ unless BUILD names
# another. Needs root; the front end and wrk are not bound, so on a machine of two CPUs they
# take time from the back ends and the ratio stays below 2.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3}
rounds=${2:-3}
build=$(realpath "${3:-build}")
source scripts/cluster.sh

if reason=$(cluster_unavailable); then
  echo "cluster benchmark not run: $reason" >&2
  exit 1
fi
command -v wrk >/dev/null || { echo "wrk is not installed" >&2; exit 1; }

export WBFORMS_ROOT=$(pwd) WBFORMS_RUN
WBFORMS_RUN=$(mktemp -d /tmp/wbforms-cluster-bench.XXXXXX)
mkdir -p "$WBFORMS_RUN/htdocs"
trap 'cluster_cleanup; rm -rf "$WBFORMS_RUN"' EXIT
trap 'exit 1' INT TERM

cluster_setup 2
cluster_start_backend 1 "$build" 0
cluster_start_backend 2 "$build" 1
for backends in 1 2; do
  cluster_front_config $((8080 + backends)) "$backends" >"$WBFORMS_RUN/front-$backends.conf"
  cluster_run front lighttpd -D -f "$WBFORMS_RUN/front-$backends.conf"
  cluster_wait_listening front 127.0.0.1 $((8080 + backends))
done

# Requests per second of one address; a load with failed or non-2xx answers stops the run.
rate() {
  local url=http://127.0.0.1:$1$2 out
  cluster_exec front curl -sf -o /dev/null "$url" || { echo "$url does not answer" >&2; exit 1; }
  out=$(cluster_exec front wrk -t2 -c8 -d"${seconds}s" "$url")
  if grep -q -E 'Non-2xx|Socket errors' <<<"$out"; then
    echo "$out" >&2
    exit 1
  fi
  awk '/^Requests\/sec:/ {print $2}' <<<"$out"
}

paths=(/fcgi-forms/order.dfm /fcgi/order)
declare -A one two ratios
for ((round = 1; round <= rounds; ++round)); do
  for path in "${paths[@]}"; do
    a=$(rate 8081 "$path")
    b=$(rate 8082 "$path")
    one[$path]+="$a "
    two[$path]+="$b "
    ratios[$path]+="$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f", b / a}') "
  done
done

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
spread() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END {printf "%.2f to %.2f", lo, hi}'; }
echo "requests per second through the front end, median of $rounds rounds of ${seconds} s"
printf '%-24s %12s %12s   %s\n' address "1 back end" "2 back ends" "ratio (spread over the rounds)"
for path in "${paths[@]}"; do
  printf '%-24s %12.0f %12.0f   %.2f (%s)\n' "$path" "$(median "${one[$path]}")" \
    "$(median "${two[$path]}")" "$(median "${ratios[$path]}")" "$(spread "${ratios[$path]}")"
done
