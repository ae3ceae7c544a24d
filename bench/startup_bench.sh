#!/usr/bin/env bash
# What linking costs a CGI program, which a web server starts for every request: the installed
# sizes, and the start of examples/consumer's greeting (one request answered) linked three ways,
# side by side:
#   shared   against libwbforms.so (wbforms::wbforms, or pkg-config --libs wbforms)
#   archive  against libwbforms.a, the C and C++ libraries shared (wbforms::wbforms-static)
#   static   -static, everything in the program (pkg-config --static --libs wbforms)
# and the wbforms command as built (static) against its own objects linked with libwbforms.so;
# then examples/order_cgi answering a GET, as built (static) and linked with libwbforms.so,
# against a C program copying the same page to standard output (bench/copy_page.c).
#     bench/startup_bench.sh [BUILD_DIR] [RUNS]     (build/ and 100 by default)
# Timing uses farm-bench when it is installed (each pair of runs in turn, ratio pair by pair),
# otherwise RUNS starts of each in turn, timed by bash.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${2:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name libwbforms.so)")
export PKG_CONFIG_PATH=$libdir/pkgconfig
source=examples/consumer/greeting.cpp
flags=(-std=c++20 -O2 $(pkg-config --cflags wbforms))

c++ "${flags[@]}" -o "$work/shared" "$source" $(pkg-config --libs wbforms)
c++ "${flags[@]}" -o "$work/archive" "$source" "$libdir/libwbforms.a" \
  $(pkg-config --libs fontconfig freetype2 libpng)
c++ "${flags[@]}" -static -o "$work/static" "$source" $(pkg-config --static --libs wbforms)
# The command's own objects against the shared library instead of the static one.
objects=$(find "$build/tools/CMakeFiles/wbforms_command.dir" -name '*.o')
c++ -o "$work/wbforms-shared" $objects "$build/tools/libwbforms_check.a" -L"$libdir" -lwbforms
strip -o "$work/libwbforms.so.stripped" "$(readlink -f "$libdir/libwbforms.so")"
for program in shared archive static; do strip -o "$work/$program.stripped" "$work/$program"; done

echo "== sizes (bytes, stripped)"
for file in libwbforms.so.stripped shared.stripped archive.stripped static.stripped; do
  printf '%-24s %10d\n' "${file%.stripped}" "$(stat -c %s "$work/$file")"
done
printf '%-24s %10d\n' "libwbforms.a (unstripped)" "$(stat -c %s "$libdir/libwbforms.a")"

export REQUEST_METHOD=GET QUERY_STRING='name=Ann' LD_LIBRARY_PATH=$libdir
cd examples/consumer
compare() {  # A B: A's start against B's
  echo "== $1 against $2"
  if command -v farm-bench >/dev/null; then
    farm-bench -n "$runs" --vs "$2" -- $1
  else
    for program in "$1" "$2"; do
      TIMEFORMAT="$program: %R s wall, %U s user, %S s system for $runs starts"
      time (for ((i = 0; i < runs; i++)); do $program >/dev/null; done)
    done
  fi
}
compare "$work/static" "$work/shared"
compare "$work/archive" "$work/shared"
compare "$build/tools/wbforms cgi greeting.dfm" "$work/wbforms-shared cgi greeting.dfm"

# The order page's program from the build, and the same objects linked with the shared library,
# beside a copy of its form files (it reads them from its own directory).
mkdir -p "$work/order"
cp ../order.dfm ../confirmation.dfm "$work/order/"
c++ -o "$work/order/order_cgi" "$build/examples/CMakeFiles/order_cgi.dir/order_cgi.cpp.o" \
  -L"$libdir" -lwbforms
cc -O2 -o "$work/copy_page" ../../bench/copy_page.c
unset QUERY_STRING
"$build/examples/order_cgi" >"$work/order_page"
cmp -s "$work/order_page" <("$work/order/order_cgi") || { echo "the two order programs differ"; exit 1; }
compare "$build/examples/order_cgi" "$work/copy_page $work/order_page"
compare "$work/order/order_cgi" "$work/copy_page $work/order_page"
