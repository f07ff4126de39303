#!/usr/bin/env bash
# Test of the Debian package as a user meets it: lintian's verdict on it, then apt-get installs
# it into this system, the installed /usr/bin/formula computes one result through its window on
# an X server of the test's own, the installed desktop entry and metainfo pass the validators,
# and removing the package leaves none of its files behind. Needs root (apt-get, dpkg).
#
# Usage: deb.sh PACKAGE.deb ARTIFACT_DIR

set -uo pipefail

deb=${1:?usage: deb.sh PACKAGE.deb ARTIFACT_DIR}
artifacts=${2:?usage: deb.sh PACKAGE.deb ARTIFACT_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/lib/xvfb.sh
source "$here/../../tools/lib/xvfb.sh"
# shellcheck source=tools/lib/checks.sh
source "$here/../../tools/lib/checks.sh"

passed=0
failed=0
work=
app_pid=

finish() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
    [[ -n ${holder-} ]] && kill "$holder" 2>/dev/null
    stop_xvfb
    wait 2>/dev/null
    # A failed run does not leave the package installed.
    if dpkg-query -W -f='${Status}' formula 2>/dev/null | grep -q 'ok installed'; then
        apt-get purge -y -q formula >/dev/null 2>&1
    fi
    [[ -n $work ]] && rm -rf "$work"
    echo "deb: $passed passed, $failed failed"
}
trap finish EXIT

[[ $(id -u) -eq 0 ]] || give_up "installing the package needs root"
for tool in lintian apt-get dpkg-deb readelf Xvfb xdotool xclip import compare \
    desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || give_up "$tool is not installed"
done
[[ -f $deb ]] || give_up "no package $deb"
deb=$(realpath "$deb")
mkdir -p "$artifacts"
rm -f "$artifacts"/deb-*
work=$(mktemp -d "${TMPDIR:-/tmp}/formula-deb.XXXXXX")

echo "-- the package"
version=$(dpkg-deb -f "$deb" Version)
[[ $(basename "$deb") == "formula_${version}_amd64.deb" ]] &&
    pass "file name formula_${version}_amd64.deb carries the package's version" ||
    fail "file name $(basename "$deb") for version $version"
fields=$(dpkg-deb -f "$deb" Package Section Maintainer Depends)
echo "$fields" | sed 's/^/     /'
check "section math" grep -qx 'Section: math' <<<"$fields"
check "a maintainer" grep -q '^Maintainer: .*<.*@.*>' <<<"$fields"
check "depends on the Qt widgets library, found from the binary" \
    grep -q '^Depends: .*libqt6widgets6' <<<"$fields"

# Lintian: no error and no warning; informational tags are listed.
lintian --info --display-info --pedantic "$deb" >"$artifacts/deb-lintian.txt" 2>&1
tags=$(grep -E '^[EWIPX]: ' "$artifacts/deb-lintian.txt")
[[ -n $tags ]] && echo "$tags" | sed 's/^/     /'
if grep -qE '^[EW]: ' <<<"$tags"; then
    fail "lintian reports errors or warnings (see $artifacts/deb-lintian.txt)"
else
    pass "lintian: no error, no warning"
fi

echo "-- installed with apt-get"
if dpkg-query -W -f='${Status}' formula 2>/dev/null | grep -q 'ok installed'; then
    apt-get purge -y -q formula >/dev/null 2>&1
fi
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" \
    >"$artifacts/deb-install.log" 2>&1 ||
    give_up "apt-get install failed (see $artifacts/deb-install.log)"
pass "apt-get install ./$(basename "$deb")"
dpkg-query -L formula >"$work/files"
grep -q '^/usr/bin/formula$' "$work/files" || give_up "the package has no /usr/bin/formula"
for file in /usr/bin/formula /usr/share/applications/formula.desktop \
    /usr/share/metainfo/org.example.formula.metainfo.xml /usr/share/man/man1/formula.1.gz \
    /usr/share/doc/formula/copyright /usr/share/doc/formula/changelog.gz \
    /usr/share/icons/hicolor/48x48/apps/formula.png \
    /usr/share/icons/hicolor/scalable/apps/formula.svg; do
    [[ -f $file ]] && pass "installed $file" || fail "not installed: $file"
done
sections=$(readelf -SW /usr/bin/formula)
if grep -qE '\.(debug_info|symtab) ' <<<"$sections"; then
    fail "/usr/bin/formula is not stripped"
