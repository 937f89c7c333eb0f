#!/bin/sh
# install_layout.sh BUILD_DIR BINDIR DATADIR SHAREDIR: installs the build into a temporary
# prefix and checks that the programs run from there and that their data sits where they
# look for it.
set -eu
build=$1
bindir=$2
datadir=$3
sharedir=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() {
  echo "FAIL: $*"
  exit 1
}
[ -x "$prefix/$bindir/leitkern-cli" ] || fail "leitkern-cli not in $bindir"
[ -f "$prefix/$datadir/internal/vorschlags-anweisung.md" ] || fail "internal/ not in $datadir"
[ -f "$prefix/$datadir/assets/zuded-evozorora-logo.png" ] || fail "assets/ not in $datadir"
"$prefix/$bindir/leitkern-cli" --version >/dev/null || fail "installed leitkern-cli --version"

if [ -x "$build/bin/leitkern" ]; then
  [ -x "$prefix/$bindir/leitkern" ] || fail "leitkern not in $bindir"
  "$prefix/$bindir/leitkern" --help >/dev/null || fail "installed leitkern --help"
  [ -f "$prefix/$sharedir/applications/example.leitkern.Leitkern.desktop" ] || fail "desktop entry missing"
  [ -f "$prefix/$sharedir/metainfo/example.leitkern.Leitkern.metainfo.xml" ] || fail "metainfo missing"
  for size in 16 22 24 32 48 64 128 256; do
    [ -f "$prefix/$sharedir/icons/hicolor/${size}x${size}/apps/example.leitkern.Leitkern.png" ] ||
      fail "icon ${size}x${size} missing"
  done
fi
# Nothing in the installed tree may point back into the build or source folder.
if grep -rIl -e "$(cd "$build" && pwd)" "$prefix" >/dev/null 2>&1; then
  fail "installed files name the build folder: $(grep -rIl -e "$(cd "$build" && pwd)" "$prefix")"
fi
echo "installed layout ok"
