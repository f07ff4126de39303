# shellcheck shell=bash
# The pass/fail bookkeeping and the bounded waits of the test scripts; source this file. The
# script sets passed=0 and failed=0 first and reports the two counts when it ends.

# Each line of a check goes to standard output and, once the run has a folder of its own
# (run_folder), into checks.log there.
checks_log=
report_check() { # line
    echo "$1"
    [[ -z $checks_log ]] || echo "$1" >>"$checks_log"
}
pass() {
    report_check "ok   $1"
    passed=$((passed + 1))
}
fail() {
    report_check "FAIL $1"
    failed=$((failed + 1))
}
# Gives this run a folder of its own, TOP/runs/<UTC time>-<process id>, so that what a failed
# run left (logs, screenshots, checks.log) is still there after later runs; TOP/latest links to
# the newest, and the oldest folders beyond the newest 20 are removed. Sets `artifacts` to the
# folder and prints its path on a line "artefacts: PATH".
run_folder() { # top
    local top=$1 name old
    name=$(date -u +%Y%m%dT%H%M%SZ)-$$
    mkdir -p "$top/runs/$name" || give_up "cannot make $top/runs/$name"
    ln -sfn "runs/$name" "$top/latest"
    # The names sort by time.
    for old in $(cd "$top/runs" && printf '%s\n' * | sort | head -n -20); do
        rm -rf "${top:?}/runs/$old"
    done
    artifacts=$top/runs/$name
    checks_log=$artifacts/checks.log
    echo "artefacts: $artifacts"
}
# Ends the test at a step that the rest depends on.
give_up() {
    fail "$1"
    exit 1
}
expect() { # what expected actual
    if [[ $3 == "$2" ]]; then pass "$1: '$3'"; else fail "$1: expected '$2', got '$3'"; fi
}
check() { # what command...: passes when the command succeeds
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}
require_locales() { # locale...: gives up unless each of the locales is installed
    # `locale -a` lists what is installed; asking for a missing locale falls back to C quietly.
    local locale installed
    installed=$(locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | sed 's/utf-8/utf8/')
    for locale in "$@"; do
        local name
        name=$(tr '[:upper:]' '[:lower:]' <<<"$locale" | sed 's/utf-8/utf8/')
        grep -qx -- "$name" <<<"$installed" ||
            give_up "the locale $locale is not available (generate it with locale-gen)"
    done
}

wait_for() { # seconds command...: true once the command succeeds, false if it has not by then
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}
# Writes a grab of an X window (or root) to PNG once two grabs 0.1 s apart are the same, that is
# once the program has stopped drawing; fails the check after 5 s of change (ImageMagick's import
# and compare).
settled_screenshot() { # window png
    local previous=${2%.png}-previous.png deadline=$((SECONDS + 5))
    import -window "$1" "$previous"
    while :; do
        sleep 0.1
        import -window "$1" "$2"
        if [[ $(compare -metric AE "$previous" "$2" null: 2>&1) == 0 ]]; then
            rm -f "$previous"
            return 0
        fi
        if ((SECONDS >= deadline)); then
            rm -f "$previous"
            fail "$(basename "$2") still changed after 5 s"
            return 1
        fi
        mv "$2" "$previous"
    done
}