else
    pass "/usr/bin/formula is stripped"
fi
check "man finds the manual page" test "$(man -w formula 2>/dev/null)" = /usr/share/man/man1/formula.1.gz

validate=$(desktop-file-validate /usr/share/applications/formula.desktop 2>&1)
if grep -q 'error:' <<<"$validate"; then
    fail "desktop-file-validate: $validate"
else
    pass "desktop-file-validate: no error${validate:+ ($validate)}"
fi
if appstreamcli validate --no-net /usr/share/metainfo/org.example.formula.metainfo.xml \
    >"$artifacts/deb-appstream.txt" 2>&1; then
    pass "appstreamcli validate --no-net: $(tail -n 1 "$artifacts/deb-appstream.txt")"
else
    fail "appstreamcli validate --no-net (see $artifacts/deb-appstream.txt)"
fi

echo "-- the installed program computes through its window"
start_xvfb "$work" || give_up "Xvfb did not start (see $work/xvfb.log)"
mkdir -m 700 "$work/runtime"
env -u LANGUAGE -u QT_SCALE_FACTOR -u QT_FONT_DPI LC_ALL=C.UTF-8 LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
    XDG_RUNTIME_DIR="$work/runtime" HOME="$work" /usr/bin/formula >"$artifacts/deb-formula.log" 2>&1 &
app_pid=$!
window=$(timeout 15 xdotool search --sync --all --onlyvisible --pid "$app_pid" --name '^Функция$' \
    2>/dev/null | head -n 1)
[[ -n $window ]] || give_up "no window \"Функция\" appeared (see $artifacts/deb-formula.log)"
pass "/usr/bin/formula shows its window \"Функция\""
# No window manager runs, so nothing else gives the new window the focus.
xdotool windowfocus --sync "$window"
# The focus starts in Edit1: x = 37, Tab, y = 1, Tab to the button and Return presses it; Tab goes
# on to the output box, whose text is copied to the clipboard. A stand-in owns the clipboard
# before, so a copy that did not happen cannot pass for the result.
sentinel=clipboard-not-written-by-the-program
clipboard() { timeout 3 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null; }
clipboard_held() { [[ $(clipboard) == "$sentinel" ]]; }
clipboard_changed() { result=$(clipboard) && [[ -n $result && $result != "$sentinel" ]]; }
xclip -selection clipboard -quiet -i <<<"$sentinel" >/dev/null 2>&1 &
holder=$!
wait_for 3 clipboard_held || fail "the stand-in did not take the clipboard"
xdotool type 37
xdotool key Tab
xdotool type 1
xdotool key Tab Return
xdotool key Tab ctrl+a ctrl+c
result=
wait_for 3 clipboard_changed
kill "$holder" 2>/dev/null
# The window with the result in the output box, selected.
settled_screenshot "$window" "$artifacts/deb-window.png"
if [[ $result == 37.4966665185053 ]]; then
    pass "x = 37, y = 1 gives '$result'"
else
    fail "x = 37, y = 1: expected '37.4966665185053', got '$result'"
fi
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=

echo "-- removed with apt-get purge"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -q formula >"$artifacts/deb-remove.log" 2>&1 &&
    pass "apt-get purge formula" || fail "apt-get purge failed (see $artifacts/deb-remove.log)"
if dpkg-query -W -f='${Status}' formula 2>/dev/null | grep -q 'installed'; then
    fail "dpkg still knows formula: $(dpkg-query -W -f='${Status}' formula)"
else
    pass "dpkg no longer lists formula"
fi
# Every file of the package is gone, and so is every directory that only the package used.
left=()
while read -r path; do
    if [[ -d $path ]]; then
        [[ -z $(dpkg-query -S "$path" 2>/dev/null) && -z $(ls -A "$path") ]] && left+=("$path/")
    elif [[ -e $path || -L $path ]]; then
        left+=("$path")
    fi
done <"$work/files"
for path in /usr/share/doc/formula /var/lib/dpkg/info/formula.list /var/lib/dpkg/info/formula.md5sums; do
    [[ -e $path ]] && left+=("$path")
done
if ((${#left[@]} == 0)); then
    pass "nothing of the package remains ($(wc -l <"$work/files") paths checked)"
else
    fail "left behind: ${left[*]}"
fi

# The verdict: an EXIT trap's own status does not become the script's.
((failed == 0))
