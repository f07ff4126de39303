// The page in headless chromium or firefox, driven as a person would: typed keys, clicks, Tab,
// Enter, Space, Escape; the output box, the error box and the focus read back. Screenshots of the
// window and of the error box (also with a wrapped message and with bidirectional controls) are
// kept in the artefacts folder.
//   node e2e.mjs HTTP_DIR SINGLE_FILE ARTEFACTS_DIR NODE_MODULES chromium|firefox BROWSER
import { copyFileSync, cpSync, mkdirSync, mkdtempSync, readFile, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";
import { Launch as LaunchEngine, LoadPuppeteer, NewPage, Serve } from "./browsers.mjs";

const [httpDir, singleFile, artefacts, nodeModules, engine, browserPath] = process.argv.slice(2);
const puppeteer = LoadPuppeteer(nodeModules);
mkdirSync(artefacts, { recursive: true });
console.log(`artefacts: ${resolve(artefacts)} (${engine})`);

// The page's files, and beside them the page under a name of Cyrillic letters and a blank, as a
// user saves it.
const served = mkdtempSync(join(tmpdir(), "formula-e2e-"));
process.on("exit", () => rmSync(served, { recursive: true, force: true }));
cpSync(httpDir, served, { recursive: true });
copyFileSync(join(httpDir, "formula.html"), join(served, "Мой счёт.html"));
const { server, origin } = await Serve(served);
const pageUrl = `${origin}/formula.html`;
const Launch = (lang, textSize, options) => LaunchEngine(puppeteer, engine, browserPath, lang, textSize, options);

let failures = 0;
let passes = 0;
function Check(name, actual, expected) {
    const same = JSON.stringify(actual) === JSON.stringify(expected);
    if (same)
        ++passes;
    else
        ++failures;
    const shown = value => { const s = JSON.stringify(value); return s.length > 200 ? `${s.slice(0, 200)}…` : s; };
    console.log(same ? `ok   ${name}` : `FAIL ${name}: expected ${shown(expected)}, got ${shown(actual)}`);
}

// A page error in `tab` fails the test, except one that `excused` takes.
function FailOnPageError(tab, excused = () => false) {
    tab.on("pageerror", error => {
        if (excused(error))
            return;
        ++failures;
        console.log(`FAIL page error: ${error.message}`);
    });
}

const browser = await Launch("C.UTF-8");
let page = await NewPage(browser, engine);
// Except from the broken modules the test serves on purpose.
let brokenScript = false;
FailOnPageError(page, () => brokenScript);
await page.setViewport({ width: 400, height: 340 });

async function Open(url = pageUrl) {
    await page.goto(url);
    await page.waitForFunction(() => ["ready", "failed"].includes(document.documentElement.dataset.state), { timeout: 10000 });
    return page.evaluate(() => document.documentElement.dataset.state);
}
const Focused = () => page.evaluate(() => document.activeElement?.id ?? "");
const Value = id => page.$eval(`#${id}`, e => e.value);
const Selection = id => page.$eval(`#${id}`, e => [e.selectionStart, e.selectionEnd]);
const DialogOpen = () => page.$eval("#ErrorBox", e => e.open);
const DialogText = () => page.$eval("#ErrorText", e => e.textContent);
// Empties a box and types text into it, as a person would: a click, Ctrl+A, the keys.
async function TypeInto(id, text) {
    await page.click(`#${id}`);
    await page.keyboard.down("Control");
    await page.keyboard.press("KeyA");
    await page.keyboard.up("Control");
    await page.keyboard.press("Delete");
    await page.keyboard.type(text);
}
// Puts a text into the focused box as a paste does: one insertion of the whole text.
const Paste = text => page.evaluate(t => document.execCommand("insertText", false, t), text);
async function Compute(x, y) {
    await TypeInto("Edit1", x);
    await TypeInto("Edit2", y);
    await page.click("#Button1");
}

const started = performance.now();

// ---- Start-up ----
Check("the page is ready", await Open(), "ready");
Check("page title", await page.title(), "Функция");
Check("focus at start", await Focused(), "Edit1");
Check("boxes empty at start", [await Value("Edit1"), await Value("Edit2"), await Value("Memo1")], ["", "", ""]);
Check("labels tied to their boxes", await page.evaluate(() =>
    [Label1.htmlFor, Label2.htmlFor, Label1.textContent, Label2.textContent, Button1.textContent]),
    ["Edit1", "Edit2", "X =", "Y =", "Вычислить"]);
// T, the height of "0" in the window font by the font's own measure (its ascent and descent),
// taken at a size where a pixel is a thousandth of the text, since each engine rounds a font's
// measures to whole pixels its own way.
const TextHeightNow = (tab = page) => tab.evaluate(() => {
    const style = getComputedStyle(Edit1);
    const context = document.createElement("canvas").getContext("2d");
    context.font = `${style.fontStyle} ${style.fontWeight} 1000px ${style.fontFamily}`;
    const metrics = context.measureText("0");
    const scale = parseFloat(style.fontSize) / 1000;
    return Math.round(metrics.fontBoundingBoxAscent * scale) + Math.round(metrics.fontBoundingBoxDescent * scale);
});
const textHeight = await TextHeightNow();
Check("T at the default text size is the design's", textHeight, 13);
// The design places of the window's definition (a label's box is its text's), scaled by T / 13
// edge by edge as the layout rule says.
const formDesign = JSON.parse(readFileSync(new URL("../../ui/frame/form_design.json", import.meta.url), "utf8"));
const design = Object.fromEntries(formDesign.controls.filter(c => c.kind !== "label")
    .map(({ name, box }) => [name, [box.left, box.top, box.width, box.height]]));
function Expected([left, top, width, height], t, edit) {
    const s = v => Math.round(v * t / 13);
    return [s(left), s(top), s(left + width) - s(left), edit ? t + 8 : s(top + height) - s(top)];
}
for (const [id, box] of Object.entries(design))
    Check(`${id} at its place (T = ${textHeight})`, await page.$eval(`#${id}`, e =>
        [e.offsetLeft, e.offsetTop, e.offsetWidth, e.offsetHeight]), Expected(box, textHeight, id.startsWith("Edit")));
Check("window client size and colour", await page.$eval("#Form1", e =>
    [e.offsetWidth, e.offsetHeight, getComputedStyle(e).backgroundColor]), [348, 300, "rgb(0, 255, 255)"]);
Check("pictures at their own size", await page.evaluate(() =>
    [Image1.naturalWidth, Image1.naturalHeight, Image2.naturalWidth, Image2.naturalHeight]), [77, 46, 61, 20]);
// The page's controls as the window's definition gives them: in its order (the page's tab order
// is the order of its controls), each of its kind, with its text, the box a label names, its name
// for screen readers and a picture's own size. The output box's stored text is emptied at start.
const kTags = { label: "LABEL", picture: "IMG", edit: "INPUT", button: "BUTTON", memo: "TEXTAREA" };
Check("the controls as the window's definition gives them", await page.evaluate(() =>
    [...ClientArea.children].filter(e => e.id !== "TextHeight" && e.getAttribute("aria-hidden") !== "true").map(e => ({
        name: e.id, tag: e.tagName,
        text: ["LABEL", "BUTTON"].includes(e.tagName) ? e.textContent : "",
        labelFor: e.tagName === "LABEL" ? e.htmlFor : null,
        accessibleName: e.tagName === "IMG" ? e.alt : e.tagName === "INPUT" ? e.labels[0]?.textContent
            : e.getAttribute("aria-label") ?? e.textContent,
        picture: e.tagName === "IMG" ? [e.naturalWidth, e.naturalHeight] : null,
    }))), formDesign.controls.map(c => ({
    name: c.name, tag: kTags[c.kind],
    text: ["label", "button"].includes(c.kind) ? c.text : "",
    labelFor: c.kind === "label" ? c.labelFor : null,
    accessibleName: c.accessibleName,
    picture: c.picture ? [c.picture.width, c.picture.height] : null,
})));
Check("the tab order as the window's definition gives it", await page.evaluate(() =>
    [...ClientArea.querySelectorAll("input, button, textarea")].map(e => e.id)),
    formDesign.controls.filter(c => c.tabOrder !== null).sort((a, b) => a.tabOrder - b.tabOrder).map(c => c.name));

// Holds the tab's requests for the file at `path` back until `release()`; `stop()` ends the holding.
async function HoldBack(tab, path) {
    await tab.setRequestInterception(true);
    let release;
    const held = new Promise(resolve => { release = resolve; });
    const onRequest = request => new URL(request.url()).pathname === path ? held.then(() => request.continue()) : request.continue();
    tab.on("request", onRequest);
    return {
        release,
        stop: async () => {
            tab.off("request", onRequest);
            await tab.setRequestInterception(false);
        },
    };
}

// ---- A click before the calculation has loaded runs once it has ----
{
    const wasm = await HoldBack(page, "/formula_calc.wasm");
    await page.goto(pageUrl, { waitUntil: "domcontentloaded" });
    await page.waitForFunction(() => performance.getEntriesByName("window").length > 0, { timeout: 10000 });
    await Compute("2", "3");
    const early = [await Value("Memo1"), await page.evaluate(() => document.documentElement.dataset.state ?? "")];
    // Keys typed after the click come after it.
    await TypeInto("Edit1", "5");
    wasm.release();
    await page.waitForFunction(() => document.documentElement.dataset.state === "ready", { timeout: 10000 });
    await page.waitForFunction(() => Memo1.value !== "", { timeout: 10000 });
    Check("a click before the calculation loaded waits for it, with x and y as they were at the click",
        [early, await Value("Memo1")], [["", "window"], "6.48074069840786"]);
    await wasm.stop();
    Check("the page is ready again", await Open(), "ready");
}

// ---- Clicks before the page's script has run: each runs once it has, in turn ----
// With formula.js held back, two clicks with other values between them give two results, each
// with x and y as they were at its click, spoken in turn.
{
    const main = page;
    page = await NewPage(browser, engine);
    FailOnPageError(page);
    await page.setViewport({ width: 400, height: 340 });
    await page.evaluateOnNewDocument(() => {
        globalThis.spoken = [];
        new MutationObserver(records => {
            // Each result is a text node of its own, read as it was added.
            for (const record of records)
                if (record.target.id === "Announcement" && record.addedNodes.length > 0)
                    spoken.push(record.addedNodes[0].textContent);
        }).observe(document, { childList: true, subtree: true });
    });
    const script = await HoldBack(page, "/formula.js");
    // The document does not end before formula.js has come.
    const navigated = page.goto(pageUrl, { waitUntil: "load" });
    await page.waitForSelector("#Button1", { visible: true });
    await Compute("2", "3");
    await TypeInto("Edit1", "5");
    await page.click("#Button1");
    const early = await page.evaluate(() => [document.documentElement.dataset.state ?? "", Memo1.value]);
    script.release();
    await navigated;
    await page.waitForFunction(() => spoken.length >= 2 && document.documentElement.dataset.state === "ready", { timeout: 10000 });
    Check("two clicks before the page's script ran: two results in turn, each with its own x and y",
        [early, await page.evaluate(() => spoken), await Value("Memo1")],
        [["", ""], ["6.48074069840786", "15.4919333848297"], "15.4919333848297"]);
    await page.close();
    page = main;
}

// ---- A browser that is never idle: the first click starts the calculation ----
// The calculation starts when the browser is next idle after its module has come, or at a click
// that finds it not started.
{
    const main = page;
    page = await NewPage(browser, engine);
    FailOnPageError(page);
    await page.setViewport({ width: 400, height: 340 });
    await page.evaluateOnNewDocument(() => { globalThis.requestIdleCallback = () => 0; });
    await page.goto(pageUrl);
    await page.waitForFunction(() => performance.getEntriesByName("window").length > 0
        && performance.getEntriesByType("resource").some(e => e.name.endsWith(".wasm") && e.responseEnd > 0), { timeout: 10000 });
    const before = await page.evaluate(() => document.documentElement.dataset.state);
    await Compute("2", "3");
    await page.waitForFunction(() => Memo1.value !== "", { timeout: 10000 });
    Check("a browser never idle: the first click starts the calculation and computes",
        [before, await Value("Memo1"), await page.evaluate(() => document.documentElement.dataset.state)],
        ["window", "6.48074069840786", "ready"]);
    await page.close();
    page = main;
}

// ---- Results ----
const results = [["2", "3", "6.48074069840786"], ["37", "1", "37.4966665185053"], ["0", "5", "0"],
    ["65536", "32768", "2147483647.5"], ["$FFFFFFFF", "-$FFFFFFFF", "0"], ["   -10000000", "1", "9999999.49999999"]];
for (const [x, y, text] of results) {
    await Compute(x, y);
    Check(`${x} and ${y} by a click`, [await Value("Memo1"), await Focused()], [text, "Button1"]);
}
await page.screenshot({ path: join(artefacts, "page.png") });
Check("caret behind the result, nothing selected", await Selection("Memo1"), [16, 16].map(() => "9999999.49999999".length));

// ---- Keys ----
await Compute("10", "10");
await TypeInto("Memo1", "");
await page.focus("#Edit2");
await page.keyboard.press("Tab");
await page.keyboard.press(" ");
Check("Space on the button computes", await Value("Memo1"), "100.498756211209");
await TypeInto("Memo1", "");
await page.focus("#Edit2");
await page.keyboard.press("Tab");
await page.keyboard.press("Enter");
Check("Enter on the button computes", await Value("Memo1"), "100.498756211209");
await TypeInto("Memo1", "");
await TypeInto("Edit1", "10");
await page.keyboard.press("Enter");
await page.keyboard.press("Escape");
Check("Enter and Escape in Edit1 change nothing", [await Value("Memo1"), await Value("Edit1"), await Focused()], ["", "10", "Edit1"]);
const order = [];
for (let i = 0; i < 5; ++i) {
    await page.keyboard.press("Tab");
    order.push(await Focused());
}
Check("Tab order wraps around", order, ["Edit2", "Button1", "Memo1", "Edit1", "Edit2"]);
Check("Tab into a box selects its text", await Selection("Edit2"), [0, 2]);
const back = [];
for (let i = 0; i < 5; ++i) {
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    back.push(await Focused());
}
Check("Shift+Tab wraps around", back, ["Edit1", "Memo1", "Button1", "Edit2", "Edit1"]);
await page.click("#Edit2");
Check("a click into a box selects nothing", (await Selection("Edit2"))[0] === (await Selection("Edit2"))[1], true);
const arrows = [];
for (const key of ["ArrowRight", "ArrowLeft", "ArrowLeft", "ArrowDown", "ArrowDown", "ArrowUp", "ArrowUp"]) {
    await page.focus("#Button1");
    await page.keyboard.press(key);
    arrows.push(await Focused());
}
Check("arrows on the button move the focus", arrows, ["Memo1", "Edit2", "Edit2", "Memo1", "Memo1", "Edit2", "Edit2"]);
await page.focus("#Edit1");
await page.click("#Label2");
await page.click("#Image1");
Check("clicks on a label and a picture do nothing", await Focused(), "Edit1");
await TypeInto("Memo1", "one");
await page.keyboard.press("Enter");
await page.keyboard.type("two");
await page.keyboard.down("Control");
await page.keyboard.press("Enter");
await page.keyboard.up("Control");
await page.keyboard.type("three");
Check("Enter and Ctrl+Enter in Memo1 break the line", await Value("Memo1"), "one\ntwo\nthree");
await page.keyboard.press("Tab");
Check("Tab leaves Memo1 for Edit1", await Focused(), "Edit1");

// ---- The first displayed line ----
// The user's own measure of the first displayed line: Ctrl+Home, Down, Home put the caret at the
// start of the second displayed line; a line break before it is not part of the first.
async function FirstLineByKeys() {
    await page.focus("#Memo1");
    await page.keyboard.down("Control");
    await page.keyboard.press("Home");
    await page.keyboard.up("Control");
    await page.keyboard.press("ArrowDown");
    const down = (await Selection("Memo1"))[0];
    await page.keyboard.press("Home");
    // Where the second line starts right after a soft hyphen, Home there takes the browser's caret
    // back to the start of the first line; Down from the first line's start has already reached
    // the second's.
    let start = (await Selection("Memo1"))[0];
    if (start === 0 && down > 0)
        start = down;
    return (await Value("Memo1"))[start - 1] === "\n" ? start - 1 : start;
}
const lines = [
    ["a second line", ["first", "Enter", "second"]],
    ["an empty first line", ["Enter", "second"]],
    ["a wrapped line of words", ["alpha beta gamma delta epsilon zeta eta theta iota kappa lambda"]],
    ["a wrapped word", ["1234567890".repeat(6)]],
    ["a wrapped line, then a second", ["wrapped words wrapped words wrapped words wrapped", "Enter", "next"]],
    ["a wrapped Hebrew line", ["אבג דהו זחט יכל מנס עפצ קרש תאב גדה וזח"]],
    // Characters whose range the browser may measure as several boxes or as none wide, at the
    // wrap and elsewhere (pasted: [text]).
    ["a wrap at a soft hyphen", [["abcdef\u00adghijkl\u00admnopqr\u00adstuvwx\u00adyzabcd\u00adefghij"]]],
    ["a wrap at a soft hyphen, then a narrow letter", [["abcdef\u00adghijkl\u00admnopqr\u00adstuvwx\u00adilzabc\u00adefghij"]]],
    ["a soft hyphen just before the wrap", [["abcdefghijklmnopqrstuvwxy\u00adz0123456789"]]],
    ["soft hyphens in a wrapped line of words", [["al\u00adpha be\u00adta gam\u00adma del\u00adta ep\u00adsi\u00adlon ze\u00adta e\u00adta"]]],
    ["a wrap at a zero-width space", [["abcdefgh\u200b".repeat(8)]]],
    ["zero-width spaces around blanks", [["alpha \u200bbeta\u200b gamma \u200b delta\u200b epsilon zeta eta"]]],
    ["combining marks in a wrapped word", [["a\u0301e\u0302o\u0308".repeat(12)]]],
    ["combining marks in wrapped words", [["cafe\u0301 na\u0308ive re\u0301sume\u0301 ".repeat(4)]]],
    ["many blanks at the wrap", [["alpha beta gamma delta        epsilon zeta"]]],
    ["a wrap at a blank before a digit", [["alpha beta gamma delta ep 12345678901234567890"]]],
    ["emoji with variation selectors", [["\u263a\ufe0f\u2764\ufe0f\u270c\ufe0f".repeat(8)]]],
    ["emoji with variation selectors between words", [["smile \u263a\ufe0f heart \u2764\ufe0f ".repeat(4)]]],
    ["a flag and a family at the wrap", [["\ud83c\uddfa\ud83c\udde6\ud83d\udc68\u200d\ud83d\udc69\u200d\ud83d\udc67".repeat(6)]]],
];
for (const [name, keys] of lines) {
    await TypeInto("Memo1", "");
    for (const key of keys)
        Array.isArray(key) ? await Paste(key[0]) : key === "Enter" ? await page.keyboard.press("Enter") : await page.keyboard.type(key);
    const before = await Value("Memo1");
    const length = await FirstLineByKeys();
    await Compute("2", "3");
    Check(`first line replaced: ${name}`, await Value("Memo1"), "6.48074069840786" + before.slice(length));
}
await page.focus("#Memo1");
const beforeUndo = await Value("Memo1");
await page.keyboard.down("Control");
await page.keyboard.press("KeyZ");
await page.keyboard.up("Control");
Check("Ctrl+Z does not take the replacement back", await Value("Memo1"), beforeUndo);
// Undo and redo after the replacement, with edits typed before it (the output box's, then the
// input boxes'): the replacement stands against every undo and redo, and an edit typed after it
// is undone and redone as usual, back to the result and no further.
async function Chord(keys) {
    const parts = keys.split("+");
    const key = parts.pop();
    for (const modifier of parts)
        await page.keyboard.down(modifier);
    await page.keyboard.press(key);
    for (const modifier of parts.reverse())
        await page.keyboard.up(modifier);
    return Value("Memo1");
}
await TypeInto("Memo1", "typed");
await page.keyboard.press("Backspace");
await TypeInto("Edit1", "2");
await TypeInto("Edit2", "3");
await page.click("#Button1");
await page.click("#Memo1");
const undone = [];
for (const keys of ["Control+KeyZ", "Control+KeyZ", "Control+KeyY", "Control+Shift+KeyZ"])
    undone.push(await Chord(keys));
await page.keyboard.press("End");
await page.keyboard.type("x");
for (const keys of ["Control+KeyZ", "Control+KeyZ", "Control+Shift+KeyZ"])
    undone.push(await Chord(keys));
undone.push(await Value("Edit1"), await Value("Edit2"));
Check("undo and redo after the replacement", undone, ["6.48074069840786", "6.48074069840786", "6.48074069840786",
    "6.48074069840786", "6.48074069840786", "6.48074069840786", "6.48074069840786x", "2", "3"]);

// ---- The error box ----
await TypeInto("Memo1", "kept");
await Compute("abc", "1");
Check("error box for Edit1", [await DialogOpen(), await DialogText(), await Focused()],
    [true, "'abc' is not a valid integer value.", "ErrorOK"]);
Check("error box caption is the title", await page.$eval("#ErrorCaption", e => e.textContent), "formula");
Check("one dialog in the page", await page.$$eval("dialog", d => d.length), 1);
await page.screenshot({ path: join(artefacts, "dialog.png") });
await page.keyboard.press("Enter");
Check("Enter closes it, all as before", [await DialogOpen(), await Focused(), await Value("Edit1"), await Value("Edit2"),
    await Value("Memo1")], [false, "Button1", "abc", "1", "kept"]);
for (const key of ["Escape", "Space"]) {
    await page.click("#Button1");
    await page.keyboard.press(key === "Space" ? " " : key);
    Check(`${key} closes it`, [await DialogOpen(), await Focused()], [false, "Button1"]);
}
await page.click("#Button1");
await page.click("#ErrorOK");
Check("OK closes it", [await DialogOpen(), await Focused()], [false, "Button1"]);
// The box keeps the focus on OK: Tab and Shift+Tab stay there; after a click or a triple click
// into the message (which selects its text) or beside the box, the next key brings the focus back
// to OK, keeps the selection, and Enter, Space and Escape close the box.
await page.click("#Button1");
const tabs = [];
for (const shift of [false, false, true, true, false]) {
    if (shift)
        await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    if (shift)
        await page.keyboard.up("Shift");
    tabs.push(await Focused());
}
Check("Tab and Shift+Tab stay on OK", tabs, Array(5).fill("ErrorOK"));
await page.keyboard.press("Enter");
Check("Enter after Tab closes it", [await DialogOpen(), await Focused()], [false, "Button1"]);
for (const [how, key] of [["a click into the message", "Enter"], ["a triple click into the message", "Space"],
    ["a click on the caption", "Escape"], ["a click beside the box", "Enter"], ["a click on the stop icon", "Tab"]]) {
    await page.click("#Button1");
    const box = await page.$eval(how.includes("caption") ? "#ErrorCaption" : how.includes("icon") ? ".stop-icon" : "#ErrorText",
        e => { const r = e.getBoundingClientRect(); return { x: r.left + 4, y: r.top + r.height / 2 }; });
    if (how.includes("beside"))
        await page.mouse.click(4, 330);
    else
        await page.mouse.click(box.x, box.y, { count: how.includes("triple") ? 3 : 1 });
    const selected = await page.evaluate(() => getSelection().toString());
    await page.keyboard.press("Shift");
    const afterKey = [await Focused(), await page.evaluate(() => getSelection().toString())];
    await page.keyboard.press(key === "Space" ? " " : key);
    const closed = key === "Tab" ? [await DialogOpen(), await Focused()] : [await DialogOpen(), await Focused()];
    Check(`${how}: a key brings the focus back to OK, ${key} then acts`, [afterKey, closed],
        [["ErrorOK", selected], key === "Tab" ? [true, "ErrorOK"] : [false, "Button1"]]);
    if (key === "Tab")
        await page.keyboard.press("Enter");
    if (how.includes("triple"))
        Check("a triple click selects the whole message", selected.trim(), "'abc' is not a valid integer value.");
}
Check("the box closed, nothing changed", [await DialogOpen(), await Value("Edit1"), await Value("Edit2"), await Value("Memo1")],
    [false, "abc", "1", "kept"]);
await Compute("", "x");
Check("empty Edit1", await DialogText(), "'' is not a valid integer value.");
await page.keyboard.press("Enter");
await Compute("7", "5 ");
Check("Edit2 refused after Edit1", await DialogText(), "'5 ' is not a valid integer value.");
await page.keyboard.press("Enter");
await Compute("  12 ", "50%");
Check("blanks and a percent sign as typed", await DialogText(), "'  12 ' is not a valid integer value.");
await page.keyboard.press("Enter");

// ---- Hostile texts, pasted ----
// How the error box lays its message out: the text it holds, whether the fixed text after the
// quote reads left to right and line by line (with `whole`, every character of the message),
// whether the apostrophes stand right before and after the quoted text's first and last lines,
// and which elements it made.
async function MessageLayout(whole = false) {
    return page.evaluate(whole => {
        const range = document.createRange();
        // A character's own box: the last its range gives (see the first-line measure).
        const box = (node, i) => {
            range.setStart(node, i);
            range.setEnd(node, i + 1);
            const rects = range.getClientRects();
            const r = rects[rects.length - 1];
            return [Math.round(r.top), r.left, r.right];
        };
        const inOrder = boxes => boxes.every((b, i) => i === 0 || b[0] > boxes[i - 1][0]
            || (b[0] === boxes[i - 1][0] && b[1] >= boxes[i - 1][2] - 0.5));
        const texts = [];
        const walker = document.createTreeWalker(ErrorText, NodeFilter.SHOW_TEXT);
        while (walker.nextNode())
            texts.push(walker.currentNode);
        const after = ErrorText.lastChild;
        const fixed = [...Array(after.length).keys()].map(i => box(after, i));
        const all = whole ? texts.flatMap(node => [...Array(node.length).keys()].map(i => box(node, i))) : [];
        const quoted = ErrorText.querySelector(".quoted");
        // The boxes of the quoted text's lines, or of the parts of them that differ in direction.
        range.selectNodeContents(quoted);
        const lines = [...range.getClientRects()].filter(r => r.width > 0).map(r => [Math.round(r.top), r.left, r.right]);
        const firstTop = Math.min(...lines.map(r => r[0]));
        const lastTop = Math.max(...lines.map(r => r[0]));
        const opening = box(ErrorText.firstChild, 0);
        const closing = fixed[0];
        return {
            text: ErrorText.textContent,
            inOrder: inOrder(fixed) && inOrder(all),
            apostrophes: lines.length === 0 || (opening[0] === firstTop && closing[0] === lastTop
                && opening[2] <= Math.min(...lines.filter(r => r[0] === firstTop).map(r => r[1])) + 0.5
                && closing[1] >= Math.max(...lines.filter(r => r[0] === lastTop).map(r => r[2])) - 0.5),
            elements: [...ErrorText.querySelectorAll("*")].every(e => e.matches("span.quoted, span.quoted > span.control"))
                && ErrorText.querySelectorAll(".quoted").length === 1,
            injected: window.injected ?? 0,
        };
    }, whole);
}
const laidOut = text => ({ text: `'${text}' is not a valid integer value.`, inOrder: true, apostrophes: true,
    elements: true, injected: 0 });
const hostile = [
    ["control characters", "\u0001\u0007\u001b[31m1\u007f"],
    ["a NUL", "12\u00003"],
    ["a right-to-left override", "\u202E12"],
    ["a right-to-left embedding", "\u202Babc def"],
    ["an unclosed right-to-left isolate", "\u2067abc"],
    ["an isolate closed early", "\u2069\u202Eabc\u2067"],
    ["controls of every kind in a row", "\u2069\u2069\u202E\u202B\u2067\u2068\u2066\u202D\u202A\u200F\u061Cx"],
    ["a closed override, then an open one", "\u202Eab\u202Ccd\u202Eef"],
    ["right-to-left text", "שלום 12"],
    ["right-to-left text with an override", "\u202Dשלום\u202E 12 عربي"],
    ["a lone high surrogate", "1\uD800"],
    ["a lone low surrogate", "\uDC001"],
    ["markup", "<b>1</b><script>window.injected = 1</script><img src=x onerror=window.injected=2>"],
    ["a wrapping override", "\u202E" + "one two three four five six seven eight nine ten eleven twelve thirteen"],
    ["a wrapping isolate closed early", "\u2069\u202Eone two three four five \u2069six seven eight nine ten\u2067"],
    ["a long word with controls", ("abcdefgh\u202E").repeat(12)],
];
// Pastes a text into Edit1 and clicks with 1 in Edit2.
async function Refuse(text) {
    await page.focus("#Edit1");
    await page.keyboard.down("Control");
    await page.keyboard.press("KeyA");
    await page.keyboard.up("Control");
    await Paste(text);
    await TypeInto("Edit2", "1");
    await page.click("#Button1");
}
for (const [name, text] of hostile) {
    await Refuse(text);
    Check(`${name}: message as typed, fixed text in order`, await MessageLayout(), laidOut(text));
    if (name === "a wrapping isolate closed early")
        await page.screenshot({ path: join(artefacts, "dialog-bidi.png") });
    await page.keyboard.press("Enter");
    Check(`${name}: nothing lost from the box`, await Value("Edit1"), text);
}
// Many runs of controls: the rest past the last box the page makes is one box, fixed text still in order.
for (const runs of [2047, 2048, 2049, 100000]) {
    const text = "\u202Ea".repeat(runs) + "\u2069\u202Eend";
    await Refuse(text);
    await page.waitForFunction(() => ErrorBox.open, { timeout: 60000 });
    const { inOrder, elements } = await MessageLayout();
    Check(`${runs + 1} runs of controls: message as typed, fixed text in order`, [await DialogText() === `'${text}' is not a valid integer value.`,
        inOrder, elements, await page.$$eval("#ErrorText .control", e => e.length)], [true, true, true, Math.min(runs + 1, 2048)]);
    await page.keyboard.press("Enter");
}
// A refused text that wraps: the message is one text, read in order line by line.
for (const [name, text] of [["wrapped words", "one two three four five six seven eight nine ten eleven twelve thirteen"],
    ["a wrapped word", "0123456789".repeat(12)], ["wrapped words and blanks", "alpha   beta   gamma   delta   epsilon   zeta   eta"]]) {
    await Refuse(text);
    const layout = await MessageLayout(true);
    Check(`${name}: one wrapped message in order`, layout, laidOut(text));
    if (name === "wrapped words")
        await page.screenshot({ path: join(artefacts, "dialog-wrapped.png") });
    await page.keyboard.press("Enter");
}
for (const megabytes of [1, 10]) {
    const text = "1234567890".repeat(megabytes * 104858) + "x";
    await page.focus("#Edit1");
    await page.keyboard.down("Control");
    await page.keyboard.press("KeyA");
    await page.keyboard.up("Control");
    const pasteStart = performance.now();
    await Paste(text);
    const pasted = performance.now();
    await page.click("#Button1");
    await page.waitForFunction(() => ErrorBox.open, { timeout: 60000 });
    const length = await page.evaluate(() => ErrorText.textContent.length);
    if (megabytes === 1)
        Check("1 MB pasted: the sentence right after the text", await MessageLayout(), laidOut(text));
    const shown = performance.now();
    await page.keyboard.press("Enter");
    Check(`${megabytes} MB pasted: the whole text in the message and in the box`,
        [length, (await Value("Edit1")).length], [text.length + 32, text.length]);
    console.log(`     ${megabytes} MB: paste ${((pasted - pasteStart) / 1000).toFixed(2)} s, ` +
        `click to message ${((shown - pasted) / 1000).toFixed(2)} s`);
}
await TypeInto("Edit1", "");

// ---- Scroll bars ----
for (const [width, height, expected] of [[400, 340, [false, false]], [300, 260, [false, false]],
    [250, 260, [true, false]], [300, 200, [false, true]], [200, 150, [true, true]]]) {
    await page.setViewport({ width, height });
    Check(`scroll bars in a ${width} x ${height} page`, await page.evaluate(() => {
        const e = document.documentElement;
        return [e.scrollWidth > e.clientWidth, e.scrollHeight > e.clientHeight];
    }), expected);
}
await page.setViewport({ width: 400, height: 340 });

// ---- Larger text: the controls grow by T / 13 ----
// Chromium takes a new default font size in the open page; Firefox at its start.
const defaultPage = page;
let largeBrowser = null;
if (engine === "chromium") {
    const session = await page.createCDPSession();
    await session.send("Page.setFontSizes", { fontSizes: { standard: 24 } });
} else {
    largeBrowser = await Launch("C.UTF-8", "large");
    page = await largeBrowser.newPage();
    await page.setViewport({ width: 400, height: 340 });
    await Open();
}
await page.waitForFunction(() => Edit1.offsetLeft !== 72, { timeout: 5000 });
const largeHeight = await TextHeightNow();
for (const id of ["Edit1", "Button1", "Memo1"])
    Check(`${id} scaled for T = ${largeHeight}`, await page.$eval(`#${id}`, e =>
        [e.offsetLeft, e.offsetTop, e.offsetWidth, e.offsetHeight]), Expected(design[id], largeHeight, id.startsWith("Edit")));
await page.setViewport({ width: 348, height: 300 });
const reach = await page.evaluate(() => [Image2.offsetLeft + Image2.offsetWidth, Memo1.offsetTop + Memo1.offsetHeight]);
Check("the window grows to what the controls reach, the page scrolls", await page.evaluate(() =>
    [Form1.offsetWidth, Form1.offsetHeight, document.documentElement.scrollHeight > document.documentElement.clientHeight]),
    [Math.max(348, reach[0]), Math.max(300, reach[1]), true]);
await page.screenshot({ path: join(artefacts, "page-large-text.png") });
await page.setViewport({ width: 400, height: 340 });
for (const [name, text] of [["words", "larger text wraps sooner in the same box"],
    ["soft hyphens", "abc\u00addef\u00adghi\u00adjkl\u00admno\u00adpqr\u00adstu\u00advwx\u00adyz"]]) {
    await TypeInto("Memo1", "");
    await Paste(text);
    const largeBefore = await Value("Memo1");
    const largeLength = await FirstLineByKeys();
    await Compute("2", "3");
    Check(`first line replaced with larger text: ${name}`, [largeLength > 0 && largeLength < text.length, await Value("Memo1")],
        [true, "6.48074069840786" + largeBefore.slice(largeLength)]);
}
// The error box's OK button grows by the same rule, and its text stays whole.
await Compute("abc", "1");
Check(`OK scaled for T = ${largeHeight}, its text whole`, await page.$eval("#ErrorOK", e =>
    [e.offsetWidth, e.offsetHeight, e.scrollWidth <= e.clientWidth && e.scrollHeight <= e.clientHeight]),
    [...Expected([0, 0, 75, 23], largeHeight).slice(2), true]);
await page.screenshot({ path: join(artefacts, "dialog-large-text.png") });
await page.keyboard.press("Enter");
if (largeBrowser) {
    await largeBrowser.close();
    page = defaultPage;
} else {
    const session = await page.createCDPSession();
    await session.send("Page.setFontSizes", { fontSizes: { standard: 16 } });
    await page.waitForFunction(() => Edit1.offsetLeft === 72, { timeout: 5000 });
}
Check("OK at its design size", await page.evaluate(async () => {
    Button1.click();
    await new Promise(done => setTimeout(done));
    const size = [ErrorOK.offsetWidth, ErrorOK.offsetHeight];
    ErrorOK.click();
    return size;
}), [75, 23]);
// At other text sizes: the controls and the error box's button scaled by the same T / 13, and
// the button's text inside its box.
for (const fontSize of [20, 32, 48]) {
    const sized = await Launch("C.UTF-8", fontSize);
    const tab = await NewPage(sized, engine);
    await tab.setViewport({ width: 800, height: 600 });
    await tab.goto(pageUrl);
    await tab.waitForFunction(() => document.documentElement.dataset.state === "ready", { timeout: 10000 });
    await tab.waitForFunction(() => Edit1.offsetLeft !== 72, { timeout: 5000 });
    const t = await TextHeightNow(tab);
    await tab.evaluate(() => { Edit1.value = "abc"; Button1.click(); });
    await tab.waitForFunction(() => ErrorBox.open, { timeout: 5000 });
    const seen = await tab.evaluate(() => {
        const box = e => [e.offsetLeft, e.offsetTop, e.offsetWidth, e.offsetHeight];
        const range = document.createRange();
        range.selectNodeContents(ErrorOK);
        const text = range.getBoundingClientRect();
        const button = ErrorOK.getBoundingClientRect();
        return { Edit1: box(Edit1), Button1: box(Button1), Memo1: box(Memo1), OK: box(ErrorOK).slice(2),
            textInside: text.top >= button.top && text.bottom <= button.bottom && text.left >= button.left
                && text.right <= button.right };
    });
    await tab.screenshot({ path: join(artefacts, `dialog-font-${fontSize}.png`) });
    Check(`default font size ${fontSize} (T = ${t}): controls and OK scaled, OK's text inside it`, seen, {
        Edit1: Expected(design.Edit1, t, true), Button1: Expected(design.Button1, t), Memo1: Expected(design.Memo1, t),
        OK: Expected([0, 0, 75, 23], t).slice(2), textInside: true });
    await sized.close();
}

// ---- A high-density screen: the 2x pictures, drawn at the same size ----
await page.setViewport({ width: 400, height: 340, deviceScaleFactor: 2 });
await Open();
Check("2x pictures on a high-density screen", await page.evaluate(() =>
    [Image1.currentSrc.split("/").pop(), Image2.currentSrc.split("/").pop(), Image1.offsetWidth, Image1.naturalWidth]),
    ["image1@2x.png", "image2@2x.png", 81, 77]);
await page.setViewport({ width: 400, height: 340 });

// ---- The title from the page's own name, decoded ----
Check("a page saved as Мой счёт.html", await Open(`${origin}/${encodeURIComponent("Мой счёт")}.html`), "ready");
await Compute("abc", "1");
Check("its error box's caption is the decoded name", await page.$eval("#ErrorCaption", e => e.textContent), "Мой счёт");
await page.keyboard.press("Enter");

// ---- Forced colours (a high-contrast theme): the stop sign keeps its colours ----
// The share of the stop sign's pixels that are its red, from a screenshot of it.
async function StopSignRed(tab) {
    await tab.evaluate(() => { Edit1.value = "abc"; Button1.click(); });
    await tab.waitForFunction(() => ErrorBox.open, { timeout: 5000 });
    const shot = await (await tab.$(".stop-icon")).screenshot({ encoding: "base64" });
    const red = await tab.evaluate(async data => {
        const image = new Image();
        image.src = `data:image/png;base64,${data}`;
        await image.decode();
        const canvas = document.createElement("canvas");
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext("2d");
        context.drawImage(image, 0, 0);
        const pixels = context.getImageData(0, 0, image.width, image.height).data;
        let count = 0;
        for (let i = 0; i < pixels.length; i += 4)
            count += pixels[i] > 180 && pixels[i + 1] < 90 && pixels[i + 2] < 90 ? 1 : 0;
        return count / (pixels.length / 4);
    }, shot);
    await tab.screenshot({ path: join(artefacts, `dialog-forced-colours-${engine}.png`) });
    await tab.keyboard.press("Enter");
    return red;
}
{
    let forced = page;
    let forcedBrowser = null;
    if (engine === "chromium") {
        await (await page.createCDPSession()).send("Emulation.setEmulatedMedia",
            { features: [{ name: "forced-colors", value: "active" }] });
    } else {
        forcedBrowser = await Launch("C.UTF-8", "default", { forcedColors: true });
        forced = await forcedBrowser.newPage();
        await forced.goto(pageUrl);
        await forced.waitForFunction(() => document.documentElement.dataset.state === "ready", { timeout: 10000 });
    }
    const active = await forced.evaluate(() => matchMedia("(forced-colors: active)").matches);
    const red = await StopSignRed(forced);
    Check("forced colours: the stop sign is red on most of its square", [active, red > 0.5], [true, true]);
    if (forcedBrowser)
        await forcedBrowser.close();
    else
        await (await page.createCDPSession()).send("Emulation.setEmulatedMedia", { features: [] });
}

// ---- From the disk ----
Check("single file from the disk", await Open(pathToFileURL(singleFile).href), "ready");
await Compute("37", "1");
Check("single file computes", await Value("Memo1"), "37.4966665185053");
Check("single file's title", await page.evaluate(() => document.title), "Функция");
// ---- A module that cannot load: the one line, and no window at all ----
// What the page shows once it has settled: the line's visibility and text, whether the window is
// drawn at all, and what typing and Tab reach.
async function FailedPage() {
    await page.waitForFunction(() => document.readyState === "complete" && document.documentElement.dataset.state === "failed"
        && getComputedStyle(Failure).display !== "none", { timeout: 10000 });
    await page.keyboard.press("Tab");
    await page.keyboard.type("12");
    await page.keyboard.press("Tab");
    return page.evaluate(() => ({
        line: Failure.checkVisibility() && Failure.getClientRects().length === 1
            && Failure.textContent.startsWith("The calculation could not be loaded") && !Failure.textContent.includes("\n"),
        window: Form1.checkVisibility() || Edit1.checkVisibility() || Button1.getClientRects().length > 0,
        typed: [Edit1.value, Edit2.value, Memo1.value].join(""),
        focus: document.activeElement === document.body,
    }));
}
const failed = { line: true, window: false, typed: "", focus: true };
const sibling = pathToFileURL(join(httpDir, "formula.html")).href;
if (engine === "chromium") {
    // Chromium fetches no module and no .wasm for a page from the disk.
    await page.goto(sibling);
    Check("the http page from the disk: its one line instead of the window", await FailedPage(), failed);
} else {
    // Firefox loads a page's sibling files from the disk as a server would give them.
    Check("the http page from the disk", await Open(sibling), "ready");
    await Compute("37", "1");
    Check("the http page from the disk computes", await Value("Memo1"), "37.4966665185053");
}
// Over http, each file of the page missing or broken in turn.
for (const [name, file, answer] of [
    ["the page's script missing", "formula.js", { status: 404 }],
    ["the page's script broken", "formula.js", { status: 200, contentType: "text/javascript", body: "export const = ;" }],
    ["the page's script failing as it runs", "formula.js", { status: 200, contentType: "text/javascript", body: "null.x;" }],
    ["the stylesheet missing", "formula.css", { status: 404 }],
    ["the .wasm missing", "formula_calc.wasm", { status: 404 }],
    ["the .wasm not a module", "formula_calc.wasm", { status: 200, contentType: "application/wasm", body: "not wasm" }],
]) {
    await page.setRequestInterception(true);
    const onRequest = request => new URL(request.url()).pathname === `/${file}` ? request.respond(answer) : request.continue();
    page.on("request", onRequest);
    // The page's script stops at the stylesheet's missing design constants.
    brokenScript = !file.endsWith(".wasm");
    await page.goto(pageUrl);
    Check(`${name}: its one line instead of the window`, await FailedPage(), failed);
    brokenScript = false;
    page.off("request", onRequest);
    await page.setRequestInterception(false);
}
// A request handler that answers the page's address with formula.html as `change` makes it, under
// the response headers `headers`, and lets every other request through.
const AnswerPage = (change, headers = {}) => request => request.url() === pageUrl
    ? readFile(join(httpDir, "formula.html"), "utf8", (error, html) => request.respond({ status: 200,
        contentType: "text/html", headers, body: change(html) }))
    : request.continue();
// A browser that does not run the page's script (a kind of script it does not know) runs only the
// start at the top of the page.
{
    await page.setRequestInterception(true);
    const onRequest = AnswerPage(html => html.replace('<script src="formula.js"', '<script type="text/x-unknown" src="formula.js"'));
    page.on("request", onRequest);
    await page.goto(pageUrl);
    Check("a browser that does not run the page's script: its one line instead of the window", await FailedPage(), failed);
    page.off("request", onRequest);
    await page.setRequestInterception(false);
}

// ---- Workers refused: the first click sets the number formats up itself ----
// The page's start sets them up in a worker; a browser without workers, or a host whose policy
// refuses them, still gets a page that computes with the locale's separator, and no page error
// (Firefox reports the policy's own refusal as one, which is the browser speaking, not the page).
// Each in a tab of its own of one browser under a German locale.
const german = await Launch("de_DE.UTF-8");
for (const [name, refuse, policy] of [
    ["a browser without workers", tab => tab.evaluateOnNewDocument(() => { delete globalThis.Worker; })],
    ["workers that throw", tab => tab.evaluateOnNewDocument(() => {
        globalThis.Worker = function () { throw new DOMException("refused", "SecurityError"); };
    })],
    ["a host whose policy refuses workers", async tab => {
        await tab.setRequestInterception(true);
        tab.on("request", AnswerPage(html => html, { "Content-Security-Policy": "worker-src 'none'" }));
    }, true],
]) {
    const main = page;
    page = await NewPage(german, engine);
    FailOnPageError(page, error => policy && error.message.startsWith("Content-Security-Policy:"));
    await page.setViewport({ width: 400, height: 340 });
    await refuse(page);
    Check(`${name}: the page is ready`, await Open(), "ready");
    await Compute("2", "3");
    Check(`${name}: the first click computes with the locale's separator`, await Value("Memo1"), "6,48074069840786");
    await page.close();
    page = main;
}
await german.close();

// ---- A browser without WebAssembly ----
await page.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; });
Check("without WebAssembly the page says so in one line", [await Open(), await page.evaluate(() =>
    [Failure.hidden, Form1.hidden, Failure.textContent.includes("\n")])], ["failed", [false, true, false]]);
