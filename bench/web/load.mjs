// How soon the page takes keys and computes, timed from outside the page as a person at the
// keyboard would see it, against a bare page with the same controls and stylesheet; and what it
// fetches, compressed. Each run opens a fresh browser context (nothing cached), lets the new
// window settle, starts the navigation and at once:
//   takes keys:         presses "2" again and again until one shows in Edit1;
//   calculation ready:  then presses Tab and "3" and clicks Button1, until the result shows in Memo1.
// The bare page is formula.html without its scripts and its fetches ahead, its window shown from
// the start, and a one-line click handler in its head that writes a fixed result, the least a page that
// computes does. The bare page with the separator also writes the browser's own decimal separator
// into that result, as the page must, reading it from the browser's number format at the click,
// with the page's own worker setting the number formats up from its head: the least a page that
// writes the user's separator does, and so how near the bare page the page can come. Every file
// is served gzip-compressed from 127.0.0.1 (compressed once, ahead).
// The pages are loaded in turn, run after run; the medians are printed side by side. Further
// builds of the page (another version, a variant being tried) can be given as NAME=HTTP_DIR to be
// measured in the same runs; the bare page is made from the first.
//   node load.mjs HTTP_DIR SINGLE_FILE NODE_MODULES BROWSER [RUNS [NAME=HTTP_DIR...]]
// BROWSER is the path of chromium or of firefox.
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { readFileSync, readdirSync } from "node:fs";
import { extname, join, resolve } from "node:path";
import { gzipSync } from "node:zlib";

const [httpDir, singleFile, nodeModules, browserPath, runsText = "21", ...others] = process.argv.slice(2);
const runs = Number(runsText);
const puppeteer = createRequire(resolve(nodeModules, "..", "package.json"))("puppeteer-core");
const kResult = "6.48074069840786";
const kSettleMs = 400;

const page = readFileSync(join(httpDir, "formula.html"), "utf8");
const bare = page
    .replace(/<script\b[^>]*>[^]*?<\/script>\n?/g, "")
    .replace(/<noscript>[^]*?<\/noscript>\n?/g, "")
    .replace(/<link rel="(preload|modulepreload)"[^>]*>\n?/g, "")
    .replace("<html ", '<html data-state="window" ')
    .replace("</head>", `<script>document.addEventListener("click", event => { if (event.target.id === "Button1") Memo1.value = "${kResult}"; });</script>\n</head>`);
if (bare.includes("formula.js") || !bare.includes('id="Memo1"'))
    throw new Error("the bare page still loads the module, or lost its controls");
