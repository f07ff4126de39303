// The page's player of the behaviour table (ui/frame/behaviour.json): each row in a freshly
// opened page of the browser, started under the row's locale and text size, its steps played
// with real keys, mouse and clipboard, then what a person (and a screen reader) can observe
// compared with the row's expectations. One line per row: 'ok <program>: <row>' or
// 'FAIL <program>: <row>: <what> expected <expected>, saw <seen>'.
//   node behaviour.mjs TABLE FORM_DESIGN HTTP_DIR ARTEFACTS_DIR NODE_MODULES chromium|firefox BROWSER [ROW...]
import { mkdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { Launch, LoadPuppeteer, NewPage, Serve } from "./browsers.mjs";

const [tablePath, designPath, httpDir, artefacts, nodeModules, program, browserPath, ...only] = process.argv.slice(2);
const table = JSON.parse(readFileSync(tablePath, "utf8"));
// The window's definition: the text height of its design, the borders an input box adds to its
// text, and each control's kind and box at the design density.
const design = JSON.parse(readFileSync(designPath, "utf8"));
const puppeteer = LoadPuppeteer(nodeModules);
mkdirSync(artefacts, { recursive: true });
console.log(`artefacts: ${resolve(artefacts)}`);
const { server, origin } = await Serve(httpDir);
// The page under the name that gives the title of the other programs' error boxes.
const pageUrl = `${origin}/formula.html`;

// ---- Steps ----

const kKeys = { Tab: "Tab", Enter: "Enter", Escape: "Escape", Space: " ", Backspace: "Backspace",
    Delete: "Delete", Left: "ArrowLeft", Right: "ArrowRight", Up: "ArrowUp", Down: "ArrowDown",
    Home: "Home", End: "End", A: "KeyA", C: "KeyC", V: "KeyV", Z: "KeyZ" };
const kModifiers = { Ctrl: "Control", Shift: "Shift" };

async function PressChord(page, chord) {
    const parts = chord.split("+");
    const key = kKeys[parts.pop()];
    if (!key)
        throw new Error(`no such key: ${chord}`);
    const modifiers = parts.map(name => kModifiers[name]);
    for (const modifier of modifiers)
        await page.keyboard.down(modifier);
    await page.keyboard.press(key);
    for (const modifier of modifiers.reverse())
        await page.keyboard.up(modifier);
}

// The centre of a control in the page's coordinates, as a person aims at it.
async function Centre(page, id) {
    const box = await page.$eval(`#${id}`, e => {
        const r = e.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2, visible: r.width > 0 && r.height > 0 };
    });
    if (!box.visible)
        throw new Error(`${id} is not shown`);
    return box;
}

// The clipboard as another program sets it and reads it: through the browser's clipboard
// interface, outside the page's own keys and events (a headless browser keeps a clipboard of its
// own, which its Ctrl+C and Ctrl+V use). Line breaks as \n, as the table writes them.
const SetClipboard = (page, text) => page.evaluate(t => navigator.clipboard.writeText(t), text);
const ReadClipboard = async page => (await page.evaluate(() => navigator.clipboard.readText())).replace(/\r\n/g, "\n");

