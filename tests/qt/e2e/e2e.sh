#!/usr/bin/env bash
# End-to-end test of the installed program. Stages `cmake --install` of a build, starts an X
# server of its own and drives the installed binary with the pointer and the keyboard as a person
# would (XTEST through plain `xdotool key`/`type`/`click`), reading the boxes back through the
# clipboard. Each run leaves its screenshots, the program's logs and its checks in a folder of
# its own, ARTIFACT_DIR/runs/<time>-<pid> (ARTIFACT_DIR/latest links to the newest; the newest
# 20 are kept).
#
# The first part runs without a window manager, so the program alone has to hand the focus back
# after its error box. Alt+F4 is a window manager's key, so the closing part starts openbox with
# its stock key bindings and closes each window with Alt+F4 as on a desktop.
#
# Usage: e2e.sh BUILD_DIR ARTIFACT_DIR XPROBE
# XPROBE is tests/hardening's xprobe, which pings the program before each screenshot.

set -uo pipefail

usage="usage: e2e.sh BUILD_DIR ARTIFACT_DIR XPROBE"
build=${1:?$usage}
artifacts=${2:?$usage}
xprobe=${3:?$usage}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/lib/xvfb.sh
source "$here/../../../tools/lib/xvfb.sh" || exit 1
# shellcheck source=tools/lib/checks.sh
source "$here/../../../tools/lib/checks.sh" || exit 1

# Client coordinates (at 96 dpi) of points inside the controls of the window definition.
edit1=(108 106)
edit2=(212 106)
button1=(160 164)
memo1=(160 212)

passed=0
failed=0
work=

finish() {
    local job
    # Only this script's own background jobs that still run: the programs, openbox, Xvfb.
    for job in $(jobs -p); do kill "$job" 2>/dev/null; done
    stop_xvfb
    wait
    [[ -n $work ]] && rm -rf "$work"
    echo "e2e: $passed passed, $failed failed; logs and screenshots in $artifacts"
}
trap finish EXIT

for tool in Xvfb xdotool xclip xprop xwininfo import convert compare openbox "$xprobe"; do
    command -v "$tool" >/dev/null || give_up "$tool is not installed"
done
require_locales C.UTF-8 de_DE.UTF-8

run_folder "$artifacts"
work=$(mktemp -d "${TMPDIR:-/tmp}/formula-e2e.XXXXXX")
cmake --install "$build" --prefix "$work/prefix" >"$artifacts/install.log" 2>&1 ||
    give_up "cmake --install failed (see $artifacts/install.log)"
binary=$work/prefix/bin/formula
[[ -x $binary ]] || give_up "the install has no bin/formula"
pass "staged install has bin/formula"

start_xvfb "$artifacts" || give_up "Xvfb did not start (see $artifacts/xvfb.log)"
mkdir -m 700 "$work/runtime"

# Starts the installed program under LOCALE with its output in ARTIFACT_DIR/NAME.log and waits
# for its window "Функция". Sets app_pid and app_window.
start_program() { # locale name
    # The caller's language, scaling and style are not the program's business here: the
    # screenshots are judged against the design.
    env -u LANGUAGE -u QT_SCALE_FACTOR -u QT_FONT_DPI -u QT_SCREEN_SCALE_FACTORS \
        -u QT_AUTO_SCREEN_SCALE_FACTOR -u QT_ENABLE_HIGHDPI_SCALING -u QT_USE_PHYSICAL_DPI \
        -u QT_SCALE_FACTOR_ROUNDING_POLICY -u QT_STYLE_OVERRIDE -u QT_QPA_PLATFORMTHEME \
        LC_ALL="$1" LANG="$1" QT_QPA_PLATFORM=xcb \
        XDG_RUNTIME_DIR="$work/runtime" HOME="$work" "$binary" >"$artifacts/$2.log" 2>&1 &
    app_pid=$!
    app_window=$(timeout 15 xdotool search --sync --all --onlyvisible --pid "$app_pid" \
        --name '^Функция$' 2>/dev/null | head -n 1)
    [[ -n $app_window ]] || give_up "no window \"Функция\" appeared ($2)"
}

# The windows of the running program captioned "formula": its error boxes.
error_boxes() {
    xdotool search --all --onlyvisible --pid "$app_pid" --name '^formula$' 2>/dev/null
}

