#!/usr/bin/env bash
# Test of the Windows packages as a user meets them, under wine on an X server of the test's own.
# The zip: its contents, and formula.exe in it the build's own (once stripped, as CPack strips).
# The installer, run silently in a fresh wine prefix: the program in the user's folder, the
# Start-menu shortcut, the entry in the user's installed-programs list; the installed program
# shows its window and computes one result; the uninstaller, run silently, removes all of it and
# leaves no file and no registry key behind.
#
# Usage: windows.sh BUILD_DIR PACKAGE_DIR ARTIFACT_DIR
#   BUILD_DIR    the Windows build (cmake --preset windows): BUILD_DIR/ui/formula.exe
#   PACKAGE_DIR  where cpack put formula-<version>-win64.zip and formula-<version>-win64-setup.exe
#   ARTIFACT_DIR where the test keeps its screenshots and its wine prefix, ARTIFACT_DIR/package-wine,
#                which stays after a failure for a look; each run starts a fresh one
# Without BUILD_DIR/ui/formula.exe the test fails: there is nothing to package.

set -uo pipefail
# The test's own prefix is set below; one that the caller's environment names is not the test's,
# and the clean-up must never end its server or remove it.
unset WINEPREFIX

build=${1:?usage: windows.sh BUILD_DIR PACKAGE_DIR ARTIFACT_DIR}
packages=${2:?usage: windows.sh BUILD_DIR PACKAGE_DIR ARTIFACT_DIR}
artifacts=${3:?usage: windows.sh BUILD_DIR PACKAGE_DIR ARTIFACT_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/lib/xvfb.sh
source "$here/../../tools/lib/xvfb.sh"
# shellcheck source=tools/lib/checks.sh
source "$here/../../tools/lib/checks.sh"

build=$(realpath "$build")
exe=$build/ui/formula.exe
if [[ ! -f $exe ]]; then
    echo "FAIL the Windows packages: $exe is not built (cmake --preset windows && cmake --build --preset windows)"
    exit 1
fi

passed=0
failed=0
work=
wine_pid=

finish() {
    [[ -n $wine_pid ]] && kill "$wine_pid" 2>/dev/null
    [[ -n ${WINEPREFIX-} ]] && wineserver -k 2>/dev/null
    # The prefix (some 700 MB) stays only after a failure, for a look.
    ((failed == 0)) && [[ -n ${WINEPREFIX-} ]] && rm -rf "$WINEPREFIX"
    [[ -n ${wm_pid-} ]] && kill "$wm_pid" 2>/dev/null
    [[ -n ${holder-} ]] && kill "$holder" 2>/dev/null
    stop_xvfb
    wait 2>/dev/null
    [[ -n $work ]] && rm -rf "$work"
    echo "windows: $passed passed, $failed failed"
}
trap finish EXIT

for tool in wine wineboot wineserver winepath unzip x86_64-w64-mingw32-strip python3 iconv Xvfb \
    openbox xdotool xclip import compare; do
    command -v "$tool" >/dev/null || give_up "$tool is not installed"
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || give_up "no project version in $build/CMakeCache.txt"
zip=$packages/formula-$version-win64.zip
setup=$packages/formula-$version-win64-setup.exe
for file in "$zip" "$setup"; do
    [[ -f $file ]] || give_up "no package $file"
done
mkdir -p "$artifacts"
rm -f "$artifacts"/windows-*
work=$(mktemp -d "${TMPDIR:-/tmp}/formula-windows.XXXXXX")

echo "-- the zip $(basename "$zip")"
unzip -l "$zip" | sed 's/^/     /'
listing=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
expected="formula-$version-win64/LICENSE.txt formula-$version-win64/README.txt formula-$version-win64/formula.exe "
if [[ $listing == "$expected" ]]; then
    pass "the zip holds formula.exe, README.txt and LICENSE.txt in formula-$version-win64/"
else
    fail "the zip holds: $listing"
fi
unzip -q "$zip" -d "$work/zip"
# strip stamps the PE header with the time (or SOURCE_DATE_EPOCH): the build's exe is stripped
# with the zip's time stamp.
pe_word() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
zipped=$work/zip/formula-$version-win64/formula.exe
stamp=$(pe_word "$zipped" $(($(pe_word "$zipped" 60) + 8)))
SOURCE_DATE_EPOCH=$stamp x86_64-w64-mingw32-strip -o "$work/formula-stripped.exe" "$exe"
if cmp -s "$work/zip/formula-$version-win64/formula.exe" "$work/formula-stripped.exe"; then
    pass "formula.exe in the zip is $exe, stripped"
else
    fail "formula.exe in the zip differs from $exe, stripped"
fi
# The version resource's strings: UTF-16, each value after its name.
version_strings=$(python3 - "$exe" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
for name in ("FileVersion", "ProductVersion", "FileDescription", "ProductName", "LegalCopyright"):
    at = data.find(name.encode("utf-16-le") + b"\0\0")
    if at < 0:
        continue
    at += 2 * len(name) + 2
    while data[at:at + 2] == b"\0\0":
        at += 2
    end = at
    while data[end:end + 2] != b"\0\0":
        end += 2
    print(f"{name}={data[at:end].decode('utf-16-le')}")
PY
)
echo "$version_strings" | sed 's/^/     /'
for expected in "FileVersion=$version" "ProductVersion=$version" "FileDescription=Функция" \
    "ProductName=Функция"; do
    grep -qx "$expected" <<<"$version_strings" && pass "formula.exe's version resource: $expected" ||
        fail "formula.exe's version resource has no $expected"
done
grep -q '^LegalCopyright=Copyright © ' <<<"$version_strings" &&
    pass "formula.exe's version resource: a copyright" || fail "formula.exe's version resource: no copyright"
check_text() { # file: CRLF text that names the version or the licence
    local file=$work/zip/formula-$version-win64/$1
    if grep -q $'\r$' "$file" && grep -qE "$2" "$file"; then
        pass "$1 is a Windows text file and names '$2'"
    else
        fail "$1: no CRLF lines or no '$2'"
    fi
}
check_text README.txt "$version"
check_text LICENSE.txt "MIT License"

echo "-- the installer $(basename "$setup") in a fresh wine prefix"
export WINEPREFIX=$(realpath "$artifacts")/package-wine WINEDEBUG=-all LC_ALL=C.UTF-8 LANG=C.UTF-8
# No desktop entries for the shortcuts on this machine, no runtime downloads.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
rm -rf "$WINEPREFIX"
start_xvfb "$work" || give_up "Xvfb did not start (see $work/xvfb.log)"
# Without a window manager wine waits for every hidden window's withdrawn state.
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
wineboot -i </dev/null >"$artifacts/windows-wineboot.log" 2>&1 ||
    give_up "wineboot -i failed (see $artifacts/windows-wineboot.log)"
wineserver -w
# The installer speaks the user's interface language, Russian or English (wine takes it from the
# locale a process starts under): its window's caption is "Установка <name> <version>" under a
# Russian interface and "<name> <version> Setup" under any other. Each run is ended before it installs anything.
installer_caption() { # locale: prints the caption of the installer's window started under it
    LC_ALL=$1 LANG=$1 wine "$setup" </dev/null >/dev/null 2>&1 &
    local pid=$! window
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "${version//./\\.}" 2>/dev/null | head -n 1)
    [[ -n $window ]] && xdotool getwindowname "$window" 2>/dev/null
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    wineserver -w
}
name="Функция $version"
expect "the installer under an English interface" "$name Setup" "$(installer_caption C.UTF-8)"
if locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8'; then
    expect "the installer under a Russian interface" "Установка $name" "$(installer_caption ru_RU.UTF-8)"