// The lines Memo1 displays, from the boxes a copy of its text area gives each character (a
// character whose box stands lower than the one before starts a line), and the one its one-line
// view shows: the line most of whose height is inside the view. Runs in the page.
function DisplayedLines() {
    const box = document.getElementById("Memo1");
    const style = getComputedStyle(box);
    const copy = document.createElement("div");
    for (const property of style)
        copy.style.setProperty(property, style.getPropertyValue(property));
    Object.assign(copy.style, { position: "absolute", left: "0", top: "0", visibility: "hidden",
        height: "auto", overflow: "visible", boxSizing: "border-box", width: `${box.offsetWidth}px` });
    const text = box.value;
    // A last character of no width stands for the end, also behind a final line break.
    const node = document.createTextNode(text + "\u200b");
    copy.append(node);
    document.body.append(copy);
    const contentTop = copy.getBoundingClientRect().top + parseFloat(style.borderTopWidth) + parseFloat(style.paddingTop);
    const range = document.createRange();
    const boxes = [];
    for (let i = 0; i <= text.length; ++i) {
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        const rects = range.getClientRects();
        const r = rects.length ? rects[rects.length - 1] : null;
        boxes.push(r ? { top: r.top - contentTop, bottom: r.bottom - contentTop } : boxes.at(-1) ?? { top: 0, bottom: 0 });
    }
    copy.remove();
    const lines = [];
    let start = 0;
    for (let i = 1; i <= text.length; ++i) {
        const lower = boxes[i].top >= boxes[i - 1].bottom - 1 && !/[\udc00-\udfff]/.test(text[i] ?? "");
        if (text[i - 1] === "\n" || lower) {
            lines.push({ start, end: text[i - 1] === "\n" ? i - 1 : i, top: boxes[start].top, bottom: boxes[i - 1].bottom });
            start = i;
        }
    }
    lines.push({ start, end: text.length, top: boxes[start].top, bottom: boxes[text.length].bottom });
    const viewTop = box.scrollTop;
    const viewBottom = viewTop + box.clientHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
    let shown = 0;
    lines.forEach((line, i) => {
        const inside = l => Math.min(l.bottom, viewBottom) - Math.max(l.top, viewTop);
        if (inside(line) > inside(lines[shown]))
            shown = i;
    });
    return { text, lines: lines.map(l => text.slice(l.start, l.end)), shown, paragraph: text.split("\n")[0].length };
}

// The message's code unit `index` as a point a mouse can press before it.
async function MessagePoint(page, index) {
    return page.evaluate(index => {
        const walker = document.createTreeWalker(ErrorText, NodeFilter.SHOW_TEXT);
        let at = 0;
        while (walker.nextNode()) {
            const node = walker.currentNode;
            if (index < at + node.length || (index === at + node.length && !walker.nextSibling)) {
                const range = document.createRange();
                const i = index - at;
                range.setStart(node, Math.min(i, node.length - 1));
                range.setEnd(node, Math.min(i + 1, node.length));
                const r = range.getBoundingClientRect();
                return { x: i < node.length ? r.left + 0.5 : r.right - 0.5, y: r.top + r.height / 2 };
            }
            at += node.length;
        }
        throw new Error(`no code unit ${index} in the message`);
    }, index);
}

// Holds the page's .wasm back until `release` is called.
async function HoldCalculation(page) {
    await page.setRequestInterception(true);
    let release;
    const held = new Promise(done => { release = done; });
    page.on("request", request => request.url().endsWith(".wasm") ? held.then(() => request.continue())
        : request.continue());
    return release;
}

// ---- What can be observed ----

const kRoles = {
    // The page's window is its main landmark, named by the window's caption.
    main: "window", window: "window",
    StaticText: "label", label: "label", LabelText: "label",
    image: "graphic", img: "graphic",
    textbox: "text",
    button: "push button",
};

// Each control's accessible name and role. Chromium: its accessibility tree. Firefox gives a
// remote client no accessibility tree, so there the names and roles come from the elements as
// the accessible-name rules compute them for these few kinds (aria-label, label for, alt, text).
async function Accessible(page, ids) {
    const found = {};
    if (program === "chromium") {
        const session = await page.createCDPSession();
        const { root } = await session.send("DOM.getDocument", { depth: 0 });
        for (const id of ids) {
            const { nodeId } = await session.send("DOM.querySelector", { nodeId: root.nodeId, selector: `#${id}` });
            const { nodes } = await session.send("Accessibility.getPartialAXTree", { nodeId, fetchRelatives: false });
            const node = nodes[0];
            found[id] = { name: node?.name?.value ?? "", role: kRoles[node?.role?.value] ?? node?.role?.value };
        }
        await session.detach();
        return found;
    }
    const computed = await page.evaluate(ids => Object.fromEntries(ids.map(id => {
        const e = document.getElementById(id);
        const implicit = { MAIN: "main", IMG: "img", INPUT: "textbox", TEXTAREA: "textbox", BUTTON: "button", LABEL: "label" };
        const role = e.getAttribute("role") ?? implicit[e.tagName];
        const labelled = e.getAttribute("aria-labelledby");
        const name = labelled ? labelled.split(/\s+/).map(l => document.getElementById(l)?.textContent ?? "").join(" ")
            : e.getAttribute("aria-label") ?? (e.labels?.length ? [...e.labels].map(l => l.textContent).join(" ")
                : e.tagName === "IMG" ? e.alt : ["BUTTON", "LABEL"].includes(e.tagName) ? e.textContent : "");
        return [id, { name: name.trim(), role }];
    })), ids);
    for (const [id, value] of Object.entries(computed))
        found[id] = { name: value.name, role: kRoles[value.role] ?? value.role };
    return found;
}

