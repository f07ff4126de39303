// The window's layout by the text size: every control moved and sized by T / 13 from its design
// place, which the stylesheet gives, as the desktop programs lay out their windows.
const Form1 = document.getElementById("Form1");
const ClientArea = document.getElementById("ClientArea");
const TextHeight = document.getElementById("TextHeight");
const ErrorOK = document.getElementById("ErrorOK");

// A number of the window's definition, as the stylesheet carries it beside the design places.
function DesignConstant(name) {
    const value = Number(getComputedStyle(Form1).getPropertyValue(name));
    if (!(value > 0))
        throw new Error(`the stylesheet gives no ${name}`);
    return value;
}
// The height of the text "0" in the window font at the design's text size, and the pixels an
// input box adds to its text's height for its borders and margins.
const kDesignTextHeight = DesignConstant("--design-text-height");
const kEditBorders = DesignConstant("--edit-borders");
// The error box's OK button at the design's text size, scaled like the window's controls.
const kErrorButton = { left: 0, top: 0, width: 75, height: 23 };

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

// Moves and sizes every control by T / 13 from its design place: each edge is scaled and rounded,
// the input boxes take the height of their text, the labels fit their text, the pictures keep
// their own size, the error box's button grows as the window's controls do; then the window is at
// least as large as the controls reach, and the page scrolls where it is smaller.
function AdaptLayoutToText(calculation, designBoxes) {
    const textHeight = TextHeightOf(TextHeight);
    for (const [control, design] of designBoxes) {
        const box = calculation.scaledBox(design, textHeight, kDesignTextHeight);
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
    const button = calculation.scaledBox(kErrorButton, textHeight, kDesignTextHeight);
    ErrorOK.style.width = `${button.width}px`;
    ErrorOK.style.height = `${button.height}px`;
    ClientArea.style.width = `${right}px`;
    ClientArea.style.height = `${bottom}px`;
    Form1.style.setProperty("--reach-width", `${right}px`);
    Form1.style.setProperty("--reach-height", `${bottom}px`);
}

// The window font as the layout depends on it: T and the labels' widths come from it alone.
function WindowFont() {
    const style = getComputedStyle(TextHeight);
    return `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
}

// Until this is called the stylesheet's design places stand; from then on they follow the text
// size: at once, so that the window stands at its places by the time the page is ready, and
// whenever the text size changes (the observer's first report, of the size the text has now, is
// the one laid out already).
export function FollowTextSize(calculation) {
    // Each control's design box, read from the stylesheet's places before anything moves.
    const designBoxes = new Map();
    for (const control of ClientArea.children) {
        if (control !== TextHeight)
            designBoxes.set(control, {
                left: control.offsetLeft, top: control.offsetTop,
                width: control.offsetWidth, height: control.offsetHeight,
            });
    }
    let laidOutFor = WindowFont();
    AdaptLayoutToText(calculation, designBoxes);
    new ResizeObserver(() => {
        const font = WindowFont();
        if (font === laidOutFor)
            return;
        laidOutFor = font;
        AdaptLayoutToText(calculation, designBoxes);
    }).observe(TextHeight);
}
