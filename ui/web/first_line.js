// The output box's first displayed line: how long it is, as the box wraps its text, and its
// replacement by the click's result.
const ClientArea = document.getElementById("ClientArea");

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
export function ReplaceFirstLine(box, text) {
    const length = FirstDisplayedLineLength(box);
    box.value = text + box.value.slice(length);
    box.setSelectionRange(text.length, text.length);
    box.scrollTop = 0;
    HoldUndoAt(box);
}

// After the replacement the box's undo goes back no further than it: the box's text as the
// replacement left it takes no undo, and no redo until the user has edited it again. (Setting
// the text empties the undo history in Firefox, not in Chromium, whose history would then undo
// an earlier edit against a text it was not made in and bring back deleted text beside the
// result.)
const replaced = new WeakMap();
function HoldUndoAt(box) {
    if (!replaced.has(box)) {
        box.addEventListener("beforeinput", event => {
            const held = replaced.get(box);
            if (!event.inputType.startsWith("history"))
                held.edited = true;
            else if (box.value === held.text && (event.inputType === "historyUndo" || !held.edited))
                event.preventDefault();
        });
    }
    replaced.set(box, { text: box.value, edited: false });
}
