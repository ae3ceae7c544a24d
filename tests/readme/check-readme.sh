#!/usr/bin/env bash
# Keeps the README true: every code block in it is either a file of the repository that the
# build compiles and a test runs, or commands this check runs.
#   - A block of C++, CMake or a form file follows a line <!-- file: PATH -->, and is PATH byte for
#     byte (the README shows the file; the build and the tests compile and run the file).
#   - A block of shell commands is run here, line by line, in an empty directory that sees the
#     repository's examples/ and scripts/ and the build's command as `wbforms` and as
#     build/tools/wbforms. Every command must succeed. A block that must not run here (it
#     serves until Ctrl-C, or is the test command itself) follows a line
#     <!-- not run: REASON -->.
#     tests/readme/check-readme.sh BUILD SOURCE
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
readme=$source/README.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "README.md:$1: $2" >&2; failures=$((failures + 1)); }

# The blocks: for each, its first line number, its language, the marker before it and its text.
split_blocks() {
  awk -v dir="$work/blocks" '
    /^```/ && !inside { inside = 1; n++; lang = substr($0, 4); start = NR + 1
                        file = dir "/" n; print start "\t" lang "\t" marker > (dir "/index"); next }
    /^```/ && inside  { inside = 0; marker = ""; close(file); next }
    inside            { print > file; next }
    /^<!-- (file|not run):/ { marker = $0; next }
    /[^ ]/            { marker = "" }
  ' "$readme"
}

mkdir -p "$work/blocks" "$work/run/build/tools" "$work/bin"
: >"$work/blocks/index"
split_blocks
ln -s "$source/examples" "$work/run/examples"
ln -s "$source/scripts" "$work/run/scripts"
ln -s "$build/tools/wbforms" "$work/run/build/tools/wbforms"
ln -s "$build/tools/wbforms" "$work/bin/wbforms"

n=0
while IFS=$'\t' read -r line lang marker; do
  n=$((n + 1))
  block=$work/blocks/$n
  [[ -f $block ]] || : >"$block"
  if [[ $marker =~ ^\<!--\ file:\ ([^ ]+)\ --\>$ ]]; then
    path=${BASH_REMATCH[1]}
    if [[ ! -f $source/$path ]]; then
      fail "$line" "the block shows $path, which does not exist"
    elif ! cmp -s "$block" "$source/$path"; then
      fail "$line" "the block differs from $path:"
      diff "$source/$path" "$block" >&2 || true
    fi
  elif [[ $marker == "<!-- not run:"* ]]; then
    continue
  elif [[ $lang == sh ]]; then
    echo "== README.md:$line"
    if ! (cd "$work/run" && PATH="$work/bin:$PATH" bash -euo pipefail "$block" >"$work/out" 2>&1); then
      fail "$line" "a command failed:"
      cat "$work/out" >&2
    fi
  else
    fail "$line" "a '$lang' block that nothing checks: put <!-- file: PATH --> before it"
  fi
done <"$work/blocks/index"

if ((failures > 0)); then
  echo "$failures README block(s) are not true" >&2
  exit 1
fi
echo "every block of the README is checked"