no_error_box() { [[ -z $(error_boxes) ]]; }
an_error_box() { [[ -n $(error_boxes) ]]; }
focus_on_box() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$box" ]]; }
window_managed() { xprop -id "$app_window" _NET_FRAME_EXTENTS | grep -q '= '; }
# Has the window manager make the window active. xdotool's first look at _NET_ACTIVE_WINDOW may
# come before openbox has ever set it, which it reports on standard error; the focus tells.
activate_window() {
    xdotool windowactivate --sync "$app_window" 2>/dev/null
    wait_for 3 focus_on_window || fail "the window manager did not activate the window"
}
focus_on_window() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$app_window" ]]; }
program_ended() { ! kill -0 "$app_pid" 2>/dev/null; }

clipboard() { timeout 3 xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null; }
sentinel=clipboard-not-written-by-the-program
clipboard_held() { [[ $(clipboard) == "$sentinel" ]]; }
clipboard_changed() { ! clipboard_held; }

# Clicks into the box at client point X Y, selects all with Ctrl+A, copies with Ctrl+C and prints
# what reached the clipboard. A stand-in owner holds the clipboard before, so a copy that did not
# happen reads as the stand-in's text instead of an earlier copy.
read_box() { # x y
    xclip -selection clipboard -quiet -i <<<"$sentinel" >/dev/null 2>&1 &
    local holder=$!
    wait_for 3 clipboard_held
    xdotool mousemove --window "$app_window" "$1" "$2" click 1
    xdotool key ctrl+a ctrl+c
    wait_for 3 clipboard_changed
    clipboard
    kill "$holder" 2>/dev/null
    wait "$holder" 2>/dev/null
}

# Writes a screenshot of TARGET (a window id, or root) to PNG once the program has handled every
# event sent to it so far and has finished drawing: it answers the ping on WINDOW from its event
# loop only after the keys and clicks sent before it, and then two grabs 0.1 s apart must be the
# same. Fails after 5 s of change.
screenshot() { # window target png
    "$xprobe" ping "$1" 5000 >/dev/null || fail "the program did not answer before $(basename "$3")"
    settled_screenshot "$2" "$3"
}

# The colour of a client pixel in a screenshot as RRGGBB.
pixel() { # png "x y"
    local x y
    read -r x y <<<"$2"
    convert "$1" -crop "1x1+$x+$y" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' |
        tr 'a-f' 'A-F'
}

# The share of dark pixels, 0 to 1, in a client rectangle of a screenshot: ink on the white
# pictures or on the aqua of the labels (both are light at a 50 % threshold).
ink() { # png x y width height
    convert "$1" -crop "$4x$5+$2+$3" -colorspace gray -threshold 50% -format '%[fx:1-mean]' info:
}

# Checks a screenshot of the window against its design: aqua client area; the two formula
# pictures as white rectangles at the top-left of their controls, at their own size, with ink in
# them; the labels' text; the boxes and the button at their places around the centre line.
check_screenshot() { # png
    local png=$1 where colour share x y width height what
    for where in "4 4" "340 290" "148 100" "182 30" "150 71" "262 45" "230 62" \
        "86 164" "235 164" "70 106" "251 106" "78 212" "243 212"; do
        colour=$(pixel "$png" "$where")
        expect "aqua at client $where" 00FFFF "$colour"
    done
    for where in "105 25" "179 68" "201 41" "255 42"; do
        colour=$(pixel "$png" "$where")
        expect "picture white at client $where" FFFFFF "$colour"
    done
    for where in "74 106" "143 106" "178 106" "247 106" "90 164" "231 164" "82 212" "239 212"; do
        colour=$(pixel "$png" "$where")
        if [[ $colour != 00FFFF ]]; then
            pass "control at client $where"
        else
            fail "control at client $where: aqua, the control is not there"
        fi
    done
    for where in "104 24 77 46 picture sqrt(F^2 + F)" "200 40 61 20 picture F = x * y" \
        "48 104 16 13 label X =" "152 104 16 13 label Y ="; do
        read -r x y width height what <<<"$where"
        share=$(ink "$png" "$x" "$y" "$width" "$height")
        if awk -v s="$share" 'BEGIN { exit !(s > 0.02 && s < 0.4) }'; then
            pass "$what has ink (dark share $share)"
        else
            fail "$what shows no drawing of the expected kind (dark share $share)"
        fi
    done
}