const worker = page.match(/new Worker\("data:[^"]*"\)/);
if (!worker)
    throw new Error("formula.html starts no worker for its number formats");
const [integral, fraction] = kResult.split(".");
const bareSeparator = bare.replace(`Memo1.value = "${kResult}";`, `Memo1.value = "${integral}" +
    new Intl.NumberFormat().formatToParts(1.5).find(part => part.type === "decimal").value + "${fraction}";`)
    .replace("<script>", `<script>try { ${worker[0]}; } catch {}\n`);
if (!bareSeparator.includes("formatToParts(1.5).find(part"))
    throw new Error("the bare page's click handler is not the one the separator goes into");

const kTypes = { ".html": "text/html; charset=utf-8", ".css": "text/css", ".js": "text/javascript",
    ".mjs": "text/javascript", ".wasm": "application/wasm", ".png": "image/png", ".json": "application/manifest+json" };
// Each page by the path it is served at: formula.html at the top, the others in folders.
const pages = [["formula.html", "/formula.html"], ["bare page", "/bare.html"],
    ["bare, separator", "/bare_separator.html"], ["single file", "/single/formula.html"]];
const files = new Map();
for (const [folder, dir] of [["", httpDir], ...others.map(other => {
    const [name, dir] = other.split("=");
    pages.push([name, `/${name}/formula.html`]);
    return [`/${name}`, dir];
})])
    for (const name of readdirSync(dir))
        files.set(`${folder}/${name}`, readFileSync(join(dir, name)));
files.set("/bare.html", Buffer.from(bare));
files.set("/bare_separator.html", Buffer.from(bareSeparator));
files.set("/single/formula.html", readFileSync(singleFile));
const compressed = new Map([...files].map(([path, body]) => [path, gzipSync(body, { level: 9 })]));
const server = createServer((request, response) => {
    const path = new URL(request.url, "http://host").pathname;
    if (!files.has(path)) {
        response.writeHead(404).end();
        return;
    }
    const gzip = /\bgzip\b/.test(request.headers["accept-encoding"] ?? "");
    response.writeHead(200, { "Content-Type": kTypes[extname(path)] ?? "application/octet-stream",
        "Cache-Control": "no-store", ...(gzip ? { "Content-Encoding": "gzip" } : {}) });
    response.end(gzip ? compressed.get(path) : files.get(path));
});
await new Promise(done => server.listen(0, "127.0.0.1", done));
const base = `http://127.0.0.1:${server.address().port}`;

// Each engine is driven over its own protocol, by its lowest commands (puppeteer's page would
// hold every command back until a navigation has ended): Chromium over its DevTools protocol,
// Firefox over WebDriver BiDi.
const firefox = /firefox/.test(browserPath);
const browser = firefox
    ? await puppeteer.launch({ browser: "firefox", executablePath: browserPath, headless: true })
    : await puppeteer.launch({ executablePath: browserPath, headless: true,
        args: [...(process.getuid() === 0 ? ["--no-sandbox"] : []), "--disable-gpu"] });

// A tab's navigation, keys ("2", "3", "Tab"), clicks and reads (a value that JSON carries; with
// `settle`, a promise's value), each answered once the page has taken it.
async function Drive(tab) {
    if (firefox) {
        const context = tab.mainFrame().browsingContext.id;
        const send = async (method, params) => (await browser.connection.send(method, params)).result;
        const kKeys = { 2: "2", 3: "3", Tab: "\uE004" };
        return {
            read: async (expression, settle = false) => {
                try {
                    const answer = await send("script.evaluate", { target: { context }, awaitPromise: settle,
                        expression: settle ? `Promise.resolve(${expression}).then(JSON.stringify)` : `JSON.stringify(${expression})` });
                    return answer.type === "success" && answer.result.type === "string" ? JSON.parse(answer.result.value) : undefined;
                } catch {
                    return undefined; // between documents
                }
            },
            key: name => send("input.performActions", { context, actions: [{ type: "key", id: "keyboard",
                actions: [{ type: "keyDown", value: kKeys[name] }, { type: "keyUp", value: kKeys[name] }] }] }),
            click: (x, y) => send("input.performActions", { context, actions: [{ type: "pointer", id: "mouse",
                parameters: { pointerType: "mouse" }, actions: [{ type: "pointerMove", x, y },
                    { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }] }] }),
            navigate: url => send("browsingContext.navigate", { context, url, wait: "none" }),
        };
    }
    const session = await tab.createCDPSession();
    const kKeys = { 2: ["Digit2", 50, "2"], 3: ["Digit3", 51, "3"], Tab: ["Tab", 9, undefined] };
    return {
        read: async (expression, settle = false) => {
            try {
                return (await session.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: settle })).result.value;
            } catch {
                return undefined; // between documents
            }
        },
        key: async name => {
            const [code, keyCode, text] = kKeys[name];
            await session.send("Input.dispatchKeyEvent", { type: "keyDown", key: name, code, windowsVirtualKeyCode: keyCode, text });
            await session.send("Input.dispatchKeyEvent", { type: "keyUp", key: name, code, windowsVirtualKeyCode: keyCode });
        },
        click: async (x, y) => {
            for (const type of ["mousePressed", "mouseReleased"])
                await session.send("Input.dispatchMouseEvent", { type, x, y, button: "left", clickCount: 1 });
        },
        navigate: url => session.send("Page.navigate", { url }),
    };
}