// The text a screen reader was last given to speak without the focus moving: the page's live
// regions, as the accessibility tree shows them in Chromium, and as the elements mark them in
// Firefox (polite or assertive regions, or a role that is one).
async function Announced(page) {
    if (program === "chromium") {
        const session = await page.createCDPSession();
        const { nodes } = await session.send("Accessibility.getFullAXTree");
        await session.detach();
        const byId = new Map(nodes.map(n => [n.nodeId, n]));
        const live = nodes.filter(n => n.properties?.some(p => p.name === "live" && p.value.value !== "off")
            && !n.properties.some(p => p.name === "hidden" && p.value.value));
        const words = node => node.role?.value === "StaticText" ? [node.name?.value ?? ""]
            : (node.childIds ?? []).flatMap(id => byId.has(id) ? words(byId.get(id)) : []);
        // The innermost region that holds text, since a region's descendants are live as well.
        const texts = live.map(words).map(w => w.join("")).filter(t => t !== "");
        return texts.at(-1) ?? null;
    }
    return page.evaluate(() => {
        const regions = [...document.querySelectorAll("[aria-live], [role=status], [role=alert], [role=log]")]
            .filter(e => e.getAttribute("aria-live") !== "off" && e.checkVisibility({ visibilityProperty: false })
                && e.getAttribute("aria-hidden") !== "true" && !e.closest("[hidden]") && e.textContent !== "");
        return regions.length ? regions.at(-1).textContent : null;
    });
}

// Every control's box against its box in the window's definition: 'design' as it stands,
// 'scaled' by T / 13 edge by edge, T the height of "0" by the window font's own measure (its
// ascent and descent, as the desktop programs take it), input boxes T + 8 high.
async function Layout(page, kind) {
    const { textHeight: designTextHeight, editBorders } = design;
    const seen = await page.evaluate(ids => {
        // The font's ascent and descent at a size where a pixel is a thousandth of the text (the
        // engines round them to whole pixels, each its own way), scaled to the window font.
        const style = getComputedStyle(document.getElementById("Edit1"));
        const context = document.createElement("canvas").getContext("2d");
        context.font = `${style.fontStyle} ${style.fontWeight} 1000px ${style.fontFamily}`;
        const metrics = context.measureText("0");
        const scale = parseFloat(style.fontSize) / 1000;
        const textHeight = Math.round(metrics.fontBoundingBoxAscent * scale) + Math.round(metrics.fontBoundingBoxDescent * scale);
        return { textHeight, boxes: Object.fromEntries(ids.map(id => {
            const e = document.getElementById(id);
            return [id, [e.offsetLeft, e.offsetTop, e.offsetWidth, e.offsetHeight]];
        })) };
    }, design.controls.map(c => c.name));
    const t = kind === "design" ? designTextHeight : seen.textHeight;
    const s = v => Math.round(v * t / designTextHeight);
    const mismatches = [];
    if (kind === "design" && seen.textHeight !== designTextHeight)
        mismatches.push(`T ${seen.textHeight}`);
    for (const control of design.controls) {
        const { left, top, width, height } = control.box;
        // A label fits its text; only its place is the definition's.
        const expected = control.kind === "label" ? [s(left), s(top)]
            : [s(left), s(top), s(left + width) - s(left),
                control.kind === "edit" ? t + editBorders : s(top + height) - s(top)];
        const box = seen.boxes[control.name].slice(0, expected.length);
        if (JSON.stringify(box) !== JSON.stringify(expected))
            mismatches.push(`${control.name} ${JSON.stringify(box)} (wanted ${JSON.stringify(expected)})`);
    }
    return mismatches.length === 0 ? kind : `${kind === "design" ? "not the design" : "not scaled"} at T ${seen.textHeight}: ${mismatches.join(", ")}`;
}

