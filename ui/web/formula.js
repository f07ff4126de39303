// The window of formula.html: its layout by the text size, its keys and mouse, the click that
// writes the result into the first displayed line of the output box, and the one error display.
// The calculation and the frame's rules (the title, the full stop) are the module's, compiled to
// WebAssembly; texts cross to it as UTF-16 code units, once per click.

const Form1 = document.getElementById("Form1");
const ClientArea = document.getElementById("ClientArea");
const Edit1 = document.getElementById("Edit1");
const Edit2 = document.getElementById("Edit2");
const Button1 = document.getElementById("Button1");
const Memo1 = document.getElementById("Memo1");
const TextHeight = document.getElementById("TextHeight");
const ErrorBox = document.getElementById("ErrorBox");
const ErrorCaption = document.getElementById("ErrorCaption");
const ErrorText = document.getElementById("ErrorText");
const ErrorOK = document.getElementById("ErrorOK");
const Announcement = document.getElementById("Announcement");

const kTabOrder = [Edit1, Edit2, Button1, Memo1];
// The height of the text "0" in the window font at the design's text size.
const kDesignTextHeight = 13;
// An input box is as high as its font's text and its borders and margins, 8 pixels in all.
const kEditBorders = 8;
// The error box's OK button at the design's text size, scaled like the window's controls.
const kErrorButton = { left: 0, top: 0, width: 75, height: 23 };
// The rule above and below a part of the error box's text on the clipboard, as the system's
// message box writes it.
const kClipboardRule = "-".repeat(27);
// The most boxes the error box makes for the runs of bidirectional controls in a refused text.
const kControlBoxes = 2048;
// String.fromCharCode takes the code units of a text in slices of this many.
const kSliceUnits = 32768;

// The calculation module, behind the functions of its C interface.
async function LoadCalculation() {
    if (typeof WebAssembly !== "object" || typeof globalThis.createFormulaCalc !== "function")
        throw new Error("no WebAssembly or no loader");
    const module = await globalThis.createFormulaCalc();
    const textBuffer = module.cwrap("TextBuffer", "number", ["number"]);
    const click = module.cwrap("Button1Click", "number", ["number", "number"]);
    const title = module.cwrap("ApplicationTitle", null, ["number"]);
    const readSeparator = module.cwrap("ReadSeparator", null, []);
    const answerText = module.cwrap("AnswerText", "number", []);
    const answerLength = module.cwrap("AnswerLength", "number", []);
    const quotedStart = module.cwrap("QuotedStart", "number", []);
    const quotedLength = module.cwrap("QuotedLength", "number", []);
    const controlRun = module.cwrap("BidiControlRun", "number", ["number"]);
    const controlRunEnd = module.cwrap("BidiControlRunEnd", "number", []);
    const scaledRect = module.cwrap("ScaledRect", "number", Array(6).fill("number"));

    // The texts one after the other in the module's buffer, unit by unit, so that a lone
    // surrogate or a NUL crosses as it is.
    const put = (...texts) => {
        const joined = texts.join("");
        const at = textBuffer(joined.length) >> 1;
        const units = module.HEAPU16;
        for (let i = 0; i < joined.length; ++i)
            units[at + i] = joined.charCodeAt(i);
    };
    const answer = () => {
        const at = answerText() >> 1;
        const length = answerLength();
        const units = module.HEAPU16;
        let text = "";
        for (let i = 0; i < length; i += kSliceUnits)
            text += String.fromCharCode.apply(null, units.subarray(at + i, at + Math.min(length, i + kSliceUnits)));
        return text;
    };
    return {
        readSeparator,
        // A control's design box rescaled by the text height, by the desktop programs' rule.
        scaledBox(box, textHeight) {
            const at = scaledRect(box.left, box.top, box.width, box.height, textHeight, kDesignTextHeight) >> 2;
            const [left, top, width, height] = module.HEAP32.subarray(at, at + 4);
            return { left, top, width, height };
        },
        title(path) {
            put(path);
            title(path.length);
            return answer();
        },
        // The result text, or the error message with the place of the refused text in it.
        click(x, y) {
            put(x, y);
            if (click(x.length, y.length) === 0)
                return { result: answer() };
            const start = quotedStart();
            const end = start + quotedLength();
            // The runs of bidirectional controls in the refused text, as [start, end) pairs.
            const controls = [];
            for (let at = controlRun(start); at < end; at = controlRun(controls.at(-1)[1])) {
                // Past so many runs the rest of the text is one run: a box for each would take
                // the browser seconds to lay out.
                if (controls.length === kControlBoxes - 1) {
                    controls.push([at, end]);
                    break;
                }
                controls.push([at, Math.min(end, controlRunEnd())]);
            }
            return { message: answer(), quotedStart: start, quotedLength: end - start, controls };
        },
    };
}

