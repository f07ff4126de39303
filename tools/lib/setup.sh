# shellcheck shell=bash
# Shell functions for the scripts that set up a Debian 12 machine and time their steps; source
# this file.

# Runs a command as root: directly when this is root already, else through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# install_packages PACKAGE...: installs, with apt-get and without recommended packages, those of
# the named Debian packages that are not installed yet. Waits up to 10 minutes for another
# apt-get or dpkg to let go of the package database.
install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "== installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
      -o DPkg::Lock::Timeout=600 "${missing[@]}"
  fi
}

# The time now in seconds, and the seconds from the first such time to the second, to a tenth.
now() { date +%s.%N; }
seconds() { LC_ALL=C awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }
