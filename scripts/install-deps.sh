#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running wbforms need, when they are
# missing. Run as root (apt-get).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libfreetype-dev libfontconfig-dev  # text in previews
  fonts-liberation2      # faces metric-compatible with Arial, MS Sans Serif, Courier New
  libpng-dev             # PNG previews
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev  # the fuzz targets (libFuzzer)
  libcgicc-dev           # a peer form parser for the CGI benchmark
  libgif-dev             # an independent decoder and a peer encoder for the GIF tests
  nlohmann-json3-dev     # wbforms check's browser protocols, the designer's HTTP interface
  opensp w3c-sgml-lib    # onsgmls and the HTML 3.2 DTD: the example pages are validated
  libfcgi-dev            # the smallest FastCGI responder the FastCGI benchmark compares with
  lighttpd               # the example server (scripts/serve.sh, the browser test, the benchmark)
  chromium               # wbforms check's first engine; the browser tests (playwright-core, tests/e2e)
  firefox-esr            # wbforms check --engine firefox (driven through its remote protocol)
  webkit2gtk-driver xvfb # wbforms check --engine webkit: WebKitGTK's WebDriver, on a display of its own
  fonts-dejavu-core      # chromium's faces for form controls: wbforms check measures with them
  nodejs                 # runs the browser test (the machine's node 20 with its npm)
  wrk curl               # the server benchmarks (bench/cgi_server_bench.sh, bench/cluster_bench.sh)
  iproute2 util-linux    # ip netns and taskset: back ends on hosts of their own (tests/deploy, bench)
  dpkg-dev file          # the Debian packages: dpkg-shlibdeps works out their dependencies
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
