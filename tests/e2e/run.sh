#!/usr/bin/env bash
# The browser test: starts lighttpd with the repository's configuration on a free loopback port,
# runs tests/e2e/*.test.mjs (node's test runner, Debian's chromium through playwright-core)
# against it, and stops the server. A sanitizer report in the server's error log (from a CGI or
# FastCGI process of a sanitizer build) fails the test too.
#     tests/e2e/run.sh [BUILD]      (build/ by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")

export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [[ ! -d tests/e2e/node_modules/playwright-core ]]; then
  (cd tests/e2e && timeout 300 npm ci --no-audit --no-fund --loglevel=error)
fi

source tests/support/lighttpd.sh
run=$(mktemp -d /tmp/wbforms-e2e.XXXXXX)
trap 'stop_server; rm -rf "$run"' EXIT

port=$(free_port)
BUILD=$build WBFORMS_RUN=$run/server WBFORMS_ERRORLOG=$run/error.log \
  start_server "$port" "$run/serve.out" scripts/serve.sh "$port"

status=0
WBFORMS_BASE_URL="http://127.0.0.1:$port" timeout 240 \
  node --test --test-timeout=60000 tests/e2e/server.test.mjs tests/e2e/pages.test.mjs || status=$?
stop_server
if grep -q -E 'Sanitizer|runtime error:' "$run/error.log" 2>/dev/null; then
  echo "e2e: the server's error log has sanitizer reports:" >&2
  cat "$run/error.log" >&2
  status=1
fi
if ((status != 0)) && [[ -s $run/error.log ]]; then
  echo "== the server's error log ==" >&2
  cat "$run/error.log" >&2
fi
exit "$status"
