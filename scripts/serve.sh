#!/usr/bin/env bash
# Serves the example programs and form files with lighttpd (server/lighttpd.conf) on 127.0.0.1,
# in the foreground until Ctrl-C:
#     scripts/serve.sh [PORT]        (PORT from the environment, or 8080)
# It uses the build in build/ (BUILD=DIR for another). The server's files (its pages, among them
# the example pages rendered as files, the generated charts, the FastCGI sockets) go to
# $BUILD/server, or to WBFORMS_RUN; errors to the terminal, or to WBFORMS_ERRORLOG.
set -euo pipefail
cd "$(dirname "$0")/.."

port=${1:-${PORT:-8080}}
build=$(realpath "${BUILD:-build}")
run=$(realpath -m "${WBFORMS_RUN:-$build/server}")
for needed in "$build/examples/order_cgi" "$build/examples/upload_cgi" "$build/tools/wbforms" \
    "$build/examples/nested_panels" "$build/examples/images/logo.gif"; do
  if [[ ! -e $needed ]]; then
    echo "serve.sh: $needed is missing; build first (scripts/demo.sh builds what is served)" >&2
    exit 1
  fi
done

# The document root: the index and the help page the order form links to, and the example pages
# rendered once, as files (the logo beside them in images/, where the charts go too).
htdocs=$run/htdocs
mkdir -p "$htdocs/images"
cp server/index.html server/help.html "$htdocs/"
cp "$build/examples/images/logo.gif" "$htdocs/images/logo.gif"
"$build/examples/nested_panels" "$htdocs/nested_panels.html"
"$build/tools/wbforms" render examples/order.dfm >"$htdocs/order.html"
"$build/tools/wbforms" preview examples/order.dfm -o "$htdocs/order-preview.png" 2>/dev/null
export WBFORMS_PORT=$port WBFORMS_ROOT=$(pwd) WBFORMS_BUILD=$build WBFORMS_RUN=$run
export WBFORMS_ERRORLOG=${WBFORMS_ERRORLOG:-/dev/stderr}
lighttpd -tt -f server/lighttpd.conf
echo "Serving the examples on http://127.0.0.1:$port/ (Ctrl-C stops the server); among them"
echo "    the page built in C++:           http://127.0.0.1:$port/nested_panels.html"
echo "    the page of examples/order.dfm:  http://127.0.0.1:$port/order.html"
echo "    its design-time preview:         http://127.0.0.1:$port/order-preview.png"
echo "    rendered into $htdocs/"
# lighttpd stops on Ctrl-C (SIGINT) or SIGTERM, and stops the FastCGI processes it started.
# The CGI and FastCGI programs write their errors to its standard error.
if [[ $WBFORMS_ERRORLOG == /dev/stderr ]]; then
  exec lighttpd -D -f server/lighttpd.conf
fi
exec lighttpd -D -f server/lighttpd.conf 2>>"$WBFORMS_ERRORLOG"