else
    fail "the locale ru_RU.UTF-8 is not installed: the Russian installer is not checked"
fi
winvar() { wine cmd /c echo "%$1%" </dev/null 2>/dev/null | tr -d '\r'; }
local_appdata=$(winvar LOCALAPPDATA)
programs_dir=$(winepath -u "$(winvar APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs" 2>/dev/null)
install_dir=$(winepath -u "$local_appdata\\Programs\\Formula" 2>/dev/null)
install_dir=${install_dir%/}
shortcut=$programs_dir/Функция.lnk
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\formula'
[[ -n $local_appdata && -d $programs_dir ]] || give_up "no user folders in the wine prefix"

# What the prefix holds before: the files under drive_c but the system's own, and the registry
# keys of the user and of the machine. The uninstaller runs from a copy of itself in the
# temporary folder; after a restart the copy is gone, but under wine its empty folder stays
# there: folders in the temporary folder do not count, files there do.
snapshot() { # name
    wineserver -w
    (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o \
        \( -path './users/*/Temp/*' -type d \) -o -print | LC_ALL=C sort) >"$work/$1.files"
    grep -h '^\[' "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg" | sed 's/\] [0-9]*$/]/' |
        LC_ALL=C sort >"$work/$1.keys"
}
snapshot before

start=$SECONDS
wine "$setup" /S </dev/null >"$artifacts/windows-setup.log" 2>&1 ||
    fail "the installer ended with $? (see $artifacts/windows-setup.log)"
