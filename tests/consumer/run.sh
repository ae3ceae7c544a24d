#!/usr/bin/env bash
# The library as an outside project gets it: installs the build tree into a temporary prefix,
# builds examples/consumer/ against it with find_package (shared library), with the static
# target, and with pkg-config, runs each as a CGI program and compares its answer byte for byte;
# builds the project's examples against it; then makes the Debian packages and checks what they
# hold and depend on.
#     tests/consumer/run.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
here=$source/tests/consumer
consumer=$source/examples/consumer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)}

fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== cmake --install into a temporary prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name 'libwbforms.so' | head -1)")
[[ -d $libdir ]] || fail "no libwbforms.so installed"

# Every installed header compiles with nothing but the installed headers: none of them reaches
# a private header of the source tree.
for header in $(cd "$prefix/include" && find wbforms -name '*.h' | sort); do
  echo "#include <$header>"
done >"$work/all_headers.cpp"
c++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I"$prefix/include" "$work/all_headers.cpp" ||
  fail "the installed headers do not compile on their own"
[[ -z $(find "$prefix/include" -name 'FontFaces.h' -o -name 'FormLexer.h' -o -name 'UnitGuard.h') ]] ||
  fail "a private header was installed"

# The CGI answer for ?name=<Ann & Bob>, with the form file in the working directory.
answer() {
  (cd "$consumer" && env -i PATH="$PATH" LD_LIBRARY_PATH="${2:-}" REQUEST_METHOD=GET \
    QUERY_STRING='name=%3CAnn+%26+Bob%3E' "$1")
}
check_answer() {
  answer "$@" >"$work/answer" || fail "$1 failed"
  cmp "$work/answer" "$here/expected-answer.txt" || {
    diff <(cat -A "$here/expected-answer.txt") <(cat -A "$work/answer") >&2 || true
    fail "$1 answered differently"
  }
}

echo "== find_package(wbforms): wbforms::wbforms"
cmake -S "$consumer" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
readelf -d "$work/cmake/greeting" | grep -q 'NEEDED.*libwbforms\.so\.[0-9]' ||
  fail "wbforms::wbforms is not the shared library"
check_answer "$work/cmake/greeting"

echo "== the shared library loads what pictures need only for pictures"
LD_DEBUG=libs answer "$work/cmake/greeting" "" 2>"$work/loaded" >/dev/null
! grep -Eq 'libfontconfig|libfreetype|libpng' "$work/loaded" ||
  fail "the greeting, which draws nothing, loaded a picture library: $(grep -E 'calling init' "$work/loaded")"
c++ -std=c++20 -Wall -Wextra -o "$work/picture" "$here/picture.cpp" \
  $(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs wbforms) -Wl,-rpath,"$libdir"
