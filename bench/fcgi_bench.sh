#!/usr/bin/env bash
# The FastCGI process of 'wbforms cgi examples/order.dfm' against the smallest FastCGI
# responder (bench/minimal_fcgi.cpp, libfcgi's accept loop writing the same bytes), straight
# over their sockets with bench/fcgi_load: on a connection each keeps, then with a new
# connection for every request; then on a kept connection with every request asking for a
# quantity of its own, so that 'wbforms cgi' makes every page anew instead of answering from
# the pages it keeps. Prints the rates and the CPU time per request as ratios, with their spread
# over the rounds.
#     bench/fcgi_bench.sh [SECONDS] [ROUNDS] [BUILD]      (2, 5 and build/ by default)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-2}
rounds=${2:-5}
build=$(realpath "${3:-build}")
run=$(mktemp -d /tmp/wbforms-fcgi-bench.XXXXXX)
trap 'rm -rf "$run"' EXIT

# The very bytes the FastCGI process answers bench/fcgi_load's request with.
REQUEST_METHOD=GET QUERY_STRING='Name=Ada+Lovelace&Quantity=3' SCRIPT_NAME=/order.dfm \
  SERVER_PROTOCOL=HTTP/1.1 "$build/tools/wbforms" cgi examples/order.dfm </dev/null >"$run/response"
echo "the response: $(stat -c %s "$run/response") bytes"

wbforms="$build/tools/wbforms cgi examples/order.dfm"
minimal="$build/bench/minimal_fcgi $run/response"
echo "== kept connections (the first line's rate and CPU time as ratios to the second's)"
"$build/bench/fcgi_load" "$seconds" "$rounds" "$wbforms" "$minimal"
echo "== a new connection for every request"
"$build/bench/fcgi_load" --connect-each "$seconds" "$rounds" "$wbforms" "$minimal"
echo "== kept connections, every request a page of its own"
"$build/bench/fcgi_load" --distinct "$seconds" "$rounds" "$wbforms" "$minimal"
