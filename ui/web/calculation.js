// The binding to the calculation module (exports.cpp): the calculation, the title rule and the
// layout rule of the desktop programs, compiled to WebAssembly. It instantiates the module itself
// and gives it the few functions it imports. Each call writes its texts into the module's memory
// as UTF-16 code units, unit by unit, so that a lone surrogate or a NUL crosses as it is, calls
// one function, and reads its one answer block back. The page and the node tests both use it.

// The answer block's layout, in 32-bit words (see exports.cpp).
const kAnswerMessage = 1;
const kHeaderWords = 5;
// String.fromCharCode takes the code units of a text in slices of this many.
const kSliceUnits = 32768;
// The module's memory grows in pages of 64 KiB, up to 2 GiB.
const kPageBytes = 65536;
const kMaxMemoryBytes = 2 ** 31;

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

// The text of `length` code units at unit index `at` of `units`.
function TextAt(units, at, length) {
    let text = "";
    for (let i = 0; i < length; i += kSliceUnits)
        text += String.fromCharCode.apply(null, units.subarray(at + i, at + Math.min(length, i + kSliceUnits)));
    return text;
}

// The functions the module imports, over its memory once `memoryOf()` gives it.
function Imports(memoryOf) {
    return {
        env: {
            // Lower-cases `units` code units at `text` by the default locale into `out`.
            LowerCaseByLocale(text, units, out) {
                const lower = TextAt(new Uint16Array(memoryOf().buffer), text >>> 1, units).toLocaleLowerCase();
                const length = Math.min(lower.length, units * 3);
                const written = new Uint16Array(memoryOf().buffer, out >>> 0, length);
                for (let i = 0; i < length; ++i)
                    written[i] = lower.charCodeAt(i);
                return length;
            },
            // Grows the memory to at least `requested` bytes, by a fifth more where there is room,
            // so that a growing text does not grow it page by page; answers whether it grew.
            emscripten_resize_heap(requested) {
                const memory = memoryOf();
                const old = memory.buffer.byteLength;
                const wanted = Math.ceil((requested >>> 0) / kPageBytes) * kPageBytes;
                for (const size of [Math.min(kMaxMemoryBytes, Math.max(wanted, Math.ceil(old * 1.2 / kPageBytes) * kPageBytes)), wanted]) {
                    try {
                        memory.grow((size - old) / kPageBytes);
                        return 1;
                    } catch {
                        // Too much for the engine: try the least that serves.
                    }
                }
                return 0;
            },
            emscripten_memcpy_big(destination, source, bytes) {
                const memory = new Uint8Array(memoryOf().buffer);
                memory.copyWithin(destination >>> 0, source >>> 0, (source >>> 0) + (bytes >>> 0));
            },
            abort() {
                throw new Error("the calculation module aborted");
            },
        },
    };
}

// Compiles and instantiates the module from its bytes, at once (a module this small takes well
// under a millisecond, and a compile that is awaited waits behind the browser's other tasks), and
// returns its functions:
//   calculate(x, y): { result } or { message, quotedStart, quotedLength, controls }, the controls
//     the runs of bidirectional controls in the refused text as [start, end) pairs;
//   title(path): the application title for the page's path;
//   scaledBox(box, textHeight, designTextHeight): a control's design box rescaled by the text
//     height against the design's.
// The first reading of the separator sets up the engine's number formats, which takes longer than
// everything else at start: `warmUp()` does it ahead of the first click.
// Throws where the bytes are no module or the module does not link.
export function InstantiateCalculation(bytes) {
    let memory = null;
    const instance = new WebAssembly.Instance(new WebAssembly.Module(bytes), Imports(() => memory));
    const module = instance.exports;
    memory = module.memory;
    module.__wasm_call_ctors();

    // The texts one after the other in the module's buffer.
    const put = texts => {
        const joined = texts.join("");
        const at = module.TextBuffer(joined.length) >>> 1;
        const units = new Uint16Array(memory.buffer);
        for (let i = 0; i < joined.length; ++i)
            units[at + i] = joined.charCodeAt(i);
    };
    // The answer block at `address`, read once.
    const answer = address => {
        const words = new Uint32Array(memory.buffer, address >>> 0);
        const [kind, length, quotedStart, quotedLength, runCount] = words;
        const text = TextAt(new Uint16Array(memory.buffer), (address >>> 1) + 2 * (kHeaderWords + 2 * runCount), length);
        if (kind !== kAnswerMessage)
            return { result: text };
        const controls = [];
        for (let i = kHeaderWords; i < kHeaderWords + 2 * runCount; i += 2)
            controls.push([words[i], words[i + 1]]);
        return { message: text, quotedStart, quotedLength, controls };
    };
    return {
        calculate(x, y) {
            const separator = DecimalSymbol();
            put([separator, x, y]);
            return answer(module.Calculate(separator.length, x.length, y.length));
        },
        title(path) {
            put([path]);
            return answer(module.ApplicationTitle(path.length)).result;
        },
        scaledBox(box, textHeight, designTextHeight) {
            const at = module.ScaledRect(box.left, box.top, box.width, box.height, textHeight, designTextHeight);
            const [left, top, width, height] = new Int32Array(memory.buffer, at >>> 0, 4);
            return { left, top, width, height };
        },
        warmUp: DecimalSymbol,
    };
}
