#!/usr/bin/env bash
# Sets up a Debian 12 machine for this project, builds it, and starts the program or runs the tests.
#   tools/dev.sh start   install what is missing, build, open the window
#   tools/dev.sh test    install what is missing, build, run every test (under its own Xvfb)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build/release"

packages=(
  g++ clang libclang-rt-14-dev cmake make pkg-config libgtest-dev libbenchmark-dev locales
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libx11-dev libxcb1-dev
  fonts-dejavu-core fonts-liberation
  xvfb xauth xdotool xclip x11-utils imagemagick openbox
  desktop-file-utils appstream
  python3 python3-pyatspi at-spi2-core dbus weston qt6-wayland
  wine wine64
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  # The tests check the decimal separator of real German and Russian locales.
  local need_gen=0
  for l in de_DE.UTF-8 ru_RU.UTF-8; do
    locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}" || need_gen=1
  done
  if [ $need_gen -eq 1 ]; then
    for l in de_DE.UTF-8 ru_RU.UTF-8; do
      grep -q "^$l UTF-8" /etc/locale.gen 2>/dev/null || echo "$l UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    done
    as_root locale-gen
  fi
}

build_release() {
  cmake --preset release -S "$here" >/dev/null
  cmake --build --preset release -j "$(nproc)"
}

case "${1:-}" in
  start)
    install_packages
    build_release
    exec "$build/ui/formula"
    ;;
  test)
    install_packages
    build_release
    cd "$here"
    ctest --preset release -j 4
    ;;
  *)
    echo "usage: $0 start|test" >&2
    exit 2
    ;;
esac
