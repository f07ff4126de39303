#!/usr/bin/env bash
# Runs a Windows program of the windows build under wine, in a private, throw-away wine prefix
# inside the build tree (never ~/.wine), with wine's own messages off. CMake uses it as the
# emulator of every cross-built program (CMAKE_CROSSCOMPILING_EMULATOR, set in
# cmake/mingw-w64-x86_64.cmake), for the tests and for listing GoogleTest cases at build time.
#
#   tools/wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]   run the program; its exit code is ours
#   tools/wine-run.sh PREFIX --start                      make the prefix, start its wine server
#   tools/wine-run.sh PREFIX --stop                       stop the prefix's wine server and services
#
# The prefix is made on first use with `wineboot -i` (about 5 s) under a lock, so that tests
# started together make it once. Wine's background processes (wineserver, services, winedevice)
# keep the standard streams of the wine process that started them, and a caller that reads those
# streams to their end (CTest, CMake's execute_process) would then wait for them: so the server
# and the services are always started first, by themselves, with the streams on /dev/null, and
# only then the program.
#
# Nothing started here outlives its caller. A program run outside a session (the GoogleTest
# listing at build time, a benchmark, a test run by hand) stops the server, its services and the
# prefix's X server when it ends and no other program of the prefix still runs. --start opens a
# session instead, in which the server stays between programs (a test run's programs then take
# about 0.1 s each): it lasts until --stop, or until the process that called --start ends (a
# cancelled or killed test run), when a watcher started with the session stops everything.
#
# Programs that make windows need an X server. When DISPLAY names none (CI, a terminal without
# a desktop), the prefix gets an Xvfb of its own on a free display, started once and shared by
# every program of the prefix, and ended with the server.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 PREFIX PROGRAM.exe [ARGUMENTS...] | PREFIX --start | PREFIX --stop" >&2
  exit 2
fi

prefix=$1
shift
mkdir -p "$(dirname "$prefix")"
WINEPREFIX=$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")
export WINEPREFIX
export WINEDEBUG=-all
# No prompt to install Mono or Gecko (nothing here needs .NET or the HTML engine), and no menu
# entries or file associations written into the home directory.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"

# Debian's /usr/bin/wine looks for the 32-bit loader first; only the 64-bit one is needed.
wine=wine
[ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64 && export WINELOADER=$wine
wineserver=wineserver
[ -x /usr/lib/wine/wineserver64 ] && wineserver=/usr/lib/wine/wineserver64

linger=${FORMULA_WINE_LINGER:-60}
display_file="$WINEPREFIX.display"
# The session's owner, "PID START" (its start time from /proc, so that a reused PID is not
# taken for it), while a session is open.
session_file="$WINEPREFIX.session"
# Each program run holds a shared lock on this file while its program runs; whoever gets it
# exclusively knows that no program of the prefix runs.
users_file="$WINEPREFIX.users"

# Starts the prefix's own Xvfb unless one is running, and points DISPLAY at it. Runs under the
# prefix lock (descriptor 9), which the Xvfb must not inherit.
own_display() {
  local number pid
  if [ -s "$display_file" ]; then
    read -r number pid <"$display_file"
    if kill -0 "$pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$number" ]; then
      export DISPLAY=":$number"
      return
    fi
  fi
  local fd_file
  fd_file=$(mktemp)
  # -noreset: a server that resets when its last client leaves drops the clients connecting then.
  setsid Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 \
    3>"$fd_file" </dev/null >/dev/null 2>&1 9>&- &
  pid=$!
  for _ in $(seq 100); do
    [ -s "$fd_file" ] && break
    sleep 0.05
  done
  number=$(tr -dc 0-9 <"$fd_file")
  rm -f "$fd_file"
  if [ -z "$number" ]; then
    echo "$0: Xvfb did not start" >&2
    exit 1
  fi
  echo "$number $pid" >"$display_file"
  export DISPLAY=":$number"
}

