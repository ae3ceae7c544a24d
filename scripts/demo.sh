#!/usr/bin/env bash
# Installs what is missing, builds what the demo runs (the wbforms command, the example programs
# and the logo they show; no tests, no benchmarks), then serves the example programs and form
# files with lighttpd on 127.0.0.1 in the foreground until Ctrl-C, with the example pages
# rendered as files beside them (scripts/serve.sh):
#     scripts/demo.sh [PORT]        (PORT from the environment, or 8080)
# It builds in build/ (BUILD=DIR for another); scripts/build.sh builds everything there.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build}
# What the server runs and what the pages ask for: nothing else is built.
targets=(wbforms_command order_cgi upload_cgi nested_panels example_logo)

step() { echo "==> $*"; }

step "Checking the Debian packages wbforms needs (scripts/install-deps.sh installs what is missing)"
scripts/install-deps.sh

step "Configuring the build in $build/"
cmake -S . -B "$build" -G Ninja >/dev/null

step "Building ${targets[*]} (the first time takes a few minutes)"
cmake --build "$build" --target "${targets[@]}"

step "Rendering the example pages and starting lighttpd (scripts/serve.sh)"
BUILD=$build exec scripts/serve.sh "$@"