await page.goto(pageUrl);
Check("without WebAssembly: its one line instead of the window", await FailedPage(), failed);
await browser.close();

// ---- Offline, and a newer version ----
// One visit keeps the page: with the network gone (the browser's offline mode, where it has one,
// and a server that drops every connection) it opens and computes. Then the server has a newer
// page (another title, and so another worker): the next visit still shows the kept one, the visit
// after the newer one, which the worker now keeps alone.
{
    const keptDir = mkdtempSync(join(tmpdir(), "formula-offline-"));
    cpSync(httpDir, keptDir, { recursive: true });
    const host = await Serve(keptDir);
    const keptUrl = `${host.origin}/formula.html`;
    const keeper = await Launch("C.UTF-8", "default", { serviceWorkers: true });
    const tab = await keeper.newPage();
    await tab.setViewport({ width: 400, height: 340 });
    FailOnPageError(tab);
    const Visit = async (how = () => tab.goto(keptUrl)) => {
        await how();
        await tab.waitForFunction(() => ["ready", "failed"].includes(document.documentElement.dataset.state), { timeout: 10000 });
        return tab.evaluate(() => [document.documentElement.dataset.state, document.title]);
    };
    // Waits until the page's worker of `version` (as the served worker names it) has kept its
    // files under that version alone, by itself, and answers whether it did.
    const worker = join(keptDir, "service_worker.js");
    const ServedVersion = () => readFileSync(worker, "utf8").match(/const kVersion = "([\w-]+)";/)[1];
    const Kept = version => tab.waitForFunction(async version => {
        const registration = await navigator.serviceWorker.getRegistration();
        const names = await caches.keys();
        return registration?.active?.state === "activated" && !registration.installing && !registration.waiting
            && names.length === 1 && names[0] === `formula-${version}`;
    }, { timeout: 10000, polling: 50 }, version).then(() => true, () => false);
    const ComputeIn = async () => {
        if (await tab.evaluate(() => document.documentElement.dataset.state) !== "ready")
            return "";
        await tab.evaluate(() => { Edit1.value = ""; Edit2.value = ""; Memo1.value = ""; });
        await tab.type("#Edit1", "2");
        await tab.type("#Edit2", "3");
        await tab.click("#Button1");
        await tab.waitForFunction(() => Memo1.value !== "" || ErrorBox.open, { timeout: 5000 });
        return tab.$eval("#Memo1", e => e.value);
    };
    // The worker starts only once the page has been left alone for a while, not while keys come
    // every half second; then it keeps the page's files.
    const visited = await Visit();
    const registeredWhileTyping = [];
    for (let i = 0; i < 6; ++i) {
        await tab.keyboard.press("1");
        await new Promise(done => setTimeout(done, 500));
        registeredWhileTyping.push(await tab.evaluate(async () => (await navigator.serviceWorker.getRegistration()) !== undefined));
    }
    Check("a first visit: ready; no worker while the user types; after a pause its files kept",
        [visited, registeredWhileTyping.includes(true), await Kept(ServedVersion())], [["ready", "Функция"], false, true]);
    host.setOffline(true);
    const browserOffline = await tab.setOfflineMode(true).then(() => true, () => false);
    const offline = [await Visit(() => tab.reload()), await ComputeIn(),
        await tab.evaluate(() => navigator.serviceWorker.controller !== null)];
    await tab.screenshot({ path: join(artefacts, "page-offline.png") });
    Check(`offline${browserOffline ? "" : " (the server gone; no offline mode here)"}: the page opens and computes`, offline,
        [["ready", "Функция"], "6.48074069840786", true]);
    Check("offline: a file the page never kept is not there", await tab.evaluate(() =>
        fetch("formula-256.png").then(() => "fetched", () => "failed")), "failed");
    host.setOffline(false);
    if (browserOffline)
        await tab.setOfflineMode(false);
    // A newer version: another title, and the worker that comes with it.
    const newer = "Функция (новая)";
    const html = join(keptDir, "formula.html");
    writeFileSync(html, readFileSync(html, "utf8").replace("<title>Функция</title>", `<title>${newer}</title>`));
    writeFileSync(worker, readFileSync(worker, "utf8").replace(/const kVersion = "(\w+)";/, 'const kVersion = "$1-newer";'));
    const first = await Visit();
    const kept = await Kept(ServedVersion());
    const second = await Visit();
    Check("a newer version: the next visit shows the kept one, the one after the newer, kept alone",
        [first, second, kept, await ComputeIn()], [["ready", "Функция"], ["ready", newer], true, "6.48074069840786"]);
    await keeper.close();
    host.server.close();
    rmSync(keptDir, { recursive: true, force: true });
}

// ---- The regional separator ----
for (const [lang, separator] of [["de_DE.UTF-8", ","], ["ru_RU.UTF-8", ","], ["en_US.UTF-8", "."]]) {
    const regional = await Launch(lang);
    const tab = await regional.newPage();
    await tab.goto(pageUrl);
    await tab.waitForFunction(() => document.documentElement.dataset.state === "ready", { timeout: 10000 });
    await tab.type("#Edit1", "1");
    await tab.type("#Edit2", "1");
    await tab.click("#Button1");
    Check(`${lang} gives "${separator}"`, await tab.$eval("#Memo1", e => e.value), `1${separator}4142135623731`);
    await regional.close();
}

server.close();
console.log(`e2e: ${passes} passed, ${failures} failed, ${((performance.now() - started) / 1000).toFixed(1)} s`);
process.exit(failures === 0 ? 0 : 1);