stop_display() {
  local number pid
  if [ -s "$display_file" ]; then
    read -r number pid <"$display_file"
    kill "$pid" 2>/dev/null || true
    rm -f "$display_file"
  fi
}

# Makes the prefix if it is missing and starts its server and services, detached from our
# standard streams. Holds a lock meanwhile, so that concurrent callers wait for one another; the
# processes started here must not inherit the lock's descriptor (9), or they would hold it on.
# With "user", the caller is counted as a user of the prefix (descriptor 8) before the lock is
# let go, so that no program that ends meanwhile stops the server under it.
start_server() { # [user]
  local as_user=${1:-}
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ -z "${DISPLAY:-}" ]; then
    own_display
  fi
  if [ ! -f "$WINEPREFIX/.made" ]; then
    "$wineserver" -k </dev/null >/dev/null 2>&1 9>&- || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$wineserver" -p"$linger" </dev/null >/dev/null 2>&1 9>&-
    "$wine" wineboot -i </dev/null >/dev/null 2>&1 9>&-
    # The user's folders (Desktop, Documents, ...) are links into the home directory: make them
    # folders of the prefix, so that nothing a test program does lands in the home directory.
    find "$WINEPREFIX/drive_c/users" -type l \
      -exec sh -c 'rm "$1" && mkdir "$1"' sh {} \;
    touch "$WINEPREFIX/.made"
  fi
  # Fails harmlessly when the server is already running.
  if "$wineserver" -p"$linger" </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
  if [ -n "$as_user" ]; then
    exec 8>>"$users_file"
    flock -s 8
  fi
  exec 9>&-
}

# "PID START" of a process, or nothing when it does not run.
process_identity() { # pid
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  # The start time is field 22; the command name (field 2) may hold blanks, so count from its ")".
  stat=${stat##*) }
  set -- $1 $stat
  echo "$1 ${21}"
}

# Stops the prefix's server with every wine process of the prefix, then its X server.
stop_all() {
  "$wineserver" -k </dev/null >/dev/null 2>&1 8>&- 9>&- || true
  "$wineserver" -w </dev/null >/dev/null 2>&1 8>&- 9>&- || true
  stop_display
}

# Watches the session's owner and stops everything once it has ended with its session open.
# Runs detached from the caller's streams and locks.
watch_session() { # owner identity
  local owner=$1
  while [ "$(process_identity "${owner%% *}")" = "$owner" ]; do
    [ "$(cat "$session_file" 2>/dev/null)" = "$owner" ] || exit 0
    sleep 0.5
  done
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ "$(cat "$session_file" 2>/dev/null)" = "$owner" ]; then
    rm -f "$session_file"
    stop_all
  fi
}

case "$1" in
  --start)
    start_server
    owner=$(process_identity "$PPID")
    exec 9>"$WINEPREFIX.lock"
    flock 9
    echo "$owner" >"$session_file"
    exec 9>&-
    setsid "$0" "$prefix" --watch-session "$owner" </dev/null >/dev/null 2>&1 &
    ;;
  --watch-session)
    watch_session "$2"
    ;;
  --stop)
    exec 9>"$WINEPREFIX.lock"
    flock 9
    rm -f "$session_file"
    stop_all
    ;;
  *)
    start_server user
    # The program in the background (its standard input kept), so that a signal that ends this
    # script can end it too.
    "$wine" "$@" <&0 8>&- &
    program=$!
    trap 'kill -TERM "$program" 2>/dev/null' HUP INT TERM
    status=0
    while true; do
      wait "$program" && status=0 || status=$?
      kill -0 "$program" 2>/dev/null || break
    done
    trap - HUP INT TERM
    # The last program of the prefix outside a session stops what it started.
    exec 8>&-
    exec 9>"$WINEPREFIX.lock"
    flock 9
    if [ ! -s "$session_file" ] && flock -n 8 8>>"$users_file"; then
      stop_all
    fi
    exit "$status"
    ;;
esac