"$work/picture" "$work/picture.png" || fail "a picture with text through the shared library failed"
[[ $(head -c 8 "$work/picture.png" | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]] ||
  fail "the picture written through the shared library is no PNG file"

echo "== find_package(wbforms): wbforms::wbforms-static"
mkdir -p "$work/static-src"
sed 's/wbforms::wbforms)/wbforms::wbforms-static)/' "$consumer/CMakeLists.txt" >"$work/static-src/CMakeLists.txt"
ln -s "$consumer/greeting.cpp" "$work/static-src/greeting.cpp"
cmake -S "$work/static-src" -B "$work/static" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/static" >/dev/null
! readelf -d "$work/static/greeting" | grep -q 'NEEDED.*libwbforms' ||
  fail "wbforms::wbforms-static links the shared library"
check_answer "$work/static/greeting"

echo "== find_package(wbforms): wbforms::wbforms-static-program"
mkdir -p "$work/whole-src"
sed 's/wbforms::wbforms)/wbforms::wbforms-static-program)/' "$consumer/CMakeLists.txt" >"$work/whole-src/CMakeLists.txt"
ln -s "$consumer/greeting.cpp" "$work/whole-src/greeting.cpp"
cmake -S "$work/whole-src" -B "$work/whole" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/whole" >/dev/null 2>"$work/whole.log" ||
  { cat "$work/whole.log" >&2; fail "wbforms::wbforms-static-program does not link"; }
! readelf -d "$work/whole/greeting" | grep -q 'NEEDED' ||
  fail "wbforms::wbforms-static-program leaves the program dynamic"
check_answer "$work/whole/greeting"

echo "== pkg-config wbforms: make"
mkdir -p "$work/pc"
PKG_CONFIG_PATH=$libdir/pkgconfig make -s -C "$work/pc" -f "$consumer/Makefile" VPATH="$consumer" greeting
check_answer "$work/pc/greeting" "$libdir"

echo "== the project's examples as a project of their own"
cmake -S "$source/examples" -B "$work/examples" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/examples" >/dev/null
"$work/examples/order_form" "$source/examples/order.dfm" >"$work/order.html"
cmp "$work/order.html" <("$build/examples/order_form" "$source/examples/order.dfm") ||
  fail "examples/order_form built against the installation renders another page"

echo "== add_subdirectory(wbforms): configured only"
mkdir -p "$work/super"
cat >"$work/super/CMakeLists.txt" <<END
cmake_minimum_required(VERSION 3.25)
project(super LANGUAGES CXX)
add_subdirectory("$source" wbforms)
add_executable(greeting "$consumer/greeting.cpp")
target_link_libraries(greeting PRIVATE wbforms::wbforms)
END
cmake -S "$work/super" -B "$work/super-build" -G Ninja >"$work/super.log" 2>&1 ||
  { cat "$work/super.log" >&2; fail "add_subdirectory(wbforms) does not configure"; }
for option in TESTS BENCHMARKS DESIGNER EXAMPLES; do
  grep -q "^WBFORMS_BUILD_$option:BOOL=OFF$" "$work/super-build/CMakeCache.txt" ||
    fail "WBFORMS_BUILD_$option is not off under add_subdirectory"
done
# (nlohmann-json is the command's: wbforms check speaks JSON to the browsers.)
if grep -Eq 'GTest|HTTPLIB|benchmark_DIR|GIF_' "$work/super-build/CMakeCache.txt"; then
  fail "add_subdirectory(wbforms) looks for what only tests, benchmarks or the designer need"
fi

echo "== the Debian packages"
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
check_package() {  # NAME WANTED-DEPENDENCY FILE-PATTERN...
  local deb
  deb=$(find "$work/deb" -maxdepth 1 -name "$1_${version}_*.deb") && [[ -n $deb ]] || fail "no package $1"
  local files depends
  files=$(dpkg-deb -c "$deb" | awk '{print $6 $7 $8}')
  depends=$(dpkg-deb -f "$deb" Depends)
  [[ $depends == *"$2"* ]] || fail "$1 does not depend on $2: $depends"
  shift 2
  for pattern in "$@"; do
    grep -Eq "^\./$pattern$" <<<"$files" || fail "$deb lacks $pattern"$'\n'"$files"
  done
}
lib='usr/lib(/[a-z0-9_-]+)?'
check_package libwbforms0 libfontconfig1 \
  "$lib/libwbforms\.so\.0\.[0-9.]+" "$lib/libwbforms\.so\.0->libwbforms\.so\.0\.[0-9.]+" \
  "$lib/libwbforms40\.so" "$lib/libwbforms30\.so"
check_package libwbforms-dev "libwbforms0 (= $version)" \
  "$lib/libwbforms\.a" "$lib/libwbforms\.so->libwbforms\.so\.0" \
  "$lib/pkgconfig/wbforms\.pc" "$lib/cmake/wbforms/wbforms-config\.cmake" \
  "$lib/cmake/wbforms/wbforms-targets\.cmake" "usr/include/wbforms/core/WbPage\.h" \
  "usr/include/wbforms/util/WbVersion\.h"
check_package wbforms libc6 "usr/bin/wbforms" "usr/bin/wbforms-cgi->wbforms" \
  "usr/bin/wbforms-design" "usr/share/man/man1/wbforms\.1"
if dpkg-deb -c "$(find "$work/deb" -name "libwbforms-dev_*.deb")" | grep -Eq 'FontFaces\.h|FormLexer\.h|UnitGuard\.h'; then
  fail "libwbforms-dev holds a private header"
fi
# Every dependency the packages name is one apt can resolve (simulated: nothing is installed).
if command -v apt-get >/dev/null; then
  apt-get install -s --no-install-recommends "$work"/deb/*.deb >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get cannot install the packages"; }
fi
echo "ok"