// What each expectation names, read back from the page. `state` carries what the steps noted.
async function Observe(page, what, expected, state) {
    switch (what) {
    case "Edit1": case "Edit2": case "Memo1":
        return page.$eval(`#${what}`, e => e.value);
    case "focus":
        return page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName || "");
    case "selection":
        return Object.fromEntries(await Promise.all(Object.keys(expected).map(async id =>
            [id, await page.$eval(`#${id}`, e => [e.selectionStart, e.selectionEnd])])));
    case "selectionEmpty":
        return (await page.$eval(`#${expected}`, e => e.selectionStart === e.selectionEnd)) ? expected : `${expected} has a selection`;
    case "errorBox":
        return page.evaluate(() => {
            const box = document.querySelector("dialog[open]");
            if (!box)
                return null;
            return { caption: box.querySelector("#ErrorCaption")?.textContent ?? "",
                text: box.querySelector("#ErrorText")?.textContent ?? "",
                focus: document.activeElement?.id ?? "" };
        });
    case "errorBoxes":
        return page.evaluate(() => document.querySelectorAll("dialog[open]").length);
    case "clipboard":
        return ReadClipboard(page);
    case "firstLine":
        return (await page.evaluate(DisplayedLines)).lines[0];
    case "shown": {
        const lines = await page.evaluate(DisplayedLines);
        return lines.lines[lines.shown];
    }
    case "firstLineReplacedBy": {
        const before = state.beforeClick;
        const now = await page.$eval("#Memo1", e => e.value);
        if (!before)
            return "no click";
        const length = before.lines[0].length;
        if (length >= before.paragraph)
            return `the first line did not wrap: ${JSON.stringify(before.text)}`;
        return now === expected + before.text.slice(length) ? expected : now;
    }
    case "announced":
        return Announced(page);
    case "accessible":
        return Accessible(page, Object.keys(expected));
    case "layout":
        return Layout(page, expected);
    default:
        throw new Error(`nothing observes ${what}`);
    }
}

// Compares what the page shows with `expect`; returns the first difference as a text, or null.
async function Compare(page, expect, state) {
    for (const [what, expected] of Object.entries(expect)) {
        const seen = await Observe(page, what, expected, state);
        if (JSON.stringify(seen) !== JSON.stringify(expected))
            return `${what} expected ${JSON.stringify(expected)}, saw ${JSON.stringify(seen)}`;
    }
    return null;
}

