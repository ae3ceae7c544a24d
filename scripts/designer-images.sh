#!/usr/bin/env bash
# Makes the designer's pictures in docs/ (designer.png, designer-check.png, designer-fit.png)
# by driving `wbforms design` on examples/order.dfm in Debian's chromium through playwright-core.
# Needs a build in build/ (with the examples' logo) and scripts/install-deps.sh's packages.
set -euo pipefail
cd "$(dirname "$0")/.."
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [[ ! -d tests/designer-e2e/node_modules/playwright-core ]]; then
  (cd tests/designer-e2e && npm ci --no-audit --no-fund --loglevel=error)
fi
cmake --build build --target example_logo wbforms_command >/dev/null
timeout 120 node tests/designer-e2e/screenshots.mjs build/tools/wbforms docs
