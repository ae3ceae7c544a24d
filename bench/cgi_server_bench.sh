#!/usr/bin/env bash
# Requests per second through lighttpd on 127.0.0.1, measured with wrk in one run:
#   (b) 'wbforms cgi' on examples/order.dfm as a CGI program, against the smallest CGI program
#       (bench/minimal_cgi.c, built by cc with its default dynamic linking), as a ratio;
#   (c) the same form through one 'wbforms cgi' FastCGI process, as a ratio to (b);
#   (d) (c) against the same process reading the form file for every request (--reload): what
#       keeping the read form saves;
# and the example order program both ways, for reference. Then (d) once more with no web server
# in between (bench/fcgi_load starts the two 'wbforms cgi' processes on Unix sockets, as a web
# server does, and talks FastCGI to them on a kept connection each), with the CPU time each
# process spends per request. Given the build directory of an earlier version as EARLIER, last
# the FastCGI process against that version's, with a new connection for every request (which a
# responder of any version serves), side by side.
#     bench/cgi_server_bench.sh [SECONDS] [ROUNDS] [BUILD] [EARLIER]
# Each load is bounded: wrk -t2 -c8 for SECONDS (3 by default) on the loopback address only, in
# ROUNDS rounds (3 by default); the build is build/ unless BUILD names another.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3}
rounds=${2:-3}
build=$(realpath "${3:-build}")
earlier=${4:+$(realpath "$4")}

run=$(mktemp -d /tmp/wbforms-bench.XXXXXX)
# shellcheck source=tests/support/lighttpd.sh
source tests/support/lighttpd.sh
cleanup() {
  stop_server
  rm -rf "$run"
}
trap cleanup EXIT

cc -O2 -o "$run/minimal_cgi" bench/minimal_cgi.c
mkdir -p "$run/htdocs/images"
port=$(free_port)
export WBFORMS_PORT=$port WBFORMS_ROOT=$(pwd) WBFORMS_BUILD=$build WBFORMS_RUN=$run
export WBFORMS_ERRORLOG=$run/error.log
start_server "$port" "$run/lighttpd.log" lighttpd -D -f bench/cgi_server.conf

if ldd "$build/tools/wbforms" >/dev/null 2>&1; then
  echo "wbforms command, dynamic libraries: $(ldd "$build/tools/wbforms" | awk '{print $1}' | tr '\n' ' ')"
else
  echo "wbforms command: statically linked"
fi

# Requests per second of one address; a load with failed or non-2xx answers stops the run.
rate() {
  local url=http://127.0.0.1:$port$1 out
  curl -sf -o /dev/null "$url" || { echo "$url does not answer" >&2; cat "$run/error.log" >&2; exit 1; }
  out=$(wrk -t2 -c8 -d"${seconds}s" "$url")
  if grep -q -E 'Non-2xx|Socket errors' <<<"$out"; then
    echo "$out" >&2
    exit 1
  fi
  awk '/^Requests\/sec:/ {print $2} / requests in / {print $1 > "'"$run/count"'"}' <<<"$out"
}

# The CPU time, in clock ticks, that the server's FastCGI 'wbforms cgi' process has used so far:
# the one started with --reload when $1 is "reload", the other one otherwise. Unlike the rates,
# the time per request hardly depends on what else the machine is doing.
ticks() {
  local pid
  pid=$(ps --ppid "$server" -o pid=,args= |
    awk -v reload="$1" '/wbforms cgi/ && (($0 ~ /--reload/) == (reload == "reload")) {print $1; exit}')
  awk '{print $14 + $15}' "/proc/$pid/stat"
}

# The loads take turns, round after round, so that a change in the machine's load between two
# of them does not make the ratios; each figure is the median of the rounds.
names=(minimal cgi fastcgi reload program_cgi program_fastcgi)
addresses=(/cgi-bin/minimal /forms/order.dfm /fcgi-forms/order.dfm /fcgi-reload/order.dfm
           /cgi-bin/order /fcgi/order)
declare -A rates cpu
kept= cpu_ratios= cpu_cached= cpu_reload=
for ((round = 1; round <= rounds; ++round)); do
  for i in "${!names[@]}"; do
    before=$(ticks "${names[i]}")
    rates[${names[i]}]+="$(rate "${addresses[i]}") "
    if [[ ${names[i]} == fastcgi || ${names[i]} == reload ]]; then
      cpu[${names[i]}]=$(awk -v t=$(($(ticks "${names[i]}") - before)) -v n="$(cat "$run/count")" \
        -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.1f", t / hz * 1e6 / n}')
    fi
  done
  cpu_ratios+="$(awk -v c="${cpu[fastcgi]}" -v r="${cpu[reload]}" 'BEGIN {printf "%.3f", c / r}') "
  cpu_cached+="${cpu[fastcgi]} " cpu_reload+="${cpu[reload]} "
  # The two ways of the same process, each round's own ratio, for the spread.
  kept+="$(awk -v f="$(awk '{print $NF}' <<<"${rates[fastcgi]}")" \
               -v r="$(awk '{print $NF}' <<<"${rates[reload]}")" 'BEGIN {printf "%.3f", f / r}') "
done
median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
spread() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END {printf "%.2f to %.2f", lo, hi}'; }

awk -v m="$(median "${rates[minimal]}")" -v c="$(median "${rates[cgi]}")" \
    -v f="$(median "${rates[fastcgi]}")" -v pc="$(median "${rates[program_cgi]}")" \
    -v pf="$(median "${rates[program_fastcgi]}")" -v rounds="$rounds" \
    -v r="$(median "${rates[reload]}")" -v k="$(median "$kept")" -v ks="$(spread "$kept")" 'BEGIN {
  printf "requests per second, median of %d rounds\n", rounds
  printf "%-44s %8.0f\n", "minimal C program, CGI", m
  printf "%-44s %8.0f   %.2f x minimal (target >= 0.8)\n", "wbforms cgi examples/order.dfm, CGI", c, c / m
  printf "%-44s %8.0f   %.1f x CGI (target >= 10)\n", "wbforms cgi examples/order.dfm, FastCGI", f, f / c
  printf "%-44s %8.0f   FastCGI above: %.2f x this (%s; target >= 1.5)\n", "  the same, reading the form for every request", r, k, ks
  printf "%-44s %8.0f\n", "examples/order_cgi, CGI", pc
  printf "%-44s %8.0f\n", "examples/order_cgi, FastCGI", pf
}'
printf "CPU time of the FastCGI process per request: %s us reading the form once, %s us for every\n" \
  "$(median "$cpu_cached")" "$(median "$cpu_reload")"
printf "request: %.2f of it (rounds: %s)\n" "$(median "$cpu_ratios")" "$(spread "$cpu_ratios")"

# (d) straight to the FastCGI processes: lighttpd and wrk no longer share the two cores with them.
echo "straight over FastCGI, no web server (the form read once, then for every request):"
"$build/bench/fcgi_load" "$seconds" "$rounds" "$build/tools/wbforms cgi examples/order.dfm" \
  "$build/tools/wbforms cgi examples/order.dfm --reload"

if [[ -n $earlier ]]; then
  echo "straight over FastCGI, this build against $earlier, a new connection for every request:"
  "$build/bench/fcgi_load" --connect-each "$seconds" "$rounds" \
    "$build/tools/wbforms cgi examples/order.dfm" "$earlier/tools/wbforms cgi examples/order.dfm"
fi