// The module compiles while the rest of the start lays the window out.
const loading = LoadCalculation();

// The page's file name as the title rule reads a path: the address's path, decoded.
function PagePath() {
    try {
        return decodeURIComponent(location.pathname);
    } catch {
        return location.pathname;
    }
}

// ---- Layout by the text size (T / 13) ----

const designBoxes = new Map();
for (const control of ClientArea.children) {
    if (control !== TextHeight)
        designBoxes.set(control, {
            left: control.offsetLeft, top: control.offsetTop,
            width: control.offsetWidth, height: control.offsetHeight,
        });
}

// T: the height of the text "0" in the element's font, by the font's own measure of it (its
// ascent and descent, each rounded to whole pixels), as the desktop programs take it. A line box
// differs by engine (Firefox gives DejaVu Sans at 11 px a line 14 pixels high, Chromium 13), and
// so do the whole pixels each engine rounds a font's ascent to (Firefox up, Chromium to the
// nearest): the measure is taken at a size where a pixel is a thousandth of the text, then scaled.
const kMeasureSize = 1024;
const textMeasure = document.createElement("canvas").getContext("2d");
function TextHeightOf(element) {
    const style = getComputedStyle(element);
    textMeasure.font = `${style.fontStyle} ${style.fontWeight} ${kMeasureSize}px ${style.fontFamily}`;
    const metrics = textMeasure.measureText("0");
    // A browser without the font's measure has only the line box.
    if (!(metrics.fontBoundingBoxAscent > 0))
        return Math.round(element.getBoundingClientRect().height);
    const scale = parseFloat(style.fontSize) / kMeasureSize;
    return Math.round(metrics.fontBoundingBoxAscent * scale) + Math.round(metrics.fontBoundingBoxDescent * scale);
}

// Moves and sizes every control by T / 13 from its design place (the window's stylesheet): each
// edge is scaled and rounded, the input boxes take the height of their text, the labels fit
// their text, the pictures keep their own size; then the window is at least as large as the
// controls reach, and the page scrolls where it is smaller.
function AdaptLayoutToText(calculation) {
    const textHeight = TextHeightOf(TextHeight);
    for (const [control, design] of designBoxes) {
        const box = calculation.scaledBox(design, textHeight);
        control.style.left = `${box.left}px`;
        control.style.top = `${box.top}px`;
        if (control.tagName === "LABEL")
            continue;
        control.style.width = `${box.width}px`;
        control.style.height = `${control.tagName === "INPUT" ? textHeight + kEditBorders : box.height}px`;
    }
    let right = 0;
    let bottom = 0;
    for (const control of designBoxes.keys()) {
        right = Math.max(right, control.offsetLeft + control.offsetWidth);
        bottom = Math.max(bottom, control.offsetTop + control.offsetHeight);
    }
    const button = calculation.scaledBox(kErrorButton, textHeight);
    ErrorOK.style.width = `${button.width}px`;
    ErrorOK.style.height = `${button.height}px`;
    ClientArea.style.width = `${right}px`;
    ClientArea.style.height = `${bottom}px`;
    Form1.style.setProperty("--reach-width", `${right}px`);
    Form1.style.setProperty("--reach-height", `${bottom}px`);
}

// ---- The first displayed line of the output box ----

// A copy of the box's text area, laid out as the box lays out its text, for measuring its lines.
const mirror = document.createElement("div");
mirror.setAttribute("aria-hidden", "true");
mirror.style.cssText = "position: absolute; left: 0; top: 0; visibility: hidden; pointer-events: none;"
    + "box-sizing: content-box; height: auto; overflow: visible; contain: layout style;";

