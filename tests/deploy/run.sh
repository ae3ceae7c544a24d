#!/usr/bin/env bash
# The arrangement of several machines on this one: a lighttpd front end balancing /fcgi-forms/
# and /fcgi/order over two FastCGI back ends ('wbforms cgi --listen' and the order program with
# WBFORMS_LISTEN), each in a network namespace of its own (scripts/cluster.sh). Checks that
#   - both back ends answer requests;
#   - a POSTed order shows its chart, carried in a data: address, from either back end;
#   - when a back end is killed under load only the requests in flight fail, and every later
#     request is answered by the other; started again, it takes requests again;
#   - a back end that dies in the middle of a request costs that request only;
#   - a SIGTERM ends a back end with status 0;
#   - a body too large, or no back end at all, gives the front end's error for that request
#     only.
# Skipped (status 77) where namespaces cannot be made. Every namespace and process it made is
# gone when it ends, whichever way it ends.
#     tests/deploy/run.sh [BUILD]      (build/ by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
source scripts/cluster.sh

if reason=$(cluster_unavailable); then
  echo "deploy test skipped: $reason"
  exit 77
fi

export WBFORMS_ROOT=$(pwd) WBFORMS_RUN
WBFORMS_RUN=$(mktemp -d /tmp/wbforms-deploy.XXXXXX)
mkdir -p "$WBFORMS_RUN/htdocs"
finish() {
  local status=$?
  cluster_cleanup
  if [[ $status -ne 0 ]]; then
    for log in "$WBFORMS_RUN"/*.log; do echo "--- $log" >&2; cat "$log" >&2; done
  fi
  rm -rf "$WBFORMS_RUN"
}
trap finish EXIT
trap 'exit 1' INT TERM  # so that the EXIT trap cleans up then too

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
check() {
  echo "ok: $*"
}

cluster_setup 2
cluster_start_backend 1 "$build"
cluster_start_backend 2 "$build"
cluster_front_config 8080 2 >"$WBFORMS_RUN/front.conf"
cluster_run front lighttpd -D -f "$WBFORMS_RUN/front.conf"
front=$cluster_last_pid
cluster_wait_listening front 127.0.0.1 8080

# The HTTP status of one request through the front end; further arguments go to curl.
status_of() {
  local path=$1
  shift
  cluster_exec front curl -s -o /dev/null -w '%{http_code}' --max-time 20 "$@" \
    "http://127.0.0.1:8080$path" || true
}
# N requests of PATH; the statuses that were not 200, one per line.
failures_of() {
  local path=$1 count=$2 i code
  for ((i = 0; i < count; ++i)); do
    code=$(status_of "$path")
    [[ $code == 200 ]] || echo "$code"
  done
}
connections() { cluster_connections "b$1"; }

# --- Both back ends answer.
before1=$(connections 1) before2=$(connections 2)
for path in /fcgi-forms/order.dfm /fcgi-forms/feedback.dfm /fcgi/order; do
  bad=$(failures_of "$path" 10)
  [[ -z $bad ]] || fail "$path answered: $bad"
done
served1=$(($(connections 1) - before1)) served2=$(($(connections 2) - before2))
((served1 >= 3 && served2 >= 3)) || fail "30 requests, back end 1 took $served1, back end 2 $served2"
check "30 requests answered, back end 1 took $served1 and back end 2 $served2"

# --- A POSTed order shows its chart from either back end.
order='step=2&name=Ann&quantity=30&size=l&colours=red&colours=blue&shipping=express'
chart_from() {
  local page=$WBFORMS_RUN/confirmation.html gif
  # The order is answered with a redirect to its confirmation, which curl follows with a GET.
  cluster_exec front curl -sfL --max-time 20 -o "$page" --data "$order" \
    http://127.0.0.1:8080/fcgi/order ||
    fail "the order was not answered"
  grep -q 'Ann' "$page" || fail "the confirmation does not name the customer"
  gif=$(grep -o 'SRC="data:image/gif;base64,[A-Za-z0-9+/=]*"' "$page" | sed 's/^SRC="data:image\/gif;base64,//; s/"$//')
  [[ -n $gif ]] || fail "the confirmation has no chart in a data: address"
  [[ $(base64 -d <<<"$gif" | head -c 6) == GIF89a || $(base64 -d <<<"$gif" | head -c 6) == GIF87a ]] ||
    fail "the chart's address does not hold a GIF"
}
for backend in 1 2; do
  before=$(connections "$backend")
  for _ in 1 2 3 4; do chart_from; done
  (($(connections "$backend") > before)) || fail "back end $backend drew no chart"
done
check "POSTed orders show their charts from both back ends"

# --- One back end killed under load: only the requests in flight fail.
load() {
  local i code
  for ((i = 0; i < 120; ++i)); do
    code=$(status_of /fcgi/order)
    echo "$code" >>"$WBFORMS_RUN/load-$1"
  done
}
clients=4
loaders=()
for ((c = 1; c <= clients; ++c)); do
  load "$c" &
  loaders+=($!)
done
for _ in $(seq 200); do
  (($(cat "$WBFORMS_RUN"/load-* 2>/dev/null | wc -l) >= 60)) && break
  sleep 0.05
done
kill -KILL "${cluster_order_pid[1]}" "${cluster_forms_pid[1]}"
for pid in "${loaders[@]}"; do wait "$pid"; done
wait "${cluster_order_pid[1]}" "${cluster_forms_pid[1]}" 2>/dev/null || true
answered=$(cat "$WBFORMS_RUN"/load-* | wc -l)
failed=$(grep -vc '^200$' <(cat "$WBFORMS_RUN"/load-*) || true)
((answered == clients * 120)) || fail "$answered of $((clients * 120)) requests came back"
((failed <= clients)) || fail "$failed requests failed, more than the $clients in flight"
check "back end 1 killed under load: $failed of $answered requests failed ($clients in flight at most)"
before2=$(connections 2)
for path in /fcgi/order /fcgi-forms/order.dfm; do
  bad=$(failures_of "$path" 10)
  [[ -z $bad ]] || fail "with back end 1 gone, $path answered: $bad"
done
(($(connections 2) - before2 >= 20)) || fail "back end 2 did not take the later requests"
chart_from
check "every later request answered by back end 2"

# --- Started again, it takes requests again.
cluster_start_backend 1 "$build"
before1=$(connections 1)
# The front end tries a back end that failed again once its disable-time (1 s) has passed, on a
# check it makes once a second; on a busy machine that takes longer. Meanwhile back end 2
# answers, and no request fails.
for _ in $(seq 60); do
  bad=$(failures_of /fcgi/order 2)$(failures_of /fcgi-forms/order.dfm 2)
  [[ -z $bad ]] || fail "after the restart: $bad"
  (($(connections 1) - before1 >= 5)) && break
  sleep 0.25
done
(($(connections 1) - before1 >= 5)) || fail "back end 1 took no requests within 15 s of its restart"
check "back end 1 takes requests again after its restart"

# --- A body too large is the front end's 413, for that request only.
large=$(head -c 100000 /dev/zero | tr '\0' 'a')
code=$(status_of /fcgi/order --data "note=$large")
[[ $code == 413 ]] || fail "a body of 100 kB was answered with $code, not 413"
[[ $(status_of /fcgi/order) == 200 ]] || fail "the request after the large one failed"
check "a body too large is refused with 413; the next request is answered"

# --- A back end that dies in the middle of a request: that request fails with the front end's
# error (or is answered by the other back end), the next ones are answered. Stopped, back end 1
# takes its request and holds it until it is killed.
kill -STOP "${cluster_order_pid[1]}"
for i in 1 2; do
  status_of /fcgi/order >"$WBFORMS_RUN/held-$i" &
  held[i]=$!
done
sleep 1
kill -KILL "${cluster_order_pid[1]}"
wait "${held[1]}" "${held[2]}"
wait "${cluster_order_pid[1]}" 2>/dev/null || true
codes=$(for i in 1 2; do cat "$WBFORMS_RUN/held-$i"; echo; done | sort | tr '\n' ' ')
[[ $codes == "200 200 " || $codes == "200 502 " || $codes == "200 503 " || $codes == "200 500 " ]] ||
  fail "with back end 1 dying in a request, the two requests were answered with $codes"
bad=$(failures_of /fcgi/order 6)
[[ -z $bad ]] || fail "after back end 1 died in a request: $bad"
check "a back end dying in a request: answers ${codes% }, then only 200"

# --- SIGTERM ends a back end with 0; with none left the front end answers 503, and a back end
# started again is used.
for backend in 1 2; do
  for pid in "${cluster_order_pid[$backend]}" "${cluster_forms_pid[$backend]}"; do
    kill -0 "$pid" 2>/dev/null || continue  # killed above
    cluster_stop "$pid" TERM
    [[ $cluster_status == 0 ]] || fail "back end $backend ended with $cluster_status after SIGTERM"
  done
done
code=$(status_of /fcgi/order)
[[ $code == 503 || $code == 502 || $code == 500 ]] || fail "with no back end, the answer was $code"
check "SIGTERM ends the back ends with 0; with none left the front end answers $code"
cluster_start_backend 2 "$build"
# The front end tries a back end that failed again once its disable-time (1 s) has passed.
for _ in $(seq 50); do
  code=$(status_of /fcgi/order)
  [[ $code == 200 ]] && break
  sleep 0.1
done
[[ $code == 200 ]] || fail "back end 2 started again is not used"
check "a back end started again is used"

kill -TERM "$front"
wait "$front" 2>/dev/null || true
if grep -q -E 'Sanitizer|runtime error:' "$WBFORMS_RUN"/b*.log 2>/dev/null; then
  fail "the back ends' logs have sanitizer reports"
fi
echo "deploy test passed"