echo "-- the window, without a window manager, LC_ALL=C.UTF-8"
start_program C.UTF-8 formula-c
read -r x y < <(xwininfo -id "$app_window" | awk '/Absolute upper-left X/ { x = $NF }
    /Absolute upper-left Y/ { y = $NF } END { print x, y }')
expect "window position" "228 198" "$x $y"
expect "window WM_CLASS" 'WM_CLASS(STRING) = "formula", "formula"' "$(xprop -id "$app_window" WM_CLASS)"
# Nothing activates a new window without a window manager.
xdotool windowfocus --sync "$app_window"

# Focus starts in Edit1; Tab goes to Edit2; the button is pressed with the mouse.
xdotool type 2
xdotool key Tab
xdotool type 3
xdotool mousemove --window "$app_window" "${button1[@]}" click 1
expect "2 and 3, button clicked" 6.48074069840786 "$(read_box "${memo1[@]}")"

# From Memo1, Tab wraps to Edit1 and selects its text, which typing replaces; Space presses the
# focused button.
xdotool key Tab
xdotool type 10
xdotool key Tab
xdotool type 10
xdotool key Tab space
screenshot "$app_window" "$app_window" "$artifacts/window.png"
expect "10 and 10, Space on the button" 100.498756211209 "$(read_box "${memo1[@]}")"

# Shift+Tab goes back through Button1 to Edit2. Return in an input box presses nothing; Return on
# the button does. $10000 is hexadecimal 65536, and 65536 * 32768 wraps to -2^31.
xdotool key shift+Tab shift+Tab
xdotool type 32768
xdotool key shift+Tab
xdotool type "\$10000"
xdotool key Return
expect "Return in Edit1 computes nothing" 100.498756211209 "$(read_box "${memo1[@]}")"
xdotool key shift+Tab Return
expect "\$10000 and 32768, Return on the button" 2147483647.5 "$(read_box "${memo1[@]}")"

echo "-- the error box"
xdotool key Tab
xdotool type abc
xdotool mousemove --window "$app_window" "${button1[@]}" click 1
box=$(timeout 10 xdotool search --sync --all --onlyvisible --pid "$app_pid" --name '^formula$' \
    2>/dev/null | head -n 1)
[[ -n $box ]] || give_up "no error box captioned \"formula\" appeared for abc"
expect "error box caption" 'WM_NAME(STRING) = "formula"' "$(xprop -id "$box" WM_NAME)"
expect "error boxes open" 1 "$(error_boxes | wc -l)"
screenshot "$app_window" "$box" "$artifacts/error-box.png"
screenshot "$app_window" root "$artifacts/screen-with-error-box.png"
wait_for 3 focus_on_box ||
    fail "the error box did not take the keyboard focus"
xdotool key Return
wait_for 5 no_error_box || give_up "Return did not close the error box"
pass "Return closes the error box"
if wait_for 3 focus_on_window; then
    pass "the window has the focus again"
else
    fail "the focus did not come back to the window after the error box"
fi

# The focus is back on the button: Space presses it again and shows the same box again.
xdotool key space
if wait_for 5 an_error_box; then
    pass "Space on the button shows the box again"
else
    fail "Space after the error box showed no box: the focus is not on the button"
fi
xdotool key Return
wait_for 5 no_error_box || give_up "the second error box stayed open"
expect "Edit1 after the error" abc "$(read_box "${edit1[@]}")"
expect "Edit2 after the error" 32768 "$(read_box "${edit2[@]}")"
expect "Memo1 after the error" 2147483647.5 "$(read_box "${memo1[@]}")"

echo "-- the screenshot"
check_screenshot "$artifacts/window.png"

echo "-- closing with Alt+F4, under a window manager"
mkdir -p "$work/config/openbox"
# openbox grabs each button press inside a window, to focus and raise it, and lets the press reach
# the program only once it has handled it; keys sent right after a click can overtake the click
# there and land in the box that had the focus before. The window is active already whenever this
# test clicks, so its configuration keeps no bindings for presses inside a window.
if [[ -f /etc/xdg/openbox/rc.xml ]]; then
    sed '/<context name="Client">/,/<\/context>/{/<context name="Client">/b;/<\/context>/b;d}' \
        /etc/xdg/openbox/rc.xml >"$work/config/openbox/rc.xml"
fi
HOME=$work XDG_CONFIG_HOME=$work/config openbox --sm-disable >"$artifacts/openbox.log" 2>&1 &
wait_for 10 window_managed ||
    give_up "openbox did not take the window over"

close_with_alt_f4() { # what
    activate_window
    xdotool key alt+F4
    if wait_for 10 program_ended; then
        wait "$app_pid"
        expect "$1: exit code after Alt+F4" 0 "$?"
    else
        fail "$1: still running 10 s after Alt+F4"
    fi
}
close_with_alt_f4 C.UTF-8

echo "-- the decimal separator under LC_ALL=de_DE.UTF-8"
start_program de_DE.UTF-8 formula-de
activate_window
xdotool type 2
xdotool key Tab
xdotool type 3
xdotool key Tab Return
expect "2 and 3 with a comma separator" 6,48074069840786 "$(read_box "${memo1[@]}")"
screenshot "$app_window" root "$artifacts/screen-de.png"
close_with_alt_f4 de_DE.UTF-8

echo "-- line breaks, arrow keys and the outer size, under the window manager"
start_program C.UTF-8 formula-keys
wait_for 10 window_managed || fail "openbox did not take the second window over"
# The window manager's frame and the client inside it make the outer window 356 x 327, with the
# frame's top-left corner where the window is placed.
read -r left right top bottom < <(xprop -id "$app_window" _NET_FRAME_EXTENTS |
    sed -n 's/.*= *//p' | tr -d ',')
read -r x y width height < <(xwininfo -id "$app_window" | awk '/Absolute upper-left X/ { x = $NF }
    /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
    END { print x, y, w, h }')
echo "     frame $left $right $top $bottom, client $width x $height at $x $y"
expect "outer size, frame included" "356 327" "$((width + left + right)) $((height + top + bottom))"
expect "outer position" "228 198" "$((x - left)) $((y - top))"
activate_window

# Every Enter key in Memo1 makes a line break that the result leaves standing.
xdotool mousemove --window "$app_window" "${edit1[@]}" click 1
xdotool type 2
xdotool key Tab
xdotool type 3
xdotool mousemove --window "$app_window" "${memo1[@]}" click 1
xdotool type abc
xdotool key shift+Return
xdotool type def
xdotool key ctrl+Return
xdotool type ghi
xdotool key KP_Enter
xdotool type jkl
xdotool key Return
xdotool type mno
xdotool mousemove --window "$app_window" "${button1[@]}" click 1
expect "Shift+, Ctrl+, keypad and plain Enter in Memo1, then a click" \
    "$(printf '6.48074069840786\ndef\nghi\njkl\nmno')" "$(read_box "${memo1[@]}")"

# Made small enough for scroll bars, the window does not scroll when Up, Down or Page Down is
# pressed in an input box: Up and Down move the caret as Left and Right do.
xdotool windowsize --sync "$app_window" 200 150
xdotool mousemove --window "$app_window" "${edit1[@]}" click 1
xdotool key End Up
xdotool type 9
xdotool key Down
xdotool type 1
xdotool key Down Down Next Next
xdotool mousemove --window "$app_window" "${edit2[@]}" click 1
xdotool key Down Next
screenshot "$app_window" "$app_window" "$artifacts/small-after-keys.png"
for where in "74 98" "178 98"; do
    colour=$(pixel "$artifacts/small-after-keys.png" "$where")
    if [[ $colour != 00FFFF ]]; then
        pass "after Down and Page Down the input box at client $where is still in its place"
    else
        fail "after Down and Page Down client $where is aqua: the window scrolled"
    fi
done
expect "aqua above Edit1 after Down and Page Down" 00FFFF \
    "$(pixel "$artifacts/small-after-keys.png" "74 90")"
expect "Edit1 after End, Up, 9, Down, 1" 921 "$(read_box "${edit1[@]}")"
xdotool windowsize --sync "$app_window" "$width" "$height"
close_with_alt_f4 "line breaks and arrow keys"

((failed == 0))