function PrepareMirror(box) {
    const style = getComputedStyle(box);
    // Longhands only: not every browser gives the font shorthand of a computed style.
    for (const property of ["font-family", "font-size", "font-style", "font-weight", "font-stretch",
        "font-variant", "letter-spacing", "word-spacing", "tab-size", "text-transform",
        "text-indent", "white-space", "overflow-wrap", "word-break", "line-break", "hyphens",
        "line-height", "direction", "unicode-bidi", "font-kerning", "font-feature-settings",
        "font-variant-ligatures", "text-rendering", "padding-left", "padding-right"])
        mirror.style.setProperty(property, style.getPropertyValue(property));
    const padding = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
    mirror.style.width = `${box.clientWidth - padding}px`;
    ClientArea.append(mirror);
}

// The box of the character at `index` of the mirror's text: its top and height. A character's
// range can give several boxes: right after a soft hyphen at a wrap, the hyphen the wrap shows on
// the line above comes first; the character's own box is the last.
function CharacterBox(node, index) {
    const range = document.createRange();
    const code = node.data.charCodeAt(index);
    range.setStart(node, index);
    range.setEnd(node, code >= 0xD800 && code <= 0xDBFF && index + 1 < node.length ? index + 2 : index + 1);
    let rects = range.getClientRects();
    if (rects.length === 0) {
        range.collapse(true);
        rects = range.getClientRects();
    }
    return rects.length > 0 ? rects[rects.length - 1] : { top: -Infinity, height: 0 };
}

// The index at which the second displayed line of `node`'s text begins (its first character whose
// box stands at `below` or lower), or its length when the text is one line; found by halving,
// since a character's line never precedes its predecessor's.
function SecondLineStart(node, below) {
    let low = 0; // on the first line
    let high = node.length; // on a later line, or the end
    while (high - low > 1) {
        let middle = (low + high) >> 1;
        const code = node.data.charCodeAt(middle);
        if (code >= 0xDC00 && code <= 0xDFFF && middle - 1 > low)
            --middle;
        if (CharacterBox(node, middle).top >= below)
            high = middle;
        else
            low = middle;
    }
    return high;
}

// The number of characters of the box's first displayed line, without its line break: up to the
// first line break or the first wrap, whichever comes first. Only a beginning of the paragraph is
// laid out, long enough to hold the start of a third line: where the first line ends depends only
// on the text up to the break after it.
function FirstDisplayedLineLength(box) {
    const text = box.value;
    const lineBreak = text.indexOf("\n");
    const paragraph = lineBreak < 0 ? text : text.slice(0, lineBreak);
    if (paragraph.length === 0)
        return 0;
    PrepareMirror(box);
    const node = document.createTextNode("");
    mirror.replaceChildren(node);
    try {
        for (let laid = Math.min(paragraph.length, 4096); ; laid = Math.min(paragraph.length, laid * 4)) {
            const code = paragraph.charCodeAt(laid - 1);
            node.data = paragraph.slice(0, code >= 0xD800 && code <= 0xDBFF ? laid + 1 : laid);
            const first = CharacterBox(node, 0);
            const start = SecondLineStart(node, first.top + first.height / 2);
            if (node.length >= paragraph.length)
                return start;
            if (start < node.length) {
                const second = CharacterBox(node, start).top;
                if (CharacterBox(node, node.length - 1).top >= second + (second - first.top) / 2)
                    return start;
            }
        }
    } finally {
        node.data = "";
        mirror.remove();
    }
}

// Replaces the box's first displayed line with `text` in one edit that the box's undo cannot take
// back; the line break after it and all later text stay. The caret then stands behind the text,
// nothing is selected, and the focus stays where it is.
function ReplaceFirstLine(box, text) {
    const length = FirstDisplayedLineLength(box);
    box.value = text + box.value.slice(length);
    box.setSelectionRange(text.length, text.length);
    box.scrollTop = 0;
    replacedText = box.value;
    editedSinceReplacement = false;
}

