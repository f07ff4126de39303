// Page load to a ready window in headless chromium, and the compressed size of what is fetched:
// the page against a bare page with the same controls and stylesheet and no module, both served
// gzip-compressed from 127.0.0.1, each run in a fresh browser context (nothing cached). Prints
// medians; the time is from the start of the navigation to the window being ready (the page's
// "ready" mark, after its module has loaded; the bare page's load event).
// The single-file variant, served the same way, is measured beside them.
//   node load.mjs HTTP_DIR SINGLE_FILE NODE_MODULES CHROMIUM [RUNS]
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import { extname, join, normalize, resolve } from "node:path";
import { gzipSync } from "node:zlib";

const [httpDir, singleFile, nodeModules, chromium, runsText = "11"] = process.argv.slice(2);
const runs = Number(runsText);
const puppeteer = createRequire(resolve(nodeModules, "..", "package.json"))("puppeteer-core");

// The bare page: formula.html without its scripts and the fetch of the .wasm ahead of them.
const bare = readFileSync(join(httpDir, "formula.html"), "utf8")
    .replace(/<script\b[^>]*>[^]*?<\/script>\n?/g, "").replace(/<link rel="preload"[^>]*>\n?/g, "");
const kTypes = { ".html": "text/html; charset=utf-8", ".css": "text/css", ".js": "text/javascript",
    ".wasm": "application/wasm", ".png": "image/png" };
const server = createServer((request, response) => {
    const path = normalize(new URL(request.url, "http://host").pathname);
    let body;
    try {
        body = path === "/bare.html" ? Buffer.from(bare)
            : path === "/single/formula.html" ? readFileSync(singleFile) : readFileSync(join(httpDir, path));
    } catch {
        response.writeHead(404).end();
        return;
    }
    const gzip = /\bgzip\b/.test(request.headers["accept-encoding"] ?? "");
    response.writeHead(200, { "Content-Type": kTypes[extname(path)] ?? "application/octet-stream",
        "Cache-Control": "no-store", ...(gzip ? { "Content-Encoding": "gzip" } : {}) });
    response.end(gzip ? gzipSync(body, { level: 9 }) : body);
});
await new Promise(done => server.listen(0, "127.0.0.1", done));
const base = `http://127.0.0.1:${server.address().port}`;

const browser = await puppeteer.launch({ executablePath: chromium, headless: true,
    args: [...(process.getuid() === 0 ? ["--no-sandbox"] : []), "--disable-gpu"] });

async function Load(path) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(base + path, { waitUntil: "load" });
    const figures = await page.evaluate(async () => {
        const readyMark = () => performance.getEntriesByName("ready")[0];
        if (document.querySelector("script"))
            while (!readyMark())
                await new Promise(done => requestAnimationFrame(done));
        const navigation = performance.getEntriesByType("navigation")[0];
        const entries = [navigation, ...performance.getEntriesByType("resource")];
        const windowMark = performance.getEntriesByName("window")[0];
        return { ready: Math.max(navigation.loadEventEnd, readyMark()?.startTime ?? 0),
            window: windowMark?.startTime ?? navigation.loadEventEnd,
            bytes: entries.reduce((sum, e) => sum + e.encodedBodySize, 0), files: entries.length };
    });
    await context.close();
    return figures;
}

const median = values => [...values].sort((a, b) => a - b)[values.length >> 1];
await Load("/formula.html");
await Load("/bare.html");
await Load("/single/formula.html");
const page = [];
const plain = [];
const single = [];
for (let i = 0; i < runs; ++i) {
    page.push(await Load("/formula.html"));
    plain.push(await Load("/bare.html"));
    single.push(await Load("/single/formula.html"));
}
await browser.close();
server.close();

const pageTime = median(page.map(f => f.ready));
const pageWindow = median(page.map(f => f.window));
const bareTime = median(plain.map(f => f.ready));
const singleTime = median(single.map(f => f.ready));
console.log(`runs: ${runs}, alternating, medians`);
console.log(`formula.html: window after ${pageWindow.toFixed(1)} ms, calculation ready after ${pageTime.toFixed(1)} ms, ` +
    `${page[0].files} files, ${page[0].bytes} bytes compressed`);
console.log(`bare page:    ready after ${bareTime.toFixed(1)} ms, ${plain[0].files} files, ${plain[0].bytes} bytes compressed`);
console.log(`single file:  ready after ${singleTime.toFixed(1)} ms, ${single[0].files} files, ${single[0].bytes} bytes compressed`);
console.log(`ratio page / bare: window ${(pageWindow / bareTime).toFixed(2)}, calculation ready ${(pageTime / bareTime).toFixed(2)} ` +
    `(goal 1.1); page under 50 kB compressed: ` +
    `${page[0].bytes < 50 * 1024 ? "yes" : "no"}`);
