#!/usr/bin/env bash
# The Windows program's player of the behaviour table (ui/frame/behaviour.json): each row played
# through the real formula.exe under wine, started afresh under the row's locale and text size,
# with a person's keys and clicks through the X server (xdotool) and the clipboard set as another
# program sets it; what anyone could observe afterwards (texts, lines, focus, selections, the
# error box, the clipboard, the accessibility interface, the controls' boxes) is read back
# through formula_driver. One line per row: "ok win32: ROW" (with what this system cannot show,
# in brackets), or one "FAIL win32: ROW: WHAT expected E, saw S" per expectation it missed; a row
# the program leaves out by its platform's convention prints "skip win32: ROW: WHY". A screenshot
# of each row's end is left as row-N.png in the run's folder. The session (X server, openbox, the
# private prefix ARTIFACT_DIR/../behaviour-prefix, the driver) is wine_session.sh's.
#
# Usage: behaviour.sh FORMULA_EXE DRIVER_EXE ARTIFACT_DIR [ROW_NAME_PATTERN]
# (exit code 77: skipped)

set -uo pipefail

formula=${1:?usage: behaviour.sh FORMULA_EXE DRIVER_EXE ARTIFACT_DIR [ROW_NAME_PATTERN]}
driver=${2:?usage: behaviour.sh FORMULA_EXE DRIVER_EXE ARTIFACT_DIR [ROW_NAME_PATTERN]}
artifacts=${3:?usage: behaviour.sh FORMULA_EXE DRIVER_EXE ARTIFACT_DIR [ROW_NAME_PATTERN]}
only=${4:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
table=$here/../../ui/frame/behaviour.json
design=$here/../../ui/frame/form_design.json
# shellcheck source=tools/lib/xvfb.sh
source "$here/../../tools/lib/xvfb.sh"
# shellcheck source=tools/lib/checks.sh
source "$here/../../tools/lib/checks.sh"
# shellcheck source=tests/win32/wine_session.sh
source "$here/wine_session.sh"

command -v python3 >/dev/null || give_up "python3 is not installed"
rows=$(python3 "$here/behaviour_rows.py" "$table" "$design" win32) ||
    give_up "the behaviour table cannot be read"

wine_session_start "win32 behaviour" behaviour-prefix

# The controls by the table's names: the main window's by their IDs, the error box's OK button
# (IDOK) and message (0xFFFF).
declare -A id_of=([Edit1]=101 [Edit2]=102 [Button1]=103 [Memo1]=104 [Label1]=105 [Label2]=106
    [Image1]=107 [Image2]=108 [ErrorOK]=1 [ErrorText]=65535)
declare -A name_of=([101]=Edit1 [102]=Edit2 [103]=Button1 [104]=Memo1 [1]=ErrorOK
    [65535]=ErrorText [0]=none [-1]=Form1)
# The accessibility interface's roles by the table's names.
declare -A role_name=([9]=window [10]=client [40]=graphic [41]=label [42]=text [43]="push button")
# The table's keys as xdotool names them.
declare -A x_key=([Tab]=Tab [Shift+Tab]=shift+Tab [Enter]=Return [Shift+Enter]=shift+Return
    [Ctrl+Enter]=ctrl+Return [Escape]=Escape [Space]=space [Backspace]=BackSpace [Delete]=Delete
    [Left]=Left [Right]=Right [Up]=Up [Down]=Down [Home]=Home [End]=End [Ctrl+Home]=ctrl+Home
    [Ctrl+End]=ctrl+End [Ctrl+A]=ctrl+a [Ctrl+C]=ctrl+c [Ctrl+V]=ctrl+v [Ctrl+Z]=ctrl+z)

row_name=
row_failures=0
# What the row could not check on this system, said on its line.
row_notes=
miss() { # what expected seen
    report_check "FAIL win32: $row_name: $1 expected '$2', saw '$3'"
    failed=$((failed + 1))
    row_failures=$((row_failures + 1))
}
# Windows breaks lines with CR LF; the table writes them as LF.
as_table() { printf '%s' "${1//\\r\\n/\\n}"; }
as_windows() { printf '%s' "${1//\\n/\\r\\n}"; }
# Repeats a reading until it gives the expected value or 3 s have passed; `seen` is the last.
seen=
settles_to() { # expected command...
    local expected=$1 deadline=$((SECONDS + 3))
    shift
    while :; do
        seen=$("$@")
        [[ $seen == "$expected" ]] && return 0
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}
text_of() { ask get-text "$1" && as_table "$answer"; }
line_of() { ask line-text "$Memo1" "$1" && as_table "$(field 1)"; }
clipboard_text() { ask clipboard && as_table "$answer"; }
focus_name() { ask focus && printf '%s' "${name_of[$(field 1)]-control $(field 1)}"; }
selection_of() { ask selection "$1" && printf '%s %s' "$(field 1)" "$(field 2)"; }
boxes_open() {
    if ask no-box; then printf 0; else ask box 0 && field 2; fi
}

# --- steps -------------------------------------------------------------------------------------
memo_before=
first_line_before=
# Centre of a control in screen coordinates: the main window's from its client rectangle, the
# error box's from its screen rectangle.
screen_centre() { # name
    local id=${id_of[$1]} left top width height
    if [[ $1 == Error* ]]; then
        ask box-control-rect "$id" 3000 || return 1
        read -r left top width height <<<"$(field 1)"
        echo $((left + width / 2)) $((top + height / 2))
    else
        ask rect "$id" || return 1
        read -r left top width height <<<"$(field 1)"
        echo $((client_x + left + width / 2)) $((client_y + top + height / 2))
    fi
}
# A click lands once its effect is there: the focus on the box clicked, the button's result or
# error box, the error box closed; a click on a control that takes no focus has none to wait for.
settle_click() { # name
    case $1 in
    Edit1 | Edit2 | Memo1) ask wait-focus "${id_of[$1]}" 3000 ;;
    Button1) wait_for 3 button_click_landed ;;
    ErrorOK) ask wait-no-box 3000 ;;
    *) sleep 0.3 ;;
    esac
}
button_click_landed() { ask focus && [[ $(field 1) == 103 || $(field 1) == 1 || $(field 1) == 65535 ]]; }
play_step() { # kind argument times
    local kind=$1 argument=$2 times=$3 x y i
    case $kind in
    click | doubleClick)
        # What the output box held before the click, for firstLineReplacedBy.
        ask get-text "$Memo1" && memo_before=$answer
        ask line-text "$Memo1" 0 && first_line_before=$(field 1)
        read -r x y <<<"$(screen_centre "$argument")" || { miss "the $argument to $kind" "a control" "none"; return; }
        # Successive clicks alternate 4 pixels left and right, so that two never make a double click.
        click_side=$((-click_side))
        if [[ $kind == click ]]; then
            xdotool mousemove $((x + click_side)) "$y" click 1
        else
            xdotool mousemove "$x" "$y" click --repeat 2 --delay 50 1
        fi
        settle_click "$argument" || miss "focus after the $kind on $argument" "$argument" "$(focus_name)"
        ;;
    type) xdotool type --delay 15 "$argument" ;;
    paste)
        must "the clipboard" paste-clipboard "$argument"
        key ctrl+v
        ;;
    clipboard) must "the clipboard" paste-clipboard "$argument" ;;
    key)
        [[ -n ${x_key[$argument]-} ]] || { miss "a key the player knows" "$argument" "none"; return; }
        for ((i = 0; i < times; i++)); do key "${x_key[$argument]}"; done
        ;;
    *) miss "a step the Windows program can take" "$kind" "none" ;;
    esac
}