// After the replacement the box's undo goes back no further than it: the box's text as the
// replacement left it takes no undo, and no redo until the user has edited it again. (Setting
// the text empties the undo history in Firefox, not in Chromium, whose history would then undo
// an earlier edit against a text it was not made in and bring back deleted text.)
let replacedText = null;
let editedSinceReplacement = false;
Memo1.addEventListener("beforeinput", event => {
    if (!event.inputType.startsWith("history")) {
        editedSinceReplacement = true;
    } else if (Memo1.value === replacedText
        && (event.inputType === "historyUndo" || !editedSinceReplacement)) {
        event.preventDefault();
    }
});

// Gives a screen reader the new result to speak, politely, without moving the focus: a new text
// node each time, so that the same result twice is spoken twice.
function Announce(text) {
    Announcement.replaceChildren(document.createTextNode(text));
}

// ---- The error display ----

let restoringFocus = false;
// The control that had the focus when the error box opened.
let focusBeforeError = null;

// Shows the message in the page's one modal box, the application title as its caption. The
// message is one text that wraps as a whole; the refused text in it keeps its bidirectional
// controls (they are copied with it), but each run of them stands in a box of its own, where it
// acts on nothing but itself: it can neither reorder the fixed text nor end the quote's order.
function ShowError(caption, message, quotedStart, quotedLength, controls) {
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

// Closes the error box and gives the focus back at once, before any later key can arrive.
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
    return selection.rangeCount > 0 && !selection.isCollapsed && ErrorBox.contains(selection.getRangeAt(0).commonAncestorContainer);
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
// close the box and Ctrl+C still copies the selection. Tab and Shift+Tab stay on the button.
document.addEventListener("keydown", event => {
    if (!ErrorBox.open)
        return;
    if (document.activeElement !== ErrorOK)
        ErrorOK.focus({ preventScroll: true });
    if (event.key === "Tab") {
        event.preventDefault();
    } else if (event.key.toLowerCase() === "c" && (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey) {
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

// ---- Keys and mouse ----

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

// An input box selects its whole text when it takes the focus other than by a click into it.
let pointerDown = null;
for (const edit of [Edit1, Edit2]) {
    edit.addEventListener("mousedown", () => { pointerDown = edit; });
    edit.addEventListener("focus", () => {
        if (pointerDown !== edit && !restoringFocus)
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

// ---- Start ----

// The click: x and y converted, the result into the output box's first displayed line, or the
// conversion error in the error box.
function Button1Click(calculation, title) {
    calculation.readSeparator();
    const answer = calculation.click(Edit1.value, Edit2.value);
    if (answer.message !== undefined)
        ShowError(title, answer.message, answer.quotedStart, answer.quotedLength, answer.controls);
    else {
        ReplaceFirstLine(Memo1, answer.result);
        Announce(answer.result);
    }
}

const started = loading.then(calculation => {
    const title = calculation.title(PagePath());
    // Until here the stylesheet's design places stand; from now on they follow the text size.
    new ResizeObserver(() => AdaptLayoutToText(calculation)).observe(TextHeight);
    document.documentElement.dataset.state = "ready";
    performance.mark("ready");
    // The first reading of the separator sets up the browser's number formats, which takes longer
    // than everything else at start; it runs once the window is ready, and every click reads the
    // separator again anyway.
    setTimeout(calculation.readSeparator);
    return () => Button1Click(calculation, title);
}, error => {
    Form1.hidden = true;
    document.getElementById("Failure").hidden = false;
    document.documentElement.dataset.state = "failed";
    // The reason, for whoever looks at the browser's console.
    console.error(error);
    return () => {};
});

// The window takes keys and clicks at once; a click that comes before the calculation has loaded
// runs as soon as it has.
let click = null;
started.then(loaded => { click = loaded; });
Button1.addEventListener("click", () => {
    if (click)
        click();
    else
        started.then(loaded => loaded());
});
Memo1.value = "";
// The window shows from here on (the stylesheet hides it until then); the focus starts in Edit1
// also where the browser's own autofocus came while it was hidden.
document.documentElement.dataset.state ||= "window";
if (document.activeElement === document.body)
    Edit1.focus();
performance.mark("window");
