// The window's keys and mouse: the tab order that wraps around, the arrows on the button, Enter in
// the output box, undo that stays in its box, the input boxes' selection on focus, and clicks that
// do nothing.
import { IsRestoringFocus } from "./error_box.js";

const Form1 = document.getElementById("Form1");
const ClientArea = document.getElementById("ClientArea");
const Edit1 = document.getElementById("Edit1");
const Edit2 = document.getElementById("Edit2");
const Button1 = document.getElementById("Button1");
const Memo1 = document.getElementById("Memo1");

const kTabOrder = [Edit1, Edit2, Button1, Memo1];

function Neighbour(control, step) {
    const i = kTabOrder.indexOf(control);
    return kTabOrder[(i + step + kTabOrder.length) % kTabOrder.length];
}

Form1.addEventListener("keydown", event => {
    const target = event.target;
    if (event.key === "Tab" && !event.altKey && !event.ctrlKey && !event.metaKey) {
        // The tab order wraps around within the window.
        const step = event.shiftKey ? -1 : 1;
        if ((step > 0 && target === Memo1) || (step < 0 && target === Edit1)) {
            event.preventDefault();
            Neighbour(target, step).focus();
        }
    } else if (target === Button1 && !event.altKey && !event.ctrlKey && !event.metaKey) {
        const steps = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };
        if (event.key in steps) {
            event.preventDefault();
            Neighbour(Button1, steps[event.key]).focus();
        } else if (["PageUp", "PageDown", "Home", "End"].includes(event.key)) {
            // The page scrolls by its scroll bars and the mouse only.
            event.preventDefault();
        }
    } else if (target === Memo1 && event.key === "Enter" && (event.ctrlKey || event.metaKey) && !event.altKey) {
        // Every Enter in the output box is a line break, with Ctrl as without.
        event.preventDefault();
        document.execCommand("insertText", false, "\n");
    }
});

// Undo and redo act on the focused box's own edits only, as each box has an undo of its own on
// the desktop: Chromium keeps one history for the whole page, so that Ctrl+Z in the output box
// would take back what was typed into Y. Such a step is refused (Chromium then drops it).
Form1.addEventListener("beforeinput", event => {
    if (event.inputType.startsWith("history") && event.target !== document.activeElement)
        event.preventDefault();
});

// An input box selects its whole text when it takes the focus other than by a click into it.
let pointerDown = null;
for (const edit of [Edit1, Edit2]) {
    edit.addEventListener("mousedown", () => { pointerDown = edit; });
    edit.addEventListener("focus", () => {
        if (pointerDown !== edit && !IsRestoringFocus())
            edit.select();
        pointerDown = null;
    });
}
document.addEventListener("mouseup", () => { pointerDown = null; });

// A click on a label, a picture or the window's background does nothing: it neither moves the
// focus nor starts a selection. The page's scroll bars still work.
function OnScrollBar(event) {
    const page = document.documentElement;
    return event.target === page && (event.clientX >= page.clientWidth || event.clientY >= page.clientHeight);
}
document.addEventListener("mousedown", event => {
    const target = event.target;
    if (target instanceof Element && (target.closest("input, textarea, button, dialog") || OnScrollBar(event)))
        return;
    event.preventDefault();
});
// A click on the button gives it the focus, also in browsers whose buttons take none from the mouse.
Button1.addEventListener("mousedown", event => {
    if (event.button === 0)
        Button1.focus();
});
for (const label of ClientArea.querySelectorAll("label"))
    label.addEventListener("click", event => event.preventDefault());
