#!/usr/bin/env bash
# Makes the designer's pictures in docs/ (designer.png, designer-check.png,
# designer-engines.png, designer-fit.png) by driving `wbforms design examples/order.dfm` in
# Debian's chromium through playwright-core. Needs a build in build/ and scripts/install-deps.sh's
# packages. The form's logo is a build product: it lies in examples/images while the pictures are
# taken, and goes again; the form file stays as shipped (the script checks).
set -euo pipefail
cd "$(dirname "$0")/.."
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [[ ! -d tests/designer-e2e/node_modules/playwright-core ]]; then
  (cd tests/designer-e2e && npm ci --no-audit --no-fund --loglevel=error)
fi
cmake --build build --target example_logo wbforms_command >/dev/null
placed=
if [[ ! -e examples/images/logo.gif ]]; then
  mkdir -p examples/images
  cp build/examples/images/logo.gif examples/images/logo.gif
  placed=examples/images
fi
trap '[[ -n "$placed" ]] && rm -rf "$placed"' EXIT
before=$(sha256sum examples/order.dfm)
timeout 300 node tests/designer-e2e/screenshots.mjs build/tools/wbforms docs
if [[ "$(sha256sum examples/order.dfm)" != "$before" ]] || ls examples/order.dfm.unsaved* >/dev/null 2>&1; then
  echo "designer-images: examples/order.dfm changed, or unsaved changes were left beside it" >&2
  exit 1
fi
