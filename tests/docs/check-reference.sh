#!/usr/bin/env bash
# docs/reference.md says what the classes' registrations say: what the built command prints
# with `wbforms classes --markdown`, byte for byte.
#     tests/docs/check-reference.sh WBFORMS SOURCE_DIR
set -euo pipefail
wbforms=$1
reference=$2/docs/reference.md
if ! "$wbforms" classes --markdown | diff -u "$reference" - >&2; then
  echo "docs/reference.md is not current: the classes' registrations say otherwise (above)." >&2
  echo "Write it anew with: $wbforms classes --markdown > $reference" >&2
  exit 1
fi
