# shellcheck shell=bash
# The wine session of the tests that drive the Windows program as a person would: an X server of
# the test's own with openbox (wine needs a window manager to hide windows promptly), a wine
# prefix private to the test, the driver (formula_driver, our Win32 driver, which reads the
# program's boxes, focus, error box, clipboard and accessibility back and does what xdotool
# cannot), and a person's keys and clicks through the X server. Source this file after
# tools/lib/xvfb.sh and tools/lib/checks.sh, with `formula`, `driver`, `artifacts` and `here`
# (this folder) set, then call wine_session_start.
#
# The prefix (ARTIFACT_DIR/../PREFIX) is made, started and stopped by tools/wine-run.sh as the
# build's other wine tests are, but apart from theirs: its desktop belongs to the test's display,
# and its registry carries the test's settings, "MS Sans Serif" replaced by DejaVu Sans (whose
# cell at -11 is 13 pixels high, as the window's layout expects; wine's default face has 12) and
# the screen density, 96 or 144 dpi (set_dpi).

# Every helper process (the X server, openbox, xdotool, ImageMagick, the wine server and its
# services, reg) runs under one fixed locale, whatever the caller's shell has: a wine process
# takes its regional settings from its locale and writes them into the prefix when they differ
# from the prefix's, so a helper under another locale would change them under a running program.
# Each program and its driver get the locale their check names (start_program).
unset LANGUAGE
export LC_ALL=C.UTF-8 LANG=C.UTF-8

