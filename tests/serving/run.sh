#!/usr/bin/env bash
# The lighttpd configurations of docs/serving.md work as a user pastes them: each block that
# follows a line <!-- lighttpd: cgi --> or <!-- lighttpd: fastcgi --> is taken from the markdown
# as it stands, only its marked placeholders replaced (the program, the document root, the port,
# the socket), and lighttpd runs it with examples/order_cgi as the program. The order form's page
# must come back through it, its form sending to the program's address: a new process for each
# request under CGI, one process for all of them under FastCGI.
#     tests/serving/run.sh [BUILD]      (build/ by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
doc=docs/serving.md

source tests/support/lighttpd.sh
work=$(mktemp -d /tmp/wbforms-serving.XXXXXX)
trap 'stop_server; rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The text of the fenced block after the line <!-- lighttpd: NAME -->, or nothing.
doc_block() {
  awk -v marker="<!-- lighttpd: $1 -->" '
    $0 == marker       { wanted = 1; next }
    wanted && /^```/   { if (inside) exit; inside = 1; next }
    inside             { print }
  ' "$doc"
}

# The block NAME with every placeholder replaced; fails when the block or a placeholder is gone,
# so that the documentation cannot drift from what this test runs.
config_of() {
  local name=$1 port=$2 text placeholder value
  text=$(doc_block "$name")
  [[ -n $text ]] || { echo "$doc has no block after <!-- lighttpd: $name -->" >&2; return 1; }
  local -A values=(
    ["/usr/local/lib/myprogram/myprogram"]=$build/examples/order_cgi
    ["/var/www/html"]=$work/htdocs
    ["8080"]=$port
  )
  [[ $name == fastcgi ]] && values["/run/lighttpd/myprogram.sock"]=$work/myprogram.sock
  for placeholder in "${!values[@]}"; do
    value=${values[$placeholder]}
    if ! grep -F "$placeholder" <<<"$text" | grep -q '# edit:'; then
      echo "the $name block of $doc has no marked placeholder $placeholder" >&2
      return 1
    fi
    text=${text//"$placeholder"/"$value"}
  done
  printf '%s\n' "$text"
}

# The image map's name in the order form's page: the program counts maps per process, so a
# FastCGI process's second answer has MAP1 where a new CGI process starts again at MAP0.
map_of() { grep -o 'MAP NAME="MAP[0-9]*"' "$1" | head -n 1; }

serve_and_check() {
  local name=$1 port conf
  port=$(free_port)
  conf=$work/$name.conf
  config_of "$name" "$port" >"$conf" || { fail "$name: no configuration"; return; }
  if ! lighttpd -tt -f "$conf" 2>"$work/$name.check"; then
    fail "$name: lighttpd refuses the configuration: $(cat "$work/$name.check")"
    return
  fi
  start_server "$port" "$work/$name.log" lighttpd -D -f "$conf" || { fail "$name: not started"; return; }

  local first=$work/$name.1.html second=$work/$name.2.html head=$work/$name.head code
  code=$(curl -s -D "$head" -o "$first" -w '%{http_code}' "http://127.0.0.1:$port/myprogram") || true
  [[ $code == 200 ]] || fail "$name: /myprogram answered $code"
  grep -qi '^Content-Type: text/html' "$head" || fail "$name: no HTML: $(cat "$head")"
  grep -q '<TITLE>Order</TITLE>' "$first" || fail "$name: not the order form's page"
  grep -q 'ACTION="/myprogram"' "$first" || fail "$name: the form does not send to /myprogram"
  curl -s -o "$second" "http://127.0.0.1:$port/myprogram?again" || true
  local expected=MAP0
  [[ $name == fastcgi ]] && expected=MAP1
  [[ $(map_of "$second") == "MAP NAME=\"$expected\"" ]] ||
    fail "$name: the second answer has $(map_of "$second"), not $expected"
  stop_server
  if grep -q -E 'Sanitizer|runtime error:' "$work/$name.log"; then
    fail "$name: sanitizer reports: $(cat "$work/$name.log")"
  fi
  echo "ok: the $name configuration of $doc serves the order form"
}

mkdir -p "$work/htdocs"
serve_and_check cgi
serve_and_check fastcgi
((failures == 0)) || exit 1