# --- expectations ------------------------------------------------------------------------------
check_layout() { # design|scaled
    local t cell name kind l tp w h text al at aw ah el et ew eh
    # T and the cell height in the window font as this screen makes it.
    ask font 'MS Sans Serif' "$font_height"
    t=$(field 4) cell=$(field 3)
    t=${t#T=} cell=${cell#tmHeight=}
    [[ -n $design_lines ]] || { miss "layout" "the window's definition" "no ui/frame/form_design.json"; return; }
    while IFS=$'\t' read -r _ name kind l tp w h text; do
        [[ -n ${id_of[$name]-} ]] || continue
        ask rect "${id_of[$name]}" || { miss "$name's box" "a control" "$answer"; continue; }
        read -r al at aw ah <<<"$(field 1)"
        if [[ $1 == design ]]; then
            el=$l et=$tp ew=$w eh=$h
        else
            el=$(scaled "$l" "$t") et=$(scaled "$tp" "$t")
            ew=$(($(scaled $((l + w)) "$t") - el)) eh=$(($(scaled $((tp + h)) "$t") - et))
        fi
        case $kind in
        label)
            # A label fits itself to its text in the running font.
            ask font 'MS Sans Serif' "$font_height" "$text"
            ew=$(field 6) ew=${ew#width=} eh=$t
            ;;
        edit) eh=$((t + 8)) ;;
        esac
        [[ "$al $at $aw $ah" == "$el $et $ew $eh" ]] ||
            miss "$name's box (T=$t, cell $cell)" "$el $et $ew $eh" "$al $at $aw $ah"
    done <<<"$design_lines"
}
scaled() { echo $((($1 * $2 * 2 + 13) / 26)); } # value t: value * t / 13 rounded to nearest
expect_row() { # what fields...
    local what=$1 expected
    shift
    case $what in
    text)
        expected=$2
        if [[ $1 == Memo1 ]]; then
            ask wait-text "${id_of[$1]}" "$(as_windows "$expected")" 3000 ||
                miss "$1" "$expected" "$(text_of "${id_of[$1]}")"
        else
            ask wait-text "${id_of[$1]}" "$expected" 3000 || miss "$1" "$expected" "$(text_of "${id_of[$1]}")"
        fi
        ;;
    firstLine) settles_to "$1" line_of 0 || miss "Memo1's first displayed line" "$1" "$seen" ;;
    shown) settles_to "$1" line_of visible || miss "the line Memo1 shows" "$1" "$seen" ;;
    firstLineReplacedBy)
        local rest=${memo_before:${#first_line_before}} paragraph=${memo_before%%\\r\\n*}
        ((${#first_line_before} < ${#paragraph})) ||
            miss "Memo1's first displayed line before the click, shorter than its paragraph" \
                "shorter than $(as_table "$paragraph")" "$(as_table "$first_line_before")"
        expected=$(as_table "$1$rest")
        settles_to "$expected" text_of "$Memo1" || miss "Memo1" "$expected" "$seen"
        ;;
    focus) ask wait-focus "${id_of[$1]}" 3000 || miss "focus" "$1" "$(focus_name)" ;;
    selection) settles_to "$2 $3" selection_of "${id_of[$1]}" || miss "$1's selection" "$2 $3" "$seen" ;;
    selectionEmpty)
        local start end
        read -r start end <<<"$(selection_of "${id_of[$1]}")"
        [[ $start == "$end" ]] || miss "$1's selection" "empty" "$start $end"
        ;;
    errorBox)
        if [[ $1 == none ]]; then
            ask wait-no-box 3000 || miss "error box" "none" "$(boxes_open) open"
            return
        fi
        if ! ask box 3000; then
            miss "error box" "'$1': '$2'" "none"
            return
        fi
        [[ $(field 3) == "$1" ]] || miss "error box caption" "$1" "$(field 3)"
        [[ $(field 7) == "$2" ]] || miss "error box text" "$2" "$(field 7)"
        ask wait-focus "${id_of[$3]}" 3000 || miss "focus in the error box" "$3" "$(focus_name)"
        ;;
    errorBoxes) settles_to "$1" boxes_open || miss "error boxes open" "$1" "$seen" ;;
    clipboard) settles_to "$1" clipboard_text || miss "clipboard" "$1" "$seen" ;;
    announced)
        if ask announced; then
            [[ $answer == "$1" ]] || miss "announced" "$1" "$answer"
        else
            row_notes+=" (not checked here: what was announced: $answer)"
        fi
        ;;
    accessible)
        local role
        if [[ $1 == Form1 ]]; then ask accessible main; else ask accessible "${id_of[$1]}"; fi ||
            { miss "$1's accessible name and role" "$2, $3" "$answer"; return; }
        role=${role_name[$(field 3)]-role $(field 3)}
        [[ "$(field 2)|$role" == "$2|$3" ]] || miss "$1's accessible name and role" "$2, $3" "$(field 2), $role"
        ;;
    layout) check_layout "$1" ;;
    *) miss "an expectation the player knows" "$what" "none" ;;
    esac
}

