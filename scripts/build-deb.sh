#!/usr/bin/env bash
# Builds the Debian package in its own build folder (build/deb, Release, Debian's hardening
# flags) and checks it with lintian when that is installed.
# Result: build/deb/leitkern_<version>-1_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build=build/deb
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# The package needs only the programs and the compressed documents, so installing must not
# first build every test and benchmark.
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DLEITKERN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" \
  --target leitkern leitkern-cli leitkern_data leitkern_compressed_docs
(cd "$build" && cpack -G DEB >/dev/null)

deb=$(ls -t "$build"/leitkern_*.deb | head -n 1)
echo "Package: $deb ($(du -h "$deb" | cut -f1))"
if command -v lintian >/dev/null 2>&1; then
  lintian --info "$deb"
else
  echo "lintian is not installed (apt-get install lintian); package not checked."
fi