wineserver -w
pass "silent install (/S) ran in $((SECONDS - start)) s"
for file in formula.exe README.txt LICENSE.txt Uninstall.exe; do
    [[ -f $install_dir/$file ]] && pass "installed %LOCALAPPDATA%\\Programs\\Formula\\$file" ||
        fail "not installed: $install_dir/$file"
done
cmp -s "$install_dir/formula.exe" "$work/formula-stripped.exe" &&
    pass "the installed formula.exe is the zip's" || fail "the installed formula.exe differs"
[[ -f $shortcut ]] && pass "Start-menu shortcut \"Функция\"" || fail "no shortcut $shortcut"
if strings -el "$shortcut" 2>/dev/null | grep -qi 'Programs\\Formula\\formula.exe'; then
    pass "the shortcut starts the installed formula.exe"
else
    fail "the shortcut does not name the installed formula.exe"
fi

# reg export writes UTF-16, where the console of reg query may lose the Cyrillic name.
wine reg export "$key" "$work/entry.reg" /y </dev/null >/dev/null 2>&1
entry=$(iconv -f UTF-16 -t UTF-8 "$work/entry.reg" 2>/dev/null | tr -d '\r')
echo "$entry" | sed -n 's/^"/     "/p'
value() { sed -n "s/^\"$1\"=\"\\(.*\\)\"$/\\1/p" <<<"$entry" | sed 's/\\\\/\\/g; s/\\"/"/g'; }
[[ $(value DisplayName) == "Функция" ]] && pass "installed-programs entry \"Функция\"" ||
    fail "installed-programs entry: DisplayName '$(value DisplayName)'"
[[ $(value DisplayVersion) == "$version" ]] && pass "entry's version $version" ||
    fail "entry's version '$(value DisplayVersion)'"
