// The page's calculation module under node, through the page's own binding (calculation.js):
// results, the conversion error's message, the place of the refused text in it and its runs of
// bidirectional controls, the decimal separator of node's default locale, and the title rule.
//   node module_test.mjs <http>/formula_calc.wasm SEPARATOR
import { readFileSync } from "node:fs";
import assert from "node:assert/strict";

const [wasmPath, separator] = process.argv.slice(2);
// The page's module is an ES module in a .js file with no package.json "type" beside it, which
// node before 20.19 (Debian 12 has 18) loads as CommonJS: it is imported from its text instead.
// It imports nothing itself.
const bindingSource = readFileSync(new URL("../../ui/web/calculation.js", import.meta.url));
const { InstantiateCalculation } = await import(
    "data:text/javascript;base64," + bindingSource.toString("base64"));
const calculation = InstantiateCalculation(readFileSync(wasmPath));

function compute(x, y) {
    const answer = calculation.calculate(x, y);
    return answer.message === undefined ? { failed: 0, text: answer.result }
        : { failed: 1, text: answer.message, start: answer.quotedStart, length: answer.quotedLength, controls: answer.controls };
}

let failures = 0;
function check(name, body) {
    try {
        body();
    } catch (error) {
        ++failures;
        console.log(`FAIL ${name}: ${error.message}`);
    }
}

const results = [
    ["1", "1", "1.4142135623731"], ["2", "3", "6.48074069840786"], ["37", "1", "37.4966665185053"],
    ["0", "5", "0"], ["-1", "1", "0"], ["65536", "32768", "2147483647.5"], ["$FFFFFFFF", "1", "0"],
    ["   -5", "-$1", "5.47722557505166"], ["010", "x10", "160.499221181911"],
];
for (const [x, y, expected] of results)
    check(`${x} * ${y}`, () => {
        const r = compute(x, y);
        assert.equal(r.failed, 0);
        assert.equal(r.text, expected.replace(".", separator));
    });

const lone = "\uD800";
const refused = [
    ["", "1", ""], ["5 ", "1", "5 "], ["1", "abc", "abc"], ["x", "y", "x"], ["50%", "1", "50%"],
    ["'", "1", "'"], ["''", "1", "''"], ["1\u00002", "1", "1\u00002"], [lone + "1", "1", lone + "1"],
    ["1" + "\uDC00", "1", "1\uDC00"], ["\u202Eabc\u2069\u202E", "1", "\u202Eabc\u2069\u202E"],
    ["<b>1</b>", "1", "<b>1</b>"], ["\uD83D\uDE00", "1", "\uD83D\uDE00"], ["\t5", "1", "\t5"],
    ["1".repeat(1 << 20), "1", "1".repeat(1 << 20)],
];
for (const [x, y, named] of refused)
    check(`refused ${JSON.stringify(x).slice(0, 40)}`, () => {
        const r = compute(x, y);
        assert.equal(r.failed, 1);
        assert.equal(r.text, `'${named}' is not a valid integer value.`);
        assert.equal(r.text.substr(r.start, r.length), named);
        assert.ok(r.start <= 1);
    });

// The runs of bidirectional controls in a message, as the page boxes them: every control of the
// shared rule, no other character.
for (const [x, expected] of [
    ["abc", []], ["\u202Eabc", [[1, 2]]], ["a\u2069\u202Eb\u2067", [[2, 4], [5, 6]]],
    ["\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069", [[1, 13]]],
    ["\u200B\u200D\u2029\u2065\u206A\u202F\u00AD\uFEFF", []], ["x\u202E", [[2, 3]]],
])
    check(`control runs of ${JSON.stringify(x)}`, () => {
        assert.deepEqual(compute(x, "1").controls, expected);
    });

// From the 2048th run on, the rest of the refused text is one run, which reaches to its end.
for (const runs of [2047, 2048, 2049, 5000])
    check(`${runs} runs of controls`, () => {
        const x = "a\u202E".repeat(runs) + "z";
        const r = compute(x, "1");
        const listed = Math.min(runs, 2048);
        assert.equal(r.controls.length, listed);
        assert.deepEqual(r.controls.slice(0, -1), Array.from({ length: listed - 1 }, (_, i) => [2 + 2 * i, 3 + 2 * i]));
        assert.deepEqual(r.controls.at(-1), [2 * listed, runs >= 2048 ? 1 + x.length : 2 * listed + 1]);
    });

check("ten megabytes", () => {
    const text = "9".repeat(10 << 20) + "\u202E";
    const started = performance.now();
    const r = compute(text, "1");
    assert.equal(r.text, `'${text}' is not a valid integer value.`);
    console.log(`10 MB text refused and named in ${(performance.now() - started).toFixed(0)} ms`);
});

// The separator from what the engine's number format reports: one code point stands as it is,
// anything else gives a full stop.
const RealNumberFormat = Intl.NumberFormat;
for (const [name, decimal, expected] of [["Arabic decimal", "\u066B", "\u066B"], ["one astral", "\uD835\uDFF6", "\uD835\uDFF6"],
    ["two characters", ",,", "."], ["empty", "", "."], ["none", undefined, "."], ["a failure", null, "."]])
    check(`separator: ${name}`, () => {
        Intl.NumberFormat = function () {
            if (decimal === null)
                throw new RangeError("no format");
            return { formatToParts: () => decimal === undefined ? [{ type: "integer", value: "15" }]
                : [{ type: "integer", value: "1" }, { type: "decimal", value: decimal }, { type: "fraction", value: "5" }] };
        };
        try {
            assert.equal(compute("1", "1").text, `1${expected}4142135623731`);
        } finally {
            Intl.NumberFormat = RealNumberFormat;
        }
    });

const titles = [
    ["/formula.html", "formula"], ["/Formula.html", "Formula"], ["/Tools/CALC.HTML", "Calc"], ["/My.Apps/Calc.Html", "Calc"],
    ["/apps/MY.CALC.HTML", "My"], ["/CALC", "Calc"], ["/", ""], ["/dir/.hidden.html", ""],
    ["/C:/Tools/ФУНКЦИЯ.html", "Функция"], ["/a/\uD83D\uDE00ABC.html", "\uD83D\uDE00abc"],
];
for (const [path, expected] of titles)
    check(`title of ${path}`, () => assert.equal(calculation.title(path), expected));

console.log(failures === 0 ? "all passed" : `${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