async function Play(page, step, state) {
    if ("expect" in step)
        return Compare(page, step.expect, state);
    if ("click" in step || "doubleClick" in step) {
        const id = step.click ?? step.doubleClick;
        if (id === "Button1")
            state.beforeClick = await page.evaluate(DisplayedLines);
        const { x, y } = await Centre(page, id);
        await page.mouse.click(x, y, { count: "doubleClick" in step ? 2 : 1 });
        if (id === "Button1")
            await Settle(page);
    } else if ("type" in step) {
        await page.keyboard.type(step.type);
    } else if ("paste" in step) {
        await SetClipboard(page, step.paste);
        await PressChord(page, "Ctrl+V");
    } else if ("key" in step) {
        for (let i = 0; i < (step.times ?? 1); ++i)
            await PressChord(page, step.key);
        await Settle(page);
    } else if ("clipboard" in step) {
        await SetClipboard(page, step.clipboard);
    } else if ("selectMessage" in step) {
        const [from, to] = step.selectMessage;
        const start = await MessagePoint(page, from);
        const end = await MessagePoint(page, to);
        await page.mouse.move(start.x, start.y);
        await page.mouse.down();
        await page.mouse.move((start.x + end.x) / 2, (start.y + end.y) / 2, { steps: 4 });
        await page.mouse.move(end.x, end.y, { steps: 4 });
        await page.mouse.up();
    } else if ("clickBeforeLoad" in step) {
        const { Edit1, Edit2 } = step.clickBeforeLoad;
        if (await page.evaluate(() => document.documentElement.dataset.state === "ready"))
            return "the calculation had loaded before the click";
        await page.click("#Edit1");
        await page.keyboard.type(Edit1);
        await page.keyboard.press("Tab");
        await page.keyboard.type(Edit2);
        await page.click("#Button1");
        state.release();
        await page.waitForFunction(() => document.documentElement.dataset.state === "ready", { timeout: 10000 });
        await page.waitForFunction(() => Memo1.value !== "" || document.querySelector("dialog[open]"), { timeout: 10000 });
    } else {
        throw new Error(`no such step: ${JSON.stringify(step)}`);
    }
    return null;
}

// Lets what a click or key started (the result written, the box opened, the focus restored)
// reach the screen before anything is read.
const Settle = page => page.evaluate(() => new Promise(done => requestAnimationFrame(() => setTimeout(done))));

// ---- The rows ----

if (program === "firefox")
    console.log("firefox: names, roles and live regions read from the page's elements: Firefox gives a remote client no accessibility tree");
const browsers = new Map();
async function Browser(lang, textSize) {
    const key = `${lang} ${textSize}`;
    if (!browsers.has(key))
        browsers.set(key, await Launch(puppeteer, program, browserPath, lang, textSize));
    return browsers.get(key);
}

let failed = 0;
let played = 0;
let skipped = 0;
for (const row of table.rows) {
    if (only.length && !only.includes(row.name))
        continue;
    const platform = row.platforms?.[program] ?? {};
    if (platform.skip) {
        console.log(`skip ${program}: ${row.name}: ${platform.skip}`);
        ++skipped;
        continue;
    }
    const expect = { ...row.expect, ...platform.expect };
    const browser = await Browser(row.locale ?? "C.UTF-8", row.textSize ?? "default");
    const page = await NewPage(browser, program);
    await page.setViewport({ width: 400, height: 340 });
    if (program === "chromium")
        await browser.defaultBrowserContext().overridePermissions(origin,
            ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
    const errors = [];
    page.on("pageerror", error => errors.push(error.message));
    const state = {};
    let failure = null;
    try {
        if (row.steps.some(step => "clickBeforeLoad" in step)) {
            state.release = await HoldCalculation(page);
            await page.goto(pageUrl, { waitUntil: "domcontentloaded" });
            await page.waitForFunction(() => document.documentElement.dataset.state === "window", { timeout: 10000 });
        } else {
            await page.goto(pageUrl);
            await page.waitForFunction(() => document.documentElement.dataset.state === "ready", { timeout: 10000 });
        }
        for (const step of row.steps) {
            failure = await Play(page, step, state);
            if (failure)
                break;
        }
        failure ??= await Compare(page, expect, state);
    } catch (error) {
        failure = `the page did not play along: ${error.message.split("\n")[0]}`;
    }
    if (!failure && errors.length)
        failure = `page error ${JSON.stringify(errors[0])}`;
    ++played;
    if (failure) {
        ++failed;
        const shot = join(artefacts, `${program}-${row.name.replace(/[^A-Za-z0-9]+/g, "-")}.png`);
        await page.screenshot({ path: shot }).catch(() => {});
        console.log(`FAIL ${program}: ${row.name}: ${failure}`);
    } else {
        console.log(`ok ${program}: ${row.name}`);
    }
    await page.close();
}
for (const browser of browsers.values())
    await browser.close();
server.close();
console.log(`${program}: ${played - failed} of ${played} rows as the table says, ${skipped} left out by the table`);
process.exit(failed === 0 && played > 0 ? 0 : 1);