[[ -n $(value Publisher) ]] && pass "entry's publisher '$(value Publisher)'" || fail "entry has no publisher"
uninstaller=$(value UninstallString)
uninstaller=${uninstaller//\"/}
[[ -f $(winepath -u "$uninstaller" 2>/dev/null) ]] && pass "entry's uninstaller $uninstaller" ||
    fail "entry's uninstaller '$uninstaller' is not there"

echo "-- the installed program, started from its Start-menu shortcut"
wine start /wait /unix "$shortcut" </dev/null >"$artifacts/windows-formula.log" 2>&1 &
wine_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Функция$' 2>/dev/null | head -n 1)
if [[ -n $window ]]; then
    pass "the shortcut starts formula.exe, which shows its window \"Функция\""
    xdotool windowactivate --sync "$window" 2>/dev/null
    settled_screenshot "$window" "$artifacts/windows-window.png"
else
    fail "no window \"Функция\" appeared (see $artifacts/windows-formula.log)"
fi
if [[ -n $window ]]; then
    # The focus starts in Edit1: x = 37, Tab, y = 1, Tab to the button and Space presses it. Tab
    # goes on to the output box; its first line is selected and copied. A stand-in owns the
    # clipboard before, so a copy that did not happen cannot pass for the result.
    sentinel=clipboard-not-written-by-the-program
    clipboard() { timeout 3 xclip -o -selection clipboard 2>/dev/null | tr -d '\r'; }
    clipboard_held() { [[ $(clipboard) == "$sentinel" ]]; }
    clipboard_changed() { result=$(clipboard) && [[ -n $result && $result != "$sentinel" ]]; }
    xclip -selection clipboard -quiet -i <<<"$sentinel" >/dev/null 2>&1 &
    holder=$!
    wait_for 3 clipboard_held || fail "the stand-in did not take the clipboard"
    xdotool type 37
    xdotool key Tab
    xdotool type 1
    xdotool key Tab space
    xdotool key Tab ctrl+Home shift+End ctrl+c
    result=
    wait_for 3 clipboard_changed
    kill "$holder" 2>/dev/null
    # The window with the result in the output box, selected.
    settled_screenshot "$window" "$artifacts/windows-result.png"
    if [[ $result == 37.4966665185053 ]]; then
        pass "x = 37, y = 1 gives '$result'"
    else
        fail "x = 37, y = 1: expected '37.4966665185053', got '$result'"
    fi
fi
# Closed as a user closes it, through the window's close message.
wine taskkill /im formula.exe </dev/null >/dev/null 2>&1
for ((i = 0; i < 50; i++)); do
    kill -0 "$wine_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$wine_pid" 2>/dev/null && fail "formula.exe did not end on its close message"
kill "$wine_pid" 2>/dev/null
wait "$wine_pid" 2>/dev/null
wine_pid=

echo "-- the uninstaller, silently"
start=$SECONDS
wine "$(winepath -u "$uninstaller")" /S </dev/null >"$artifacts/windows-uninstall.log" 2>&1 ||
    fail "the uninstaller ended with $? (see $artifacts/windows-uninstall.log)"
# It runs on from a copy of itself in the temporary folder, so that it can delete the original.
for ((i = 0; i < 100; i++)); do
    [[ -e $install_dir ]] || break
    sleep 0.1
done
wineserver -w
pass "silent uninstall (/S) ran in $((SECONDS - start)) s"
[[ -e $install_dir ]] && fail "the install folder is left: $(ls -A "$install_dir" | tr '\n' ' ')" ||
    pass "the install folder is gone"
[[ -e $shortcut ]] && fail "the shortcut is left" || pass "the shortcut is gone"
wine reg query "$key" </dev/null >/dev/null 2>&1 && fail "the installed-programs entry is left" ||
    pass "the installed-programs entry is gone"
# Restarting the prefix deletes the uninstaller's copy, as Windows does at the next start.
wineboot -r </dev/null >/dev/null 2>&1
snapshot after
if diff "$work/before.files" "$work/after.files" >"$work/files.diff"; then
    pass "no file or folder under C:\\ left or removed ($(wc -l <"$work/before.files") paths)"
else
    fail "files changed from before the install: $(grep '^[<>]' "$work/files.diff" | tr '\n' ' ')"
fi
if diff "$work/before.keys" "$work/after.keys" >"$work/keys.diff"; then
    pass "no registry key left or removed ($(wc -l <"$work/before.keys") keys)"
else
    fail "registry keys changed from before the install: $(grep '^[<>]' "$work/keys.diff" | tr '\n' ' ')"
fi

# The verdict: an EXIT trap's own status does not become the script's.
((failed == 0))
