// The one error display: the page's modal box with the application title as its caption, the
// message, and one OK button that keeps the focus for the keys while the box is open.
const Form1 = document.getElementById("Form1");
const ErrorBox = document.getElementById("ErrorBox");
const ErrorCaption = document.getElementById("ErrorCaption");
const ErrorText = document.getElementById("ErrorText");
const ErrorOK = document.getElementById("ErrorOK");

// Whether the focus is being given back to the control that had it when the box opened.
let restoringFocus = false;
// The control that had the focus when the error box opened.
let focusBeforeError = null;
// The rule above and below each part of the box on the clipboard, as the system's message box
// writes it.
const kClipboardRule = "-".repeat(27);

export function IsRestoringFocus() {
    return restoringFocus;
}

// Shows the message in the box, `caption` as its caption. The message is one text that wraps as
// a whole; the refused text in it keeps its bidirectional controls (they are copied with it), but
// each run of them stands in a box of its own, where it acts on nothing but itself: it can
// neither reorder the fixed text nor end the quote's order.
export function ShowError(caption, message, quotedStart, quotedLength, controls) {
    focusBeforeError = document.activeElement;
    const quoted = document.createElement("span");
    quoted.className = "quoted";
    let at = quotedStart;
    for (const [start, end] of controls) {
        const run = document.createElement("span");
        run.className = "control";
        run.textContent = message.slice(start, end);
        quoted.append(message.slice(at, start), run);
        at = end;
    }
    quoted.append(message.slice(at, quotedStart + quotedLength));
    quoted.normalize();
    ErrorCaption.textContent = caption;
    ErrorText.replaceChildren(message.slice(0, quotedStart), quoted, message.slice(quotedStart + quotedLength));
    ErrorText.scrollTop = 0;
    ErrorBox.showModal();
    // Firefox lets no double or triple click select in the box until the window's scrolling box
    // has been laid out again after the box opened.
    Form1.style.overflow = "visible";
    void Form1.offsetWidth;
    Form1.style.overflow = "";
    ErrorOK.focus();
}

// Closes the box and gives the focus back at once, before any later key can arrive.
function CloseError() {
    if (!ErrorBox.open)
        return;
    ErrorBox.close();
    ErrorText.replaceChildren();
    const focused = focusBeforeError;
    focusBeforeError = null;
    if (focused instanceof HTMLElement && focused.isConnected) {
        restoringFocus = true;
        focused.focus({ preventScroll: true });
        restoringFocus = false;
    }
}

// Whether the user has selected part of the message (Ctrl+C then copies that part).
function MessageSelected() {
    const selection = getSelection();
    return selection.rangeCount > 0 && !selection.isCollapsed
        && ErrorBox.contains(selection.getRangeAt(0).commonAncestorContainer);
}

// Puts the whole box on the clipboard as the system's message box does: its caption, its text and
// its button, each between rules.
function CopyErrorBox() {
    const text = [kClipboardRule, ErrorCaption.textContent, kClipboardRule, ErrorText.textContent,
        kClipboardRule, `${ErrorOK.textContent}   `, kClipboardRule, ""].join("\n");
    const onCopy = event => {
        event.clipboardData.setData("text/plain", text);
        event.preventDefault();
    };
    document.addEventListener("copy", onCopy, { capture: true });
    try {
        document.execCommand("copy");
    } finally {
        document.removeEventListener("copy", onCopy, { capture: true });
    }
}

ErrorOK.addEventListener("click", CloseError);
// The focus stays on OK, with its ring, whatever the mouse does: a press beside the box or on its
// caption, icon or button row does nothing, and after a press into the message (which selects
// its text, and takes the second click of a double click on the button that opened the box) the
// release hands the focus the browser gave the box back to OK, leaving the selection as it is.
ErrorBox.addEventListener("mousedown", event => {
    if (!(event.target instanceof Node && ErrorText.contains(event.target)))
        event.preventDefault();
});
document.addEventListener("mouseup", () => {
    if (ErrorBox.open && document.activeElement !== ErrorOK)
        ErrorOK.focus({ preventScroll: true });
});
ErrorBox.addEventListener("cancel", event => {
    event.preventDefault();
    CloseError();
});
// While the box is open its one button keeps the focus for the keys: where anything has taken the
// focus away, the next key brings it back before it acts, so that Enter, Space and Escape still
// close the box. Tab and Shift+Tab stay on the button. Ctrl+C copies the selected part of the
// message, or with nothing selected the whole box.
document.addEventListener("keydown", event => {
    if (!ErrorBox.open)
        return;
    if (document.activeElement !== ErrorOK)
        ErrorOK.focus({ preventScroll: true });
    if (event.key === "Tab") {
        event.preventDefault();
    } else if (event.key.toLowerCase() === "c" && (event.ctrlKey || event.metaKey) && !event.altKey
        && !event.shiftKey) {
        if (!MessageSelected()) {
            event.preventDefault();
            CopyErrorBox();
        }
    } else if (event.key === "Enter" || event.key === " " || event.key === "Escape") {
        // Keeping the key from its default also keeps it from pressing the control that takes
        // the focus back.
        event.preventDefault();
        CloseError();
    }
}, { capture: true });
