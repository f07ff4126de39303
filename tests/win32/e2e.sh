#!/usr/bin/env bash
# End-to-end test of the Windows program under wine, on an X server of its own with openbox (wine
# needs a window manager to hide windows promptly). A person's keys and clicks come through the
# X server (xdotool); exact texts that xdotool cannot type (Cyrillic, control characters, lone
# surrogates, a megabyte) go in through formula_driver, our Win32 driver, which also reads the
# boxes back, the focus, the error box (the system's and the program's own) and what a screen
# reader gets through the accessibility interface. Each run leaves its screenshots (at 96 and 144 dpi),
# the programs' logs and its checks in a folder of its own, ARTIFACT_DIR/runs/<time>-<pid>
# (ARTIFACT_DIR/latest links to the newest; the newest 20 are kept). The session (X server,
# openbox, the private prefix ARTIFACT_DIR/../e2e-prefix, the driver) is wine_session.sh's.
#
# Usage: e2e.sh FORMULA_EXE DRIVER_EXE ARTIFACT_DIR   (exit code 77: skipped)

set -uo pipefail

formula=${1:?usage: e2e.sh FORMULA_EXE DRIVER_EXE ARTIFACT_DIR}
driver=${2:?usage: e2e.sh FORMULA_EXE DRIVER_EXE ARTIFACT_DIR}
artifacts=${3:?usage: e2e.sh FORMULA_EXE DRIVER_EXE ARTIFACT_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/lib/xvfb.sh
source "$here/../../tools/lib/xvfb.sh"
# shellcheck source=tools/lib/checks.sh
source "$here/../../tools/lib/checks.sh"

# shellcheck source=tests/win32/wine_session.sh
source "$here/wine_session.sh"

wine_session_start "win32 e2e" e2e-prefix
not_integer="' is not a valid integer value."

# A click on the button, checked afterwards by what it shows (a result or the error box, which
# takes the focus itself).
press_button() {
    local x y
    read -r x y <<<"$(centre $Button1)"
    click_at "$x" "$y"
}

expect_focus() { # what id
    if ask wait-focus "$2" 3000; then
        pass "$1: focus on ${control_name[$2]}"
    else
        ask focus
        fail "$1: focus expected on ${control_name[$2]}, is on ${control_name[$(field 1)]-$(field 1)}"
    fi
}
expect_text() { # what id text (escaped as the driver writes it)
    if ask wait-text "$2" "$3" 3000; then
        pass "$1: ${control_name[$2]} holds '$3'"
    else
        fail "$1: ${control_name[$2]} expected '$3': $answer"
    fi
}
expect_no_box() { # what
    if ask no-box; then pass "$1: no message box"; else fail "$1: $answer"; fi
}
# Input is handled in order: once a marker typed after KEYS has reached the control, the keys
# have been handled. Types the marker into control ID (which has the focus) and takes it away.
settle_in() { # id text-before
    key End
    type_text "~"
    ask wait-text "$1" "$2~" 3000 || { fail "input did not reach ${control_name[$1]}: $answer"; return 1; }
    key BackSpace
    ask wait-text "$1" "$2" 3000
}
# Opens the error box by pressing the button with the mouse and checks it: the caption, the
# text, its owner, the main window disabled, one box. Leaves it open.
expect_box() { # what caption text
    if ! ask box 5000; then
        fail "$1: no error box: $answer"
        return 1
    fi
    local waited=$(field 1) count=$(field 2) caption=$(field 3) owner=$(field 4) owner_text=$(field 5)
    local enabled=$(field 6) text=$(field 7) button=$(field 8)
    box_rect=$(field 9)
    box_text_class=$(field 10)
    expect "$1: box caption" "$2" "$caption"
    expect "$1: box text" "$3" "$text"
    expect "$1: box owner" "TApplication $2" "$owner $owner_text"
    expect "$1: boxes open" 1 "$count"
    expect "$1: main window while the box is open" main-disabled "$enabled"
    expect "$1: box button 1" "Button:OK" "$button"
    ((waited >= 0)) && echo "     $1: the box was there ${waited} ms after the driver's click"
}
close_box() { # what
    if ask box-ok 5000; then
        pass "$1: OK closes the box"
    else
        fail "$1: $answer"
        return 1
    fi
}

# --- screenshots -----------------------------------------------------------------------------
# The colour of a pixel of a PNG as RRGGBB.
pixel() { # png x y
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' |
        tr 'a-f' 'A-F'
}
# The screen, then the client area (CLIENT) and the whole window with its frame (NAME).
screenshot_window() { # name
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "${client_width}x${client_height}+${client_x}+${client_y}" +repage \
        "$artifacts/$1-client.png"
    local fx fy fw fh
    read -r fx fy fw fh < <(xwininfo -id "$(frame_of "$app_window")" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
    convert "$work/screen.png" -crop "${fw}x${fh}+${fx}+${fy}" +repage "$artifacts/$1.png"
    echo "     screenshot: $artifacts/$1.png (client area: $artifacts/$1-client.png)"
}
# The window manager's frame around an X window: its ancestor just below the root.
frame_of() { # window
    local window=$1 parent
    while parent=$(xwininfo -children -id "$window" 2>/dev/null | awk '/Parent window id:/ { print $4 }') &&
        [[ -n $parent && $parent != "$(root_window)" ]]; do
        window=$parent
    done
    echo "$window"
}
root_window() { xwininfo -root | awk '/Window id:/ { print $4 }'; }
screenshot_box() { # name caption: the error box with the window manager's frame around it
    local candidate x y w h cx cy cw ch
    # The application window has the same caption but no size: take the largest.
    read -r x y w h <<<"$box_rect"
    w=0
    for candidate in $(xdotool search --all --onlyvisible --pid "$app_pid" --name "^$2\$" 2>/dev/null); do
        read -r cx cy cw ch < <(xwininfo -id "$(frame_of "$candidate")" | awk '
            /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
            /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
        ((cw * ch > w * h)) && { x=$cx y=$cy w=$cw h=$ch; }
    done
    ((w > 0)) || read -r x y w h <<<"$box_rect"
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$artifacts/$1.png"
    echo "     screenshot: $artifacts/$1.png"
}
# Checks the client area at 96 dpi: aqua around the controls; the pictures as white rectangles
# at the top-left corners of their controls at their own size, aqua in the rest of the controls.
check_client_96() { # png
    local where
    for where in "4 4" "340 290" "100 30" "186 30" "150 72" "184 50" "104 71" "196 45" "266 45" \
        "262 45" "230 62" "86 164" "235 164" "70 106" "251 106" "78 212" "243 212"; do
        expect "aqua at client $where" 00FFFF "$(pixel "$1" $where)"
    done
    for where in "104 24" "180 24" "104 69" "180 69" "200 40" "260 40" "200 59" "260 59"; do
        expect "picture white at client $where" FFFFFF "$(pixel "$1" $where)"
    done
    for where in "74 106" "143 106" "178 106" "247 106" "90 164" "231 164" "82 212" "239 212"; do
        local colour
        colour=$(pixel "$1" $where)
        if [[ $colour != 00FFFF ]]; then pass "control at client $where ($colour)"; else
            fail "control at client $where: aqua, the control is not there"; fi
    done
}

# The scroll bars that a window's style (hexadecimal, as the driver gives it) shows.
scroll_bars() { # "style exstyle"
    local style=$((16#${1%% *})) bars=()
    ((style & 0x00100000)) && bars+=(horizontal)
    ((style & 0x00200000)) && bars+=(vertical)
    echo "${bars[*]:-none}"
}

# --- the rescaling rule at 144 dpi, for the rectangles the driver reports ------------------------
scaled() { # value t: value * t / 13 rounded to the nearest pixel
    echo $((($1 * $2 * 2 + 13) / 26))
}
expect_rect() { # what id left top width height t
    local l=$3 t=$4 r=$(($3 + $5)) b=$(($4 + $6))
    local sl sr st sb
    sl=$(scaled "$l" "$7") st=$(scaled "$t" "$7") sr=$(scaled "$r" "$7") sb=$(scaled "$b" "$7")
    ask rect "$2"
    expect "$1" "$sl $st $((sr - sl)) $((sb - st))" "$(field 1)"
}

###############################################################################################
echo "-- start-up, C.UTF-8, 96 dpi"
start_program "$formula" C.UTF-8 formula-c
activate_window
# The title keeps the first letter of the file name as it is: formula.exe gives "formula".
expect "application title" formula "$title"
expect "main window's owner" "TApplication owned-by-application" "$app_owner $app_owned"
expect "application window" "0x0 application-visible" "$app_size $app_visible"
ask font 'MS Sans Serif' -11
expect "the test prefix's MS Sans Serif at -11 (T)" "dpi=96 T=13" "$(field 1) $(field 4)"
ask geometry
expect "window position and outer size" "228 198 356 327" "$(field 1)"
expect "96 dpi: the client area holds the controls, no scroll bars" "none" "$(scroll_bars "$(field 4)")"
for row in "101 72 96 73 21 Edit" "102 176 96 73 21 Edit" "103 88 152 145 25 Button" \
    "104 80 200 161 25 Edit" "107 104 24 81 49 Static" "108 200 40 65 25 Static"; do
    read -r id l t w h class <<<"$row"
    ask rect "$id"
    expect "control $id rectangle and class" "$l $t $w $h $class" "$(field 1) $(field 2)"
done
# The labels size themselves to their text, whose width is the replacement font's.
for id in 105 106; do
    ask rect "$id"
    read -r l t w h <<<"$(field 1)"
    expect "label $id left, top, height and class" "$([[ $id == 105 ]] && echo 48 || echo 152) 104 13 Static" \
        "$l $t $h $(field 2)"
    echo "     label $id is $w pixels wide (16 in MS Sans Serif)"
done
ask get-text 105
expect "Label1" "X =" "$answer"
ask get-text 106
expect "Label2" "Y =" "$answer"
ask get-text 103
expect "Button1" "Вычислить" "$answer"
# What a screen reader gets: each box named by the label before it, the button by its caption.
for id_name in "$Edit1 X =" "$Edit2 Y =" "$Button1 Вычислить"; do
    read -r id name <<<"$id_name"
    ask accessible "$id"
    expect "accessible name of ${control_name[$id]}" "$name" "$(field 2)"
done
expect_focus "first activation" $Edit1
for id in $Edit1 $Edit2 $Memo1; do
    ask get-text $id
    expect "${control_name[$id]} at start-up" "" "$answer"
done

echo "-- valid inputs, keys and the mouse"
type_text 2
key Tab
expect_focus "Tab from Edit1" $Edit2
type_text 3
key Tab
expect_focus "Tab from Edit2" $Button1
key Tab
expect_focus "Tab from Button1" $Memo1
key Tab
expect_focus "Tab from Memo1 wraps" $Edit1
ask selection $Edit1
expect "tabbing into Edit1 selects its text" "0 1" "$(field 1) $(field 2)"
key shift+Tab
expect_focus "Shift+Tab from Edit1 wraps" $Memo1
key shift+Tab
expect_focus "Shift+Tab from Memo1" $Button1
key shift+Tab
expect_focus "Shift+Tab from Button1" $Edit2
key shift+Tab
expect_focus "Shift+Tab from Edit2" $Edit1
press_button
expect_text "2 and 3, the button clicked with the mouse" $Memo1 6.48074069840786
expect_focus "after the click" $Button1

# The mouse puts the caret where it clicks and selects nothing.
click_control $Edit1
expect_focus "click into Edit1" $Edit1
ask selection $Edit1
s=$(field 1) e=$(field 2)
if [[ $s == "$e" ]]; then pass "a click into Edit1 selects nothing ($s $e)"; else
    fail "a click into Edit1 selected $s..$e"; fi

# Space on the focused button computes; tabbing in selects, so typing replaces.
key Tab
type_text 10
key shift+Tab
type_text 10
key Tab Tab
expect_focus "back on the button" $Button1
key space
expect_text "10 and 10, Space on the button" $Memo1 100.498756211209

# Return in an input box computes nothing; Return on the button does. $10000 is 65536, and
# 65536 * 32768 wraps to -2^31.
key shift+Tab
type_text 32768
key shift+Tab
type_text "\$10000"
key Return
settle_in $Edit1 "\$10000" && expect_text "Return in Edit1 computes nothing" $Memo1 100.498756211209
expect_no_box "Return in Edit1"
key Tab Return
settle_in $Edit2 32768 && expect_text "Return in Edit2 computes nothing" $Memo1 100.498756211209
key Tab Return
expect_text "\$10000 and 32768, Return on the button" $Memo1 2147483647.5
ask get-text $Memo1
before_escape=$answer
key Escape
key Tab
expect_focus "Escape on the button does nothing, Tab still works" $Memo1
expect_text "Escape changed nothing" $Memo1 "$before_escape"
expect_no_box "Escape"

# A right click into a box shows the system's editing menu; Escape closes it.
read -r x y <<<"$(centre $Edit2)"
xdotool mousemove $((client_x + x)) $((client_y + y)) click 3
if ask popup-menu 3000; then
    pass "a right click into Edit2 shows a menu (at $answer)"
    menu_rect=$answer
    import -window root "$work/screen.png"
    read -r mx my mw mh <<<"$menu_rect"
    convert "$work/screen.png" -crop "${mw}x${mh}+${mx}+${my}" +repage "$artifacts/edit-menu.png"
    echo "     screenshot: $artifacts/edit-menu.png"
    key Escape
    ask no-popup-menu 3000 || fail "Escape did not close the menu: $answer"
    expect_focus "after the right click" $Edit2
else
    fail "a right click into Edit2: $answer"
fi

echo "-- arrows on the button"
for arrow in "Right $Memo1" "Down $Memo1" "Left $Edit2" "Up $Edit2"; do
    read -r name target <<<"$arrow"
    ask set-text $Edit1 ""
    click_control $Edit1 # somewhere else first, then Tab to the button
    key Tab Tab
    expect_focus "before $name" $Button1
    key "$name"
    expect_focus "$name on the button" "$target"
done

echo "-- Memo1: Return inserts a line break, Tab leaves"
ask set-text $Edit1 2
ask set-text $Edit2 3
ask set-text $Memo1 ""
click_control $Memo1
expect_focus "click into Memo1" $Memo1
type_text old
key Return
type_text second
expect_text "Return in Memo1" $Memo1 'old\r\nsecond'
key Tab
expect_focus "Tab leaves Memo1" $Edit1
expect_text "Tab did not go into Memo1" $Memo1 'old\r\nsecond'

echo "-- the first line of the output box"
press_button
expect_text "a second line is kept" $Memo1 '6.48074069840786\r\nsecond'
ask set-text $Memo1 ""
click_control $Memo1
key Return
type_text second
press_button
expect_text "an empty first line before a second line" $Memo1 '6.48074069840786\r\nsecond'
ask set-text $Memo1 ""
click_control $Memo1
# Memo1's lines are at most 157 pixels wide (161 less its two 2-pixel edges), less its margins of
# a few pixels. In the window font "alpha beta gamma delta" is narrower than 145 pixels and
# "alpha beta gamma delta epsilon" wider than 157: the text wraps after "delta ".
ask font 'MS Sans Serif' -11 'alpha beta gamma delta'
narrow=$(field 6)
ask font 'MS Sans Serif' -11 'alpha beta gamma delta epsilon'
wide=$(field 6)
if ((${narrow#width=} < 145 && ${wide#width=} > 157)); then
    pass "the first four words fit on Memo1's first line, five do not (${narrow#width=}, ${wide#width=} pixels)"
else
    fail "the words' widths in the window font: $narrow and $wide pixels, expected below 145 and above 157"
fi
type_text "alpha beta gamma delta epsilon zeta eta theta iota kappa"
press_button
expect_text "a wrapped first line: only its first displayed line is replaced" $Memo1 \
    "6.48074069840786epsilon zeta eta theta iota kappa"

echo "-- the error paths"
ask set-text $Memo1 "earlier"
ask set-text $Edit1 ""
ask set-text $Edit2 5
click_control $Edit1
type_text abc
press_button
expect_box "invalid Edit1" formula "'abc$not_integer"
screenshot_box error-box-96 formula
ask accessible box
expect "accessible name of the system box's text" "'abc$not_integer" "$(field 2)"
close_box "invalid Edit1"
expect_focus "after the box" $Button1
expect_text "Edit1 after the box" $Edit1 abc
expect_text "Edit2 after the box" $Edit2 5
expect_text "Memo1 after the box" $Memo1 earlier
# The same again, by Space on the button: the same box, one of it.
key space
expect_box "the same input again" formula "'abc$not_integer"
# OK by a person: Return in the box.
key Return
if ask wait-no-box 5000; then pass "Return closes the box"; else fail "Return on the box: $answer"; fi
expect_focus "after the second box" $Button1
ask set-text $Edit1 7
ask set-text $Edit2 1x
press_button
expect_box "valid Edit1, invalid Edit2" formula "'1x$not_integer"
close_box "invalid Edit2"
expect_text "Memo1 after the Edit2 error" $Memo1 earlier
ask set-text $Edit1 ""
press_button
expect_box "empty Edit1" formula "'$not_integer"
close_box "empty Edit1"
ask set-text $Edit1 "x y"
ask set-text $Edit2 "also bad"
press_button
expect_box "both invalid: Edit1's text" formula "'x y$not_integer"
close_box "both invalid"

echo "-- hostile texts"
for text in 'a\x01\x1Bb\x7F' "$(utf8 '\u200F12\u202E34\u202C\u2066')" '\uD800' '1\uDC00' \
    "$(utf8 '\u0417\u043d\u0430\u0447')" \
    'tab\there' '%s%n%x' '\\n\\0'; do
    ask set-text $Edit1 "$text"
    expect_text "set into Edit1" $Edit1 "$text"
    ask click $Button1
    expect_box "hostile '$text'" formula "'$text$not_integer"
    close_box "hostile '$text'"
done
# Letters that xdotool cannot type, typed as an input method delivers them (one key per UTF-16
# unit): Cyrillic, a bidi mark, a letter outside the basic plane.
ask set-text $Edit1 ""
click_control $Edit1
typed=$(utf8 '\u0427\u0438\u0441\u043b\u043e\u200f\U0001D465')
must "typing" type "$typed"
expect_text "typed into Edit1" $Edit1 "$typed"
press_button
expect_box "typed '$typed'" formula "'$typed$not_integer"
close_box "typed '$typed'"
# A NUL inside pasted text: the box shows what the edit box kept, the part before the NUL.
ask set-text $Edit1 ""
click_control $Edit1
must "clipboard" paste-clipboard 'ab\0cd'
key ctrl+v
expect_text "a paste with a NUL inside keeps the part before it" $Edit1 ab
ask click $Button1
expect_box "pasted text with a NUL" formula "'ab$not_integer"
close_box "pasted text with a NUL"
# A word wider than the system box's widest line: the box of the program's own, with the whole
# text wrapped inside its view, and the whole text as its accessible name.
own_box() { # what screenshot
    ask set-text $Edit1 "$letters"
    ask click $Button1
    expect_box "$1" formula "'$letters$not_integer"
    screenshot_box "$2" formula
    ask accessible box
    expect "$1: accessible name of the box's text" "'$letters$not_integer" "$(field 2)"
    expect "$1: accessible role of the box's text (static text)" 41 "$(field 3)"
    close_box "$1"
}
letters=$(printf 'A%.0s' {1..300})
own_box "300 letters" error-box-own-96
# The boxes of a person's tries, each whole on the screen with its caption: short Cyrillic texts,
# whose last letter or full stop the system box must not cut, and messages of short words,
# which the system box shows while it fits the screen and the program's own box once it would
# not (wine's box wraps them at about 264 pixels and grows downwards).
words=$(printf 'ab cd ef gh W, %.0s' {1..300})
# Which box each takes is what wine's system box does with it here: it cuts the full stop of the
# two Cyrillic texts (their layout is exactly as wide as its text control, and it draws a pixel
# further), and it would leave the screen with the longest.
for row in "zhe|FormulaTextView|\u0416" \
    "cyrillic-words|FormulaTextView|\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430 \u0416\u0436\u0429\u0449" \
    "greeting|Static|\u041f\u0440\u0438\u0432\u0435\u0442" \
    "words-2500|Static|${words:0:2500}" "words-4400|FormulaTextView|${words:0:4400}"; do
    name=${row%%|*}
    rest=${row#*|}
    kind=${rest%%|*}
    text=${rest#*|}
    ask set-text $Edit1 "$text"
    ask click $Button1
    expect_box "$name" formula "'$(utf8 "$text")$not_integer"
    read -r bx by bw bh <<<"$box_rect"
    echo "     $name: box at $bx, $by, $bw x $bh"
    expect "$name: the box's text control" "$kind" "$box_text_class"
    check "$name: the whole box on the screen" \
        test "$bx" -ge 0 -a "$by" -ge 0 -a $((bx + bw)) -le 1280 -a $((by + bh)) -le 1024
    screenshot_box "error-box-$name" formula
    close_box "$name"
done
echo "-- screenshots at 96 dpi"
ask set-text $Edit1 2
ask set-text $Edit2 3
ask set-text $Memo1 ""
press_button
expect_text "before the screenshot" $Memo1 6.48074069840786
screenshot_window window-96
check_client_96 "$artifacts/window-96-client.png"

echo "-- the window made smaller and maximized"
scroll_state() { ask geometry && scroll_bars "$(field 4)"; }
expect_scroll_bars() { # what expected
    local deadline=$((SECONDS + 3)) got
    while got=$(scroll_state) && [[ $got != "$2" ]] && ((SECONDS < deadline)); do sleep 0.05; done
    expect "$1" "$2" "$got"
}
# The outer size; the client area is 8 pixels narrower and 27 lower, and the controls reach to
# 265 across and 225 down.
for size in "260 240 horizontal vertical" "340 240 vertical" "260 320 horizontal" "356 327 none"; do
    read -r width height bars <<<"$size"
    must "resize" resize "$width" "$height"
    expect_scroll_bars "outer size $width x $height: scroll bars" "$bars"
done
outer_is() { ask geometry && [[ $(field 1) == "$1" ]]; }
outer_not() { ask geometry && [[ $(field 1) != "$1" ]]; }
must "maximize" syscommand maximize
if wait_for 5 outer_not "228 198 356 327"; then
    ask geometry
    pass "maximized: outer $(field 1)"
    read -r client_x client_y <<<"$(field 2)"
    read -r client_width client_height <<<"$(field 3)"
    expect_scroll_bars "maximized: scroll bars" none
    ask rect $Edit1
    expect "maximized: Edit1 stays at its place" "72 96 73 21" "$(field 1)"
    screenshot_window window-maximized
    expect "maximized: aqua at the far corner" 00FFFF \
        "$(pixel "$artifacts/window-maximized-client.png" $((client_width - 5)) $((client_height - 5)))"
    must "restore" syscommand restore
    wait_for 5 outer_is "228 198 356 327" || fail "the window did not come back to its place and size"
    ask geometry
    read -r client_x client_y <<<"$(field 2)"
    read -r client_width client_height <<<"$(field 3)"
else
    fail "the window did not maximize"
fi

echo "-- the close box"
read -r frame_x frame_y frame_w _ < <(xwininfo -id "$(frame_of "$app_window")" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
# openbox's close button ends the title bar on the right.
xdotool mousemove $((frame_x + frame_w - 11)) $((frame_y + 10)) click 1
expect_exit "the close box" 0

###############################################################################################
echo "-- a megabyte pasted into Edit1"
# Nothing may be lost, and the box must come without a hang; the time is printed, not judged,
# but a box that has not come within 20 s counts as a hang and ends this run.
start_program "$formula" C.UTF-8 formula-paste
activate_window
expect_focus "first activation" $Edit1
must "clipboard" paste-clipboard 'repeat:131072:1234567x'
paste_start=$(date +%s%N)
key ctrl+v
if ask wait-text $Edit1 'repeat:131072:1234567x' 20000; then
    pass "a 1 MB paste arrived whole in Edit1 ($((($(date +%s%N) - paste_start) / 1000000)) ms)"
else
    fail "a 1 MB paste: $answer"
fi
ask click $Button1
if ask box-equals 20000 "'" 'repeat:131072:1234567x' "$not_integer"; then
    pass "the box shows the whole megabyte ($(field 2) characters, $(field 1) ms after the click)"
    screenshot_box error-box-1mb formula
    if ask box-ok 20000; then pass "OK closes the 1 MB box ($(field 1) ms)"; else fail "1 MB box: $answer"; fi
    ask length $Edit1
    expect "Edit1 after the 1 MB box" 1048576 "$answer"
    must "window menu Close" syscommand-close
    expect_exit "after the 1 MB box: the window menu's Close" 0
else
    fail "a 1 MB text in the box: $answer"
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=
    stop_driver
fi

###############################################################################################
echo "-- a renamed executable: CALC.EXE, closed with Alt+F4"
mkdir -p "$work/Tools"
cp "$formula" "$work/Tools/CALC.EXE"
cp "$formula" "$work/Tools/MY.CALC.EXE"
start_program "$work/Tools/CALC.EXE" C.UTF-8 calc
expect "title of CALC.EXE" Calc "$title"
ask set-text $Edit1 abc
ask click $Button1
expect_box "CALC.EXE" Calc "'abc$not_integer"
close_box "CALC.EXE"
activate_window
key alt+F4
expect_exit "Alt+F4" 0

echo "-- MY.CALC.EXE, ended by WM_ENDSESSION while its error box is open"
start_program "$work/Tools/MY.CALC.EXE" C.UTF-8 my-calc
expect "title of MY.CALC.EXE" My "$title"
ask set-text $Edit1 abc
ask click $Button1
expect_box "MY.CALC.EXE" My "'abc$not_integer"
ask endsession
echo "     WM_QUERYENDSESSION: $answer"
expect_exit "WM_ENDSESSION with the error box open" 0

###############################################################################################
for run in "de_DE.UTF-8 , syscommand" "ru_RU.UTF-8 , endsession" "C.UTF-8 . syscommand"; do
    read -r locale separator ending <<<"$run"
    echo "-- the decimal separator under $locale"
    start_program "$formula" "$locale" "formula-${locale%%.*}"
    activate_window
    expect_focus "$locale: first activation" $Edit1
    type_text 2
    key Tab
    type_text 3
    key Tab space
    expect_text "$locale: 2 and 3" $Memo1 "6${separator}48074069840786"
    # The user's symbol changed to ";" as a change of the regional settings does, but inside the
    # program's process, since wine keeps each process's regional data from its start: the
    # program shows it once the settings notice has made it read the symbol again, and not before.
    must "$locale: the symbol changed" set-decimal ';'
    ask set-text $Edit1 10
    ask set-text $Edit2 10
    key space
    expect_text "$locale: a changed symbol, no notice yet" $Memo1 "100${separator}498756211209"
    must "$locale: settings change" broadcast-settingchange && echo "     broadcast: $answer"
    ask set-text $Edit1 2
    key space
    expect_text "$locale: after the settings notice, the new symbol" $Memo1 "20;4939015319192"
    # Back to the locale's own symbol, so that the prefix keeps it for the next program.
    must "$locale: the symbol changed back" set-decimal "$separator"
    must "$locale: settings change" broadcast-settingchange
    key space
    expect_text "$locale: after the notice, the locale's symbol again" $Memo1 "20${separator}4939015319192"
    expect_no_box "$locale: after the settings changes"
    expect "$locale: no wine process of the prefix under another locale" "" \
        "$(wine_processes_not_under "$locale")"
    if [[ $ending == syscommand ]]; then
        must "window menu Close" syscommand-close
        expect_exit "$locale: the window menu's Close" 0
    else
        ask endsession
        echo "     WM_QUERYENDSESSION: $answer"
        expect_exit "$locale: WM_ENDSESSION" 0
    fi
done

###############################################################################################
echo "-- 144 dpi"
set_dpi 144
start_program "$formula" C.UTF-8 formula-144
activate_window
# The window font at 144 dpi is -17 pixels (-11 * 144 / 96 rounded away from zero): DejaVu Sans,
# whose ascender and descender, 1901 and 483 of its 2048 units per em, are 15.78 and 4.01 pixels
# at that size, rounded 16 and 4: a text height T of 20.
t=20
ask font 'MS Sans Serif' -17
expect "144 dpi: the screen density and the window font's text height" "dpi=144 T=$t" "$(field 1) $(field 4)"
ask geometry
expect "144 dpi: the window keeps its outer size" "228 198 356 327" "$(field 1)"
expect "144 dpi: the controls reach beyond the client area: scroll bars" "horizontal vertical" \
    "$(scroll_bars "$(field 4)")"
for row in "Button1 103 88 152 145 25" "Memo1 104 80 200 161 25" "Image1 107 104 24 81 49" \
    "Image2 108 200 40 65 25"; do
    read -r name id l tp w h <<<"$row"
    expect_rect "144 dpi: $name rescaled by T/13 = $t/13" "$id" "$l" "$tp" "$w" "$h" "$t"
done
for row in "Edit1 101 72 96 73" "Edit2 102 176 96 73"; do
    read -r name id l tp w <<<"$row"
    ask rect "$id"
    read -r al at aw _ <<<"$(field 1)"
    expect "144 dpi: $name left, top and width rescaled" \
        "$(scaled "$l" "$t") $(scaled "$tp" "$t") $(($(scaled $((l + w)) "$t") - $(scaled "$l" "$t")))" "$al $at $aw"
done
ask set-text $Edit1 2
ask set-text $Edit2 3
press_button
expect_text "144 dpi: 2 and 3" $Memo1 6.48074069840786
screenshot_window window-144
ask rect 107
read -r il it _ <<<"$(field 1)"
expect "144 dpi: Image1's picture white at its control's top-left corner" FFFFFF \
    "$(pixel "$artifacts/window-144-client.png" "$il" "$it")"
expect "144 dpi: Image1's picture keeps its size: aqua right of column 76" 00FFFF \
    "$(pixel "$artifacts/window-144-client.png" $((il + 78)) $((it + 10)))"
ask set-text $Edit1 abc
press_button
expect_box "144 dpi" formula "'abc$not_integer"
screenshot_box error-box-144 formula
ask accessible box
expect "144 dpi: accessible name of the system box's text" "'abc$not_integer" "$(field 2)"
close_box "144 dpi"
own_box "144 dpi: 300 letters" error-box-own-144
activate_window
key alt+F4
expect_exit "144 dpi: Alt+F4" 0
set_dpi 96

((failed == 0))