async function Load(path) {
    const context = await browser.createBrowserContext();
    const tab = await context.newPage();
    await tab.setViewport({ width: 400, height: 340 });
    const { read, key, click, navigate } = await Drive(tab);
    // A new window's own start is let pass first: headless Chromium loads its address bar's
    // pop-up (some 200 files of its own, in the window's first 250 ms), which would otherwise
    // share the browser with the page's fetches. Nothing of the page is cached by then.
    await new Promise(done => setTimeout(done, kSettleMs));
    const started = performance.now();
    const navigated = navigate(base + path);
    let keys;
    for (;;) {
        await key("2");
        if ((await read(`document.URL.endsWith(${JSON.stringify(path)}) && document.getElementById("Edit1")?.value`) || "").includes("2")) {
            keys = performance.now() - started;
            break;
        }
    }
    await key("Tab");
    await key("3");
    // Button1's middle at the design place (the default text size keeps it there).
    await click(160, 164);
    let ready;
    let result;
    for (;;) {
        result = await read(`document.getElementById("Memo1")?.value`);
        if (result) {
            ready = performance.now() - started;
            break;
        }
        if (performance.now() - started > 10000)
            throw new Error(`${path}: no result after 10 s`);
    }
    await navigated;
    await read("new Promise(done => document.readyState === 'complete' ? done() : addEventListener('load', done))", true);
    const fetched = await read(`[performance.getEntriesByType("navigation")[0], ...performance.getEntriesByType("resource")]
        .map(e => [e.name.split("/").pop(), e.encodedBodySize])`);
    await context.close();
    if (result !== kResult)
        throw new Error(`${path}: Memo1 shows ${JSON.stringify(result)}`);
    return { keys, ready, fetched };
}

const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) * q + 0.5)];
const median = values => quantile(values, 0.5);
const paths = pages.map(([, path]) => path);
for (const path of paths)
    await Load(path);
const figures = new Map(paths.map(path => [path, []]));
for (let i = 0; i < runs; ++i)
    for (const path of paths)
        figures.get(path).push(await Load(path));
await browser.close();
server.close();

// What a page fetches is its most over the runs: a run may end before the browser asks for the
// icon.
const row = path => {
    const all = figures.get(path);
    const fetched = all.map(f => f.fetched).reduce((most, list) => list.length > most.length ? list : most);
    const bytes = fetched.reduce((sum, [, size]) => sum + size, 0);
    return { keys: median(all.map(f => f.keys)), ready: median(all.map(f => f.ready)), files: fetched.length, bytes, fetched };
};
const bareRow = row("/bare.html");
console.log(`runs: ${runs}, in turn; medians, ms from the start of the navigation`);
console.log("                 takes keys  calculation ready  files  bytes compressed");
for (const [name, path] of pages) {
    const r = row(path);
    console.log(`${name.padEnd(16)} ${r.keys.toFixed(1).padStart(10)} ${r.ready.toFixed(1).padStart(18)} ${String(r.files).padStart(6)} ${String(r.bytes).padStart(17)}` +
        (path === "/bare.html" ? "" : `   (${(r.keys / bareRow.keys).toFixed(2)}x, ${(r.ready / bareRow.ready).toFixed(2)}x the bare page)`));
}
console.log("spread, the middle half of the runs (25th to 75th percentile), ms:");
for (const [name, path] of pages) {
    const all = figures.get(path);
    const spread = key => `${quantile(all.map(f => f[key]), 0.25).toFixed(1)}–${quantile(all.map(f => f[key]), 0.75).toFixed(1)}`;
    console.log(`${name.padEnd(16)} ${spread("keys").padStart(10)} ${spread("ready").padStart(18)}`);
}
const pageRow = row("/formula.html");
const separatorRow = row("/bare_separator.html");
console.log(`formula.html against the bare page with the separator: ${(pageRow.keys / separatorRow.keys).toFixed(2)}x, ` +
    `${(pageRow.ready / separatorRow.ready).toFixed(2)}x`);
console.log(`goal: 1.1x the bare page for both; everything fetched within 30 kB compressed: ${pageRow.bytes <= 30 * 1024 ? "yes" : "no"}`);
console.log("formula.html fetched: " + pageRow.fetched.map(([name, size]) => `${name || "/"} ${size}`).join(", "));
