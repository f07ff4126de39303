// The one error display: the page's modal box with the application title as its caption, the
// message, and one OK button that keeps the focus for the keys while the box is open.
const ErrorBox = document.getElementById("ErrorBox");
const ErrorCaption = document.getElementById("ErrorCaption");
const ErrorText = document.getElementById("ErrorText");
const ErrorOK = document.getElementById("ErrorOK");

// Whether the focus is being given back to the control that had it when the box opened.
let restoringFocus = false;
// The control that had the focus when the error box opened.
let focusBeforeError = null;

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

ErrorOK.addEventListener("click", CloseError);
ErrorBox.addEventListener("cancel", event => {
    event.preventDefault();
    CloseError();
});
// While the box is open its one button keeps the focus for the keys: a click into the message
// (to select its text) or beside the box moves the focus away, and the next key brings it back
// before it acts, so that Enter, Space and Escape still close the box and Ctrl+C still copies
// the selection. Tab and Shift+Tab stay on the button.
document.addEventListener("keydown", event => {
    if (!ErrorBox.open)
        return;
    if (document.activeElement !== ErrorOK)
        ErrorOK.focus({ preventScroll: true });
    if (event.key === "Tab") {
        event.preventDefault();
    } else if (event.key === "Enter" || event.key === " " || event.key === "Escape") {
        // Keeping the key from its default also keeps it from pressing the control that takes
        // the focus back.
        event.preventDefault();
        CloseError();
    }
}, { capture: true });
