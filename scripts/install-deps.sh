#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running Leitkern need.
# Idempotent: apt-get update runs only when something is missing.
# With --optional it also installs the tools some tests use when present and skip otherwise:
# the SARIF Multitool (npm package @microsoft/sarif-multitool) that validates the SARIF logs.
set -euo pipefail

optional=false
if [ "${1:-}" = "--optional" ]; then
  optional=true
fi

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  qt6-qpa-plugins qt6-translations-l10n
  nlohmann-json3-dev
  libgtest-dev
  python3
  xvfb xauth
  fonts-dejavu-core
  ccache
  desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "$optional" = true ] && ! command -v npm >/dev/null; then
  missing+=(npm)
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$optional" = true ] && ! command -v sarif-multitool >/dev/null; then
  echo "Installing: @microsoft/sarif-multitool (npm)"
  "${sudo_cmd[@]}" npm install -g --no-fund --no-audit @microsoft/sarif-multitool
fi
