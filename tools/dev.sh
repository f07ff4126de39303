#!/usr/bin/env bash
# Sets up a Debian 12 machine for this project, builds it, and starts the program or runs the tests.
#   tools/dev.sh start   install what is missing, build, open the window
#   tools/dev.sh test    install what is missing, build, run every test (under its own Xvfb),
#                        then cross-build the Windows program and run its tests under wine
#   tools/dev.sh package install what is missing, build, make the packages in build/packages/
#                        (the .deb, the Windows zip and installer, the web page's zip)
#   tools/dev.sh web     install what is missing, build the web page, serve it on 127.0.0.1
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$here/build/release"

packages=(
  g++ clang clang-format libclang-rt-14-dev cmake make pkg-config libgtest-dev libbenchmark-dev libmpfr-dev locales
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libx11-dev libxcb1-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation
  xvfb xauth xdotool xclip x11-utils imagemagick openbox
  desktop-file-utils appstream
  python3 python3-pyatspi at-spi2-core dbus weston qt6-wayland
  googletest g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 fonts-wine
  dpkg-dev lintian man-db nsis zip unzip
  emscripten chromium chromium-l10n firefox-esr firefox-esr-l10n-de firefox-esr-l10n-ru
)
# The web page's tests run on node and npm; a machine with a node of its own keeps it (Debian's
# npm would not work with another node).
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

# shellcheck source=tools/lib/setup.sh
source "$here/tools/lib/setup.sh"

# The packages, then the locales: the tests check the decimal separator of real German and
# Russian locales, and how a file name is decoded in an 8-bit one.
setup_machine() {
  install_packages "${packages[@]}"
  # Each entry: the name `locale -a` lists, the locale.gen line.
  local wanted=("de_DE.utf8|de_DE.UTF-8 UTF-8" "ru_RU.utf8|ru_RU.UTF-8 UTF-8"
    "de_DE.iso88591|de_DE ISO-8859-1")
  local need_gen=0 entry
  for entry in "${wanted[@]}"; do
    locale -a 2>/dev/null | grep -qix "${entry%%|*}" && continue
    need_gen=1
    grep -qx "${entry#*|}" /etc/locale.gen 2>/dev/null ||
      echo "${entry#*|}" | as_root tee -a /etc/locale.gen >/dev/null
  done
  if [ $need_gen -eq 1 ]; then
    as_root locale-gen
  fi
}

# The web page, and puppeteer-core for its tests at the version of tests/web/package-lock.json,
# installed into the build tree (it downloads no browser: the tests use Debian's chromium and
# firefox-esr). The web preset's tests install it themselves too, for a build made without this.
build_web() {
  cmake --preset web -S "$here" >/dev/null
  cmake --build --preset web -j "$(nproc)"
  bash "$here/tests/web/npm_ci.sh" "$here/build/web/npm"
}

build_release() {
  cmake --preset release -S "$here" >/dev/null
  cmake --build --preset release -j "$(nproc)"
}

case "${1:-}" in
  start)
    setup_machine
    build_release
    exec "$build/ui/formula"
    ;;
  test)
    setup_machine
    cd "$here"
    # Every test runs on X servers of its own, never on the caller's desktop: a test that types
    # into its windows there would meet the user's windows and another run's.
    unset DISPLAY WAYLAND_DISPLAY
    t0=$(now)
    build_release
    t1=$(now)
    status=0
    # A test that was meant to run and was skipped fails the run; the check lists each skip.
    ctest --preset release -j 4 --output-junit "$build/ctest-junit.xml" || status=1
    python3 tests/tools/check_skips.py "$build/ctest-junit.xml" || status=1
    t2=$(now)
    echo "== the Windows program: cross-built with mingw-w64, tests under wine"
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$(nproc)"
    t3=$(now)
    ctest --preset windows -j 4 --output-junit "$here/build/windows/ctest-junit.xml" || status=1
    python3 tests/tools/check_skips.py "$here/build/windows/ctest-junit.xml" || status=1
    t4=$(now)
    echo "== the web page: built with emscripten, tests under node and in headless chromium and firefox"
    build_web
    t5=$(now)
    ctest --preset web -j 4 --output-junit "$here/build/web/ctest-junit.xml" || status=1
    python3 tests/tools/check_skips.py "$here/build/web/ctest-junit.xml" || status=1
    t6=$(now)
    echo "time (s): Linux build $(seconds "$t0" "$t1"), Linux tests $(seconds "$t1" "$t2")," \
      "Windows build $(seconds "$t2" "$t3"), Windows tests $(seconds "$t3" "$t4")," \
      "web build $(seconds "$t4" "$t5"), web tests $(seconds "$t5" "$t6")"
    exit $status
    ;;
  package)
    # The .deb of the Qt program, and, when the tree has the Windows program, its zip and its
    # installer (only formula.exe is built for them, not the Windows tests).
    setup_machine
    build_release
    out="$here/build/packages"
    rm -rf "$out"
    cpack --config "$build/CPackConfig.cmake" -B "$out"
    cmake --preset windows -S "$here" >/dev/null
    if [ -f "$here/build/windows/CPackConfig.cmake" ]; then
      cmake --build --preset windows -j "$(nproc)" --target formula
      cpack --config "$here/build/windows/CPackConfig.cmake" -B "$out"
    else
      echo "No Windows program in this tree: no Windows packages."
    fi
    rm -rf "$out/_CPack_Packages"
    # The web page's zip: formula.html with what it loads, and the single file beside it.
    build_web
    cmake --build --preset web --target web_zip
    cp "$here"/build/web/formula-web-*.zip "$out/"
    ls -l "$out"
    ;;
  web)
    # The page over http on this machine only; Ctrl+C ends the server.
    setup_machine
    build_web
    port=${PORT:-8000}
    echo "the page: http://127.0.0.1:$port/formula.html  (single file: $here/build/web/ui/web/single/formula.html)"
    exec python3 -m http.server --bind 127.0.0.1 --directory "$here/build/web/ui/web/http" "$port"
    ;;
  *)
    echo "usage: $0 start|test|package|web" >&2
    exit 2
    ;;
esac
