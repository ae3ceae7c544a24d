# Starting and stopping a web server on a free loopback port, for the tests that serve pages
# through lighttpd (tests/e2e/run.sh, tests/serving/run.sh). Source it; it defines
#   free_port                    prints a loopback port that nobody listens on
#   start_server PORT LOG CMD..  runs CMD in the background, its output to LOG, and waits until
#                                something listens on PORT; fails with LOG when CMD ends first
#   stop_server                  stops what start_server started (SIGTERM, then SIGKILL after 5 s)
# A test that sources it calls stop_server in its EXIT trap.

server=

free_port() {
  local port
  for _ in $(seq 100); do
    port=$((20000 + RANDOM % 30000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  echo "no free port found" >&2
  return 1
}

start_server() {
  local port=$1 log=$2
  shift 2
  "$@" >"$log" 2>&1 &
  server=$!
  for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then return 0; fi
    if ! kill -0 "$server" 2>/dev/null; then
      echo "the server ended before it listened on port $port:" >&2
      cat "$log" >&2
      server=
      return 1
    fi
    sleep 0.1
  done
  echo "the server did not listen on port $port within 10 s:" >&2
  cat "$log" >&2
  return 1
}

stop_server() {
  if [[ -n $server ]] && kill -0 "$server" 2>/dev/null; then
    kill -TERM "$server"
    for _ in $(seq 50); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  server=
}
