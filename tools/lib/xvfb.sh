# shellcheck shell=bash
# Shell functions for scripts that need an X server of their own; source this file.

# Starts Xvfb on a display number that no other server uses (Xvfb picks it and reports it through
# -displayfd once it accepts connections) and exports DISPLAY. Its log goes to DIR/xvfb.log.
# Sets XVFB_PID; returns 1 if the server did not come up within 10 s.
# -noreset: by default an X server resets when its last client leaves, dropping every client
# that connected in that moment ("could not connect to display") and every root-window property;
# a test's short-lived tools (xdotool, xprop) are often the last client just before a program
# starts.
start_xvfb() {
    local dir=$1 i
    rm -f "$dir/xvfb.display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/xvfb.display" \
        >"$dir/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for ((i = 0; i < 100; i++)); do
        [[ -s $dir/xvfb.display ]] && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    [[ -s $dir/xvfb.display ]] || return 1
    DISPLAY=:$(head -n 1 "$dir/xvfb.display")
    export DISPLAY
}

stop_xvfb() {
    if [[ -n ${XVFB_PID-} ]]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=
    fi
    return 0
}
