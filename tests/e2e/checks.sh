# shellcheck shell=bash
# The pass/fail bookkeeping of the test scripts; source this file. The script sets passed=0 and
# failed=0 first and reports the two counts when it ends.

pass() {
    echo "ok   $1"
    passed=$((passed + 1))
}
fail() {
    echo "FAIL $1"
    failed=$((failed + 1))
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
