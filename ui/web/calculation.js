// The binding to the calculation module (exports.cpp): the calculation, the title rule and the
// layout rule of the desktop programs, compiled to WebAssembly. Each call writes its texts into the
// module's memory as UTF-16 code units, unit by unit, so that a lone surrogate or a NUL crosses as
// it is, calls one function, and reads its one answer block back. The page and the node tests both
// use it.

// The answer block's layout, in 32-bit words (see exports.cpp).
const kAnswerMessage = 1;
const kHeaderWords = 5;
// String.fromCharCode takes the code units of a text in slices of this many.
const kSliceUnits = 32768;

// The decimal part of a number written by the engine's default number format, which follows the
// browser's (or node's) language; the empty text where there is none.
function DecimalSymbol() {
    try {
        const part = new Intl.NumberFormat(undefined).formatToParts(1.5).find(p => p.type === "decimal");
        return part ? part.value : "";
    } catch {
        return "";
    }
}

// Loads the module made by `createModule` (the loader's factory; `options` go to it) and returns
// its functions:
//   calculate(x, y): { result } or { message, quotedStart, quotedLength, controls }, the controls
//     the runs of bidirectional controls in the refused text as [start, end) pairs;
//   title(path): the application title for the page's path;
//   scaledBox(box, textHeight, designTextHeight): a control's design box rescaled by the text
//     height against the design's.
// The first reading of the separator sets up the engine's number formats, which takes longer than
// everything else at start: `warmUp()` does it ahead of the first click.
export async function LoadCalculation(createModule, options = {}) {
    if (typeof WebAssembly !== "object" || typeof createModule !== "function")
        throw new Error("no WebAssembly or no loader");
    const module = await createModule(options);
    const textBuffer = module.cwrap("TextBuffer", "number", ["number"]);
    const calculate = module.cwrap("Calculate", "number", ["number", "number", "number"]);
    const applicationTitle = module.cwrap("ApplicationTitle", "number", ["number"]);
    const scaledRect = module.cwrap("ScaledRect", "number", Array(6).fill("number"));

    // The texts one after the other in the module's buffer.
    const put = texts => {
        const joined = texts.join("");
        const at = textBuffer(joined.length) >> 1;
        const units = module.HEAPU16;
        for (let i = 0; i < joined.length; ++i)
            units[at + i] = joined.charCodeAt(i);
    };
    // The answer block at `address`, read once.
    const answer = address => {
        const header = module.HEAPU32.subarray(address >> 2, (address >> 2) + kHeaderWords);
        const [kind, length, quotedStart, quotedLength, runCount] = header;
        const runs = module.HEAPU32.subarray((address >> 2) + kHeaderWords, (address >> 2) + kHeaderWords + 2 * runCount);
        const at = (address >> 1) + 2 * (kHeaderWords + 2 * runCount);
        const units = module.HEAPU16;
        let text = "";
        for (let i = 0; i < length; i += kSliceUnits)
            text += String.fromCharCode.apply(null, units.subarray(at + i, at + Math.min(length, i + kSliceUnits)));
        if (kind !== kAnswerMessage)
            return { result: text };
        const controls = [];
        for (let i = 0; i < runs.length; i += 2)
            controls.push([runs[i], runs[i + 1]]);
        return { message: text, quotedStart, quotedLength, controls };
    };
    return {
        calculate(x, y) {
            const separator = DecimalSymbol();
            put([separator, x, y]);
            return answer(calculate(separator.length, x.length, y.length));
        },
        title(path) {
            put([path]);
            return answer(applicationTitle(path.length)).result;
        },
        scaledBox(box, textHeight, designTextHeight) {
            const at = scaledRect(box.left, box.top, box.width, box.height, textHeight, designTextHeight) >> 2;
            const [left, top, width, height] = module.HEAP32.subarray(at, at + 4);
            return { left, top, width, height };
        },
        warmUp: DecimalSymbol,
    };
}