# --- rows --------------------------------------------------------------------------------------
end_program() {
    [[ -n $app_pid ]] || return
    # The end of the session ends the program whatever box is open.
    ask endsession
    if ! wait_for 10 program_ended; then
        kill "$app_pid" 2>/dev/null
        miss "the program's end" "exit at the end of the session" "still running 10 s later"
    fi
    wait "$app_pid" 2>/dev/null
    app_pid=
    stop_driver
}
finish_row() {
    # The screen where the window and its error box stand, for a person to look at.
    import -window root -crop 900x640+180+140 +repage "$artifacts/row-$number.png" 2>/dev/null
    end_program
    if [[ -n $row_name ]] && ((row_failures == 0)); then
        report_check "ok win32: $row_name$row_notes"
        passed=$((passed + 1))
    fi
    row_name=
}

design_lines=$(grep '^design' <<<"$rows")
font_height=-11
current_dpi=96
skipping=
number=0
while IFS=$'\t' read -r -u 3 kind a b c d e; do
    case $kind in
    row)
        number=$((number + 1))
        skipping=
        if [[ -n $only && $a != *$only* ]]; then
            skipping=yes
            continue
        fi
        if [[ -n $d ]]; then
            report_check "skip win32: $a: $d"
            skipping=yes
            continue
        fi
        row_name=$a
        row_failures=0 row_notes=
        [[ -n $e ]] && echo "     $a: the Windows program's own expectations: $e"
        dpi=96 font_height=-11
        [[ $c == large ]] && dpi=144 font_height=-17
        if [[ $dpi != "$current_dpi" ]]; then
            set_dpi "$dpi"
            current_dpi=$dpi
        fi
        start_program "$formula" "$b" "row-$number"
        activate_window
        # The first activation gives Edit1 the focus: the program is ready for keys then.
        ask wait-focus "$Edit1" 5000 || miss "focus at start" Edit1 "$(focus_name)"
        memo_before= first_line_before=
        ;;
    step) [[ -n $skipping ]] || play_step "$a" "$b" "$c" ;;
    check)
        [[ -n $skipping ]] && continue
        # Keys and clicks travel through the X server: let them arrive before reading back.
        sleep 0.2
        expect_row "$a" "$b" "$c" "$d" "$e"
        ;;
    end) [[ -n $skipping ]] || finish_row ;;
    esac
done 3< <(grep -v '^design' <<<"$rows")
[[ $current_dpi == 96 ]] || set_dpi 96

((failed == 0))
