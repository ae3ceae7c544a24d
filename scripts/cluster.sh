# A front end and back ends, each in a network namespace of its own, on this one machine: the
# arrangement of several FastCGI back ends behind a balancing lighttpd, for tests/deploy/run.sh
# and bench/cluster_bench.sh. Sourced, not run. Needs root (ip netns), iproute2 and lighttpd.
#
# The namespaces are <id>-front and <id>-b1 ... <id>-bN; back end i is 10.77.i.2, reached from
# the front end's 10.77.i.1 over a veth pair. These addresses exist only inside the namespaces:
# nothing is routed to or from the rest of the machine, and no traffic leaves it.
#
# cluster_cleanup ends every process started here and every process left in the namespaces,
# and deletes the namespaces; the scripts call it from their EXIT trap.

cluster_id=wbf$$
cluster_namespaces=()
cluster_pids=()
cluster_last_pid=

# Says why the arrangement cannot be made here, and fails; succeeds silently when it can.
cluster_unavailable() {
  if [[ $(id -u) -ne 0 ]]; then
    echo "not root: network namespaces cannot be made"
    return 0
  fi
  local tool
  for tool in ip lighttpd curl taskset; do
    if ! command -v "$tool" >/dev/null; then
      echo "$tool is not installed (scripts/install-deps.sh)"
      return 0
    fi
  done
  if ! ip netns add "$cluster_id-probe" 2>/dev/null; then
    echo "network namespaces cannot be made here"
    return 0
  fi
  ip netns del "$cluster_id-probe"
  return 1
}

# cluster_setup N: the front end's namespace and N back ends' namespaces, joined.
cluster_setup() {
  local count=$1 i ns front=$cluster_id-front
  ip netns add "$front"
  cluster_namespaces+=("$front")
  ip -n "$front" link set lo up
  for ((i = 1; i <= count; ++i)); do
    ns=$cluster_id-b$i
    ip netns add "$ns"
    cluster_namespaces+=("$ns")
    ip -n "$ns" link set lo up
    ip -n "$front" link add "to-b$i" type veth peer name eth0 netns "$ns"
    ip -n "$front" addr add "10.77.$i.1/24" dev "to-b$i"
    ip -n "$front" link set "to-b$i" up
    ip -n "$ns" addr add "10.77.$i.2/24" dev eth0
    ip -n "$ns" link set eth0 up
  done
}

cluster_backend_address() { echo "10.77.$1.2"; }

# cluster_run NAME COMMAND...: runs COMMAND in the background in the namespace NAME (front,
# b1, b2, ...); its process id is in cluster_last_pid.
cluster_run() {
  local ns=$cluster_id-$1
  shift
  ip netns exec "$ns" "$@" &
  cluster_last_pid=$!
  cluster_pids+=("$cluster_last_pid")
}

# cluster_exec NAME COMMAND...: runs COMMAND in the namespace NAME and waits for it.
cluster_exec() {
  local ns=$cluster_id-$1
  shift
  ip netns exec "$ns" "$@"
}

# cluster_wait_listening NAME HOST PORT: waits (10 s at most) until something listens on
# HOST:PORT, as seen from the namespace NAME.
cluster_wait_listening() {
  local _
  for _ in $(seq 100); do
    if cluster_exec "$1" bash -c "exec 3<>/dev/tcp/$2/$3" 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  echo "nothing listens on $2:$3" >&2
  return 1
}

# cluster_connections NAME: the TCP connections the namespace NAME has accepted so far.
cluster_connections() {
  cluster_exec "$1" awk '/^Tcp:/ { if (!seen) { for (i = 1; i <= NF; ++i) if ($i == "PassiveOpens") at = i; seen = 1 } else print $at }' /proc/net/snmp
}

# cluster_stop PID SIGNAL: sends SIGNAL and waits; the exit status is in cluster_status
# (killed by a signal: 128 + the signal).
cluster_status=
cluster_stop() {
  cluster_status=0
  kill -"$2" "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || cluster_status=$?
}

cluster_cleanup() {
  local pid ns
  for pid in "${cluster_pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for pid in "${cluster_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  for ns in "${cluster_namespaces[@]}"; do
    # Workers that the killed processes started are still in their namespace.
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null || true; done
    ip netns del "$ns" 2>/dev/null || true
  done
  cluster_pids=()
  cluster_namespaces=()
}

# cluster_front_config PORT BACKENDS: a lighttpd configuration for the front end on
# 127.0.0.1:PORT (inside its namespace) that balances /fcgi-forms/NAME.dfm ('wbforms cgi' on
# port 9000) and /fcgi/order (the order program on port 9001) over back ends 1 to BACKENDS.
# Needs WBFORMS_ROOT and WBFORMS_RUN.
cluster_front_config() {
  local port=$1 count=$2 i forms= order=
  for ((i = 1; i <= count; ++i)); do
    forms+="    \"b$i\" => (\"host\" => \"$(cluster_backend_address "$i")\", \"port\" => 9000, \"check-local\" => \"disable\", \"disable-time\" => 1),
"
    order+="    \"b$i\" => (\"host\" => \"$(cluster_backend_address "$i")\", \"port\" => 9001, \"check-local\" => \"disable\", \"disable-time\" => 1),
"
  done
  cat <<CONF
server.bind = "127.0.0.1"
server.port = $port
server.document-root = "$WBFORMS_RUN/htdocs"
server.errorlog = "$WBFORMS_RUN/front-$port.log"
server.modules = ("mod_access", "mod_alias", "mod_fastcgi")
# A body larger than this (in KB) is refused by the front end with 413.
server.max-request-size = 64
fastcgi.balance = "round-robin"
# The form files live on the back ends, so the front end does not look for them on its own disk
# (check-local disabled); it passes SCRIPT_FILENAME, the path under which every back end keeps
# them. (With check-local enabled, this lighttpd also picks the host twice per request, so a
# round robin over two back ends lands on the same one every time.)
fastcgi.server = (
  "/fcgi/order" => (
$order  ),
  "/fcgi-forms/" => (
$forms  ),
)
# Form files: only .dfm files are served, and only through the back ends, never as text.
\$HTTP["url"] =~ "^/fcgi-forms/" {
  alias.url = ("/fcgi-forms/" => "$WBFORMS_ROOT/examples/")
  \$HTTP["url"] !~ "^/fcgi-forms/[^/]+\\.dfm\$" { url.access-deny = ("") }
}
CONF
}

# cluster_start_backend I BUILD [CPU]: back end I: 'wbforms cgi' on port 9000 and the order
# program on port 9001 (its charts in data: addresses), both bound to CPU when one is given;
# waits until both listen. Their process ids are in cluster_forms_pid[I] and
# cluster_order_pid[I], their messages in WBFORMS_RUN/bI.log.
declare -A cluster_forms_pid cluster_order_pid
cluster_start_backend() {
  local i=$1 build=$2 pin=() address
  address=$(cluster_backend_address "$i")
  [[ -n ${3:-} ]] && pin=(taskset -c "$3")
  cluster_run "b$i" "${pin[@]}" "$build/tools/wbforms" cgi --listen "$address:9000" \
    2>>"$WBFORMS_RUN/b$i.log"
  cluster_forms_pid[$i]=$cluster_last_pid
  cluster_run "b$i" env WBFORMS_LISTEN="$address:9001" WBFORMS_IMAGES=data "${pin[@]}" \
    "$build/examples/order_cgi" 2>>"$WBFORMS_RUN/b$i.log"
  cluster_order_pid[$i]=$cluster_last_pid
  cluster_wait_listening front "$address" 9000 && cluster_wait_listening front "$address" 9001
}