# Texts with characters outside ASCII are written with the driver's \uXXXX escapes, or
# \UXXXXXXXX beyond the basic plane, and turned into UTF-8 here, from octal bytes with printf, so
# that they do not depend on the shell's locale. Other escapes, and surrogates, which the driver
# also shows escaped, stay as they are.
utf8() { # text
    local rest=$1 out= code
    while [[ $rest == *'\'* ]]; do
        out+=${rest%%'\'*}
        rest=${rest#*'\'}
        if [[ $rest =~ ^u([0-9A-Fa-f]{4}) || $rest =~ ^U([0-9A-Fa-f]{8}) ]]; then
            code=$((16#${BASH_REMATCH[1]}))
            if ((code < 0xD800 || (code > 0xDFFF && code <= 0x10FFFF))); then
                out+=$(utf8_bytes "$code")
                rest=${rest:${#BASH_REMATCH[0]}}
                continue
            fi
        fi
        out+='\'${rest:0:1}
        rest=${rest:1}
    done
    printf '%s' "$out$rest"
}
utf8_bytes() { # code point
    local c=$1 bytes
    if ((c < 0x80)); then
        bytes=("$c")
    elif ((c < 0x800)); then
        bytes=($((0xC0 | c >> 6)) $((0x80 | (c & 0x3F))))
    elif ((c < 0x10000)); then
        bytes=($((0xE0 | c >> 12)) $((0x80 | (c >> 6 & 0x3F))) $((0x80 | (c & 0x3F))))
    else
        bytes=($((0xF0 | c >> 18)) $((0x80 | (c >> 12 & 0x3F))) $((0x80 | (c >> 6 & 0x3F)))
            $((0x80 | (c & 0x3F))))
    fi
    # shellcheck disable=SC2059 # the format is the octal escapes
    printf "$(printf '\\%03o' "${bytes[@]}")"
}

# Control IDs of the main window.
Edit1=101 Edit2=102 Button1=103 Memo1=104
declare -A control_name=([101]=Edit1 [102]=Edit2 [103]=Button1 [104]=Memo1 [0]=none [-1]=window)

passed=0
failed=0
work=
app_pid=
box_rect="0 0 0 0"
started=$SECONDS

set_reg() { # key value type data
    env LANG="$server_locale" LC_ALL="$server_locale" \
        "$wine" reg add "$1" /v "$2" /t "$3" /d "$4" /f </dev/null >/dev/null 2>&1
}
set_dpi() { set_reg 'HKCU\Control Panel\Desktop' LogPixels REG_DWORD "$1"; }
window_manager_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# The prefix's server, started afresh under LOCALE, so that its desktop is on this display and
# every wine process of the prefix runs under the locale of the program being tested. Each wine
# process compares the regional settings in the prefix's registry with its own locale when it
# starts, and writes its own locale's settings there when they differ. The services that the
# service manager starts on demand while a program runs (rpcss.exe, when the program or its driver
# first uses COM; it ends when idle and comes again) get the service manager's environment, the
# locale the server was started under: started under another locale than the program's, such a
# service would write that locale's settings under the running program, and a symbol the program
# then writes (the driver's set-decimal) would stay in the prefix under the other locale's mark,
# where the next program of that locale finds it.
server_locale=C.UTF-8
start_server() { # locale
    "$wine_run" "$WINEPREFIX" --stop 2>/dev/null
    env LANG="$1" LC_ALL="$1" "$wine_run" "$WINEPREFIX" --start ||
        give_up "tools/wine-run.sh could not start wine under $1"
    server_locale=$1
}

# The wine processes of the prefix (not the server, which has no regional settings) that run
# under another locale than LOCALE, one "pid locale command" a line.
# Only processes under this one's root directory count: another system in a chroot on the same
# machine may run the same test under the same paths.
wine_processes_not_under() { # locale
    local process environment locale root
    root=$(stat -c %d:%i /)
    for process in /proc/[0-9]*; do
        [[ $(stat -L -c %d:%i "$process/root" 2>/dev/null) == "$root" ]] || continue
        [[ $(readlink "$process/exe" 2>/dev/null) == */wine64* ]] || continue
        environment=$(tr '\0' '\n' <"$process/environ" 2>/dev/null) || continue
        grep -qxF "WINEPREFIX=$WINEPREFIX" <<<"$environment" || continue
        locale=$(sed -n 's/^LC_ALL=//p' <<<"$environment")
        [[ $locale == "$1" ]] ||
            echo "${process#/proc/} ${locale:-none} $(tr '\0' ' ' <"$process/cmdline" 2>/dev/null)"
    done
}

finish() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
    stop_driver
    # Only this prefix's server, and with it every wine process of the test.
    "$wine_run" "$WINEPREFIX" --stop 2>/dev/null
    local job
    for job in $(jobs -p); do kill "$job" 2>/dev/null; done
    stop_xvfb
    wait 2>/dev/null
    [[ -n $work ]] && rm -rf "$work"
    echo "$session_name: $passed passed, $failed failed in $((SECONDS - started)) s;" \
        "logs and screenshots in $artifacts"
}

# Starts the session: checks the tools, gives the run its folder (run_folder), starts the X
# server, openbox and the prefix's wine server, and sets the prefix's font replacement and 96 dpi.
# Everything it started ends with the script, which then prints NAME's counts. Exits with 77
# (skipped) when the program has not been built.
wine_session_start() { # name prefix
    session_name=$1
    for tool in Xvfb openbox xdotool xprop xwininfo import convert wine flock; do
        command -v "$tool" >/dev/null || give_up "$tool is not installed"
    done
    if [[ ! -f $formula ]]; then
        echo "skipped: $formula has not been built"
        exit 77
    fi
    [[ -f $driver ]] || give_up "$driver has not been built"
    require_locales C.UTF-8 de_DE.UTF-8 ru_RU.UTF-8

    mkdir -p "$artifacts"
    export WINEPREFIX
    WINEPREFIX=$(cd "$artifacts/.." && pwd)/$2
    run_folder "$artifacts"
    work=$(mktemp -d "${TMPDIR:-/tmp}/formula-win32-$2.XXXXXX")
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    unset WINESERVER
    wine_run=$here/../../tools/wine-run.sh
    # Debian's /usr/bin/wine looks for the 32-bit loader first; only the 64-bit one is needed.
    wine=wine
    [[ -x /usr/lib/wine/wine64 ]] && wine=/usr/lib/wine/wine64 && export WINELOADER=$wine

    trap finish EXIT
    start_xvfb "$artifacts" || give_up "Xvfb did not start (see $artifacts/xvfb.log)"
    mkdir -p "$work/config"
    HOME=$work XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$artifacts/openbox.log" 2>&1 &

    wait_for 10 window_manager_running || give_up "openbox did not start"

    start_server C.UTF-8
    set_reg 'HKCU\Software\Wine\Fonts\Replacements' 'MS Sans Serif' REG_SZ 'DejaVu Sans'
    set_dpi 96
    # A process under another locale than the first program's: that program's start then writes
    # the regional settings afresh, whatever symbol an interrupted run left in the prefix.
    env LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 "$wine" cmd /c exit </dev/null >/dev/null 2>&1
}

# --- the driver ------------------------------------------------------------------------------
# One driver process per program run, started under the program's locale, answering one line
# per command line.
driver_pid=
start_driver() { # locale
    mkfifo "$work/to-driver" "$work/from-driver"
    env LANG="$1" LC_ALL="$1" "$wine" "$driver" serve <"$work/to-driver" >"$work/from-driver" \
        2>>"$artifacts/driver.log" &
    driver_pid=$!
    exec {driver_in}>"$work/to-driver" {driver_out}<"$work/from-driver"
    rm -f "$work/to-driver" "$work/from-driver"
}
stop_driver() {
    if [[ -n $driver_pid ]]; then
        printf 'quit\n' >&"$driver_in" 2>/dev/null
        exec {driver_in}>&- {driver_out}<&-
        wait_for 5 driver_ended || kill "$driver_pid" 2>/dev/null
        wait "$driver_pid" 2>/dev/null
        driver_pid=
    fi
}
driver_ended() { ! kill -0 "$driver_pid" 2>/dev/null; }
# Sends one command; sets `answer` to the fields after "ok" (tab-separated) and returns 0, or
# sets it to the failure's text and returns 1. No answer within 30 s counts as a failure.
ask() {
    local line IFS=$'\t'
    printf '%s\n' "$*" >&"$driver_in"
    if ! IFS= read -r -t 30 line <&"$driver_out"; then
        answer="the driver did not answer '$1' within 30 s"
        return 1
    fi
    answer=${line#*$'\t'}
    [[ $line == ok* ]] || return 1
    [[ $line == ok ]] && answer=
    return 0
}
# ask, counting a failure as a failed check named WHAT.
must() { # what command...
    local what=$1
    shift
    if ask "$@"; then
        return 0
    fi
    fail "$what: $answer"
    return 1
}
field() { # n: the n-th field (1-based) of the last answer; empty fields count
    local rest=$answer i
    for ((i = 1; i < $1; i++)); do
        [[ $rest == *$'\t'* ]] || { rest=; break; }
        rest=${rest#*$'\t'}
    done
    printf '%s' "${rest%%$'\t'*}"
}

# --- the program -----------------------------------------------------------------------------
# Starts EXE under LOCALE and its driver, waits for the window and sets app_pid, app_window (the
# X window), title, and the client area's screen origin (client_x, client_y).
start_program() { # exe locale name
    [[ $2 == "$server_locale" ]] || start_server "$2"
    # A process started under another locale than the last one rewrites the user's regional
    # settings in the prefix's registry; the program and the driver starting together would race
    # with each other over that. A short process of its own makes the change first.
    env LANG="$2" LC_ALL="$2" "$wine" cmd /c exit </dev/null >/dev/null 2>&1
    env LANG="$2" LC_ALL="$2" "$wine" "$1" </dev/null >"$artifacts/$3.log" 2>&1 &
    app_pid=$!
    start_driver "$2"
    ask wait-window 20000 || give_up "$3: $answer"
    title=$(field 2)
    app_owner=$(field 3)
    app_owned=$(field 4)
    app_size=$(field 5)
    app_visible=$(field 6)
    app_window=$(timeout 10 xdotool search --sync --all --onlyvisible --pid "$app_pid" \
        --name '^Функция$' 2>/dev/null | head -n 1)
    [[ -n $app_window ]] || give_up "$3: no X window of the program's process is captioned Функция"
    ask geometry || give_up "$3: $answer"
    read -r client_x client_y <<<"$(field 2)"
    read -r client_width client_height <<<"$(field 3)"
}
program_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
# Waits for the program to end after WHAT and checks its exit code.
expect_exit() { # what code
    if wait_for 10 program_ended; then
        wait "$app_pid"
        expect "$1: exit code" "$2" "$?"
    else
        fail "$1: the program still runs 10 s later"
        kill "$app_pid" 2>/dev/null
        wait "$app_pid" 2>/dev/null
    fi
    app_pid=
    stop_driver
}
focus_on_window() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$app_window" ]]; }
activate_window() {
    xdotool windowactivate --sync "$app_window" 2>/dev/null
    wait_for 5 focus_on_window || fail "openbox did not activate the window"
}

# A person's input through the X server: keys into whatever has the focus, clicks at client
# coordinates of the main window.
key() { xdotool key --delay 20 "$@"; }
type_text() { xdotool type --delay 15 "$1"; }
# Two clicks within a few pixels and the double-click time make a double click, which an edit
# box takes as selecting a word, not as a click: successive clicks alternate 4 pixels left and
# right of the point asked for.
click_side=4
click_at() { # client x, client y
    click_side=$((-click_side))
    xdotool mousemove $((client_x + $1 + click_side)) $((client_y + $2)) click 1
}
# Client coordinates of the centre of a control.
centre() { # id
    local left top width height
    ask rect "$1" || { echo "0 0"; return; }
    read -r left top width height <<<"$(field 1)"
    echo $((left + width / 2)) $((top + height / 2))
}
# The window manager holds a click on a window (click-to-focus) and replays it, so keys pressed
# right after a click can reach the program before the click: wait until the click has moved the
# focus to the control before going on.
click_control() { # id
    local x y
    read -r x y <<<"$(centre "$1")"
    click_at "$x" "$y"
    ask wait-focus "$1" 3000 || fail "the click did not reach ${control_name[$1]}: $answer"
}
