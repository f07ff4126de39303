// What the page's browser tests share: puppeteer-core from the build tree, a static server for the
// page on a free port of 127.0.0.1, and a browser of either engine started under a locale and a
// text size.
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { existsSync, readFile } from "node:fs";
import { extname, join, normalize, resolve } from "node:path";

// puppeteer-core as the build installed it, or the reason there is none.
export function LoadPuppeteer(nodeModules) {
    if (!existsSync(join(nodeModules, "puppeteer-core"))) {
        console.log(`no puppeteer-core in ${nodeModules}: the web.npm test installs it`);
        process.exit(1);
    }
    return createRequire(resolve(nodeModules, "..", "package.json"))("puppeteer-core");
}

const kTypes = { ".html": "text/html; charset=utf-8", ".css": "text/css", ".js": "text/javascript",
    ".mjs": "text/javascript", ".json": "application/json", ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm", ".png": "image/png" };

// Serves the files of `dir`; resolves to the server, its address's origin, and setOffline(flag),
// which makes it drop every connection, as a lost network does, until it is called with false.
export async function Serve(dir) {
    let offline = false;
    const server = createServer((request, response) => {
        if (offline) {
            request.socket.destroy();
            return;
        }
        const path = normalize(decodeURIComponent(new URL(request.url, "http://host").pathname));
        readFile(join(dir, path), (error, data) => {
            if (error) {
                response.writeHead(404).end();
                return;
            }
            response.writeHead(200, { "Content-Type": kTypes[extname(path)] ?? "application/octet-stream" }).end(data);
        });
    });
    await new Promise(done => server.listen(0, "127.0.0.1", done));
    return { server, origin: `http://127.0.0.1:${server.address().port}`, setOffline: flag => { offline = flag; } };
}

// The browser's default font size for a text size of the behaviour table: the page's text is
// 11/16 of it, so 'large' (16.5 px text) is 24. A number is a default font size as it stands.
export const kDefaultFontSize = { default: 16, large: 24 };

// Starts the browser `engine` ("chromium" or "firefox", the program at `path`) under the locale
// `lang` (both take their language, and so their number format, from LANG when they start) with
// the text size `textSize`; Firefox with `forcedColors` in the colours of the system's theme
// instead of the page's (Chromium takes that per page, by emulation). The page's service worker
// takes part only with `serviceWorkers`: otherwise a page visited before would come from the files
// it kept, past the requests a test holds back or answers itself (in Chromium only for the tabs
// of NewPage).
export async function Launch(puppeteer, engine, path, lang, textSize = "default",
    { forcedColors = false, serviceWorkers = false } = {}) {
    const env = { ...process.env, LANG: lang };
    for (const name of ["LC_ALL", "LC_NUMERIC", "LC_MESSAGES", "LANGUAGE"])
        delete env[name];
    const fontSize = typeof textSize === "number" ? textSize : kDefaultFontSize[textSize];
    if (engine === "firefox") {
        const prefs = {};
        // The page is Russian, and its error message English: both scripts' default size.
        for (const group of ["x-cyrillic", "x-western", "x-unicode"])
            prefs[`font.size.variable.${group}`] = fontSize;
        if (forcedColors)
            Object.assign(prefs, { "browser.display.document_color_use": 2, "ui.useAccessibilityTheme": 1 });
        if (!serviceWorkers)
            prefs["dom.serviceWorkers.enabled"] = false;
        return puppeteer.launch({ browser: "firefox", executablePath: path, headless: true, env,
            extraPrefsFirefox: prefs });
    }
    const browser = await puppeteer.launch({
        executablePath: path, headless: true, env,
        // The sandbox needs a user namespace that root does not get here.
        args: [...(process.getuid() === 0 ? ["--no-sandbox"] : []), "--disable-gpu", "--window-size=400,340"],
    });
    browser.defaultFontSize = fontSize;
    browser.serviceWorkers = serviceWorkers;
    return browser;
}

// A new tab of `browser` with its text size set (Chromium takes it per tab, Firefox at its start),
// past the page's service worker unless the browser was started with them.
export async function NewPage(browser, engine) {
    const page = await browser.newPage();
    if (engine === "chromium" && !browser.serviceWorkers)
        await page.setBypassServiceWorker(true);
    if (engine === "chromium" && browser.defaultFontSize !== 16) {
        const session = await page.createCDPSession();
        await session.send("Page.setFontSizes", { fontSizes: { standard: browser.defaultFontSize } });
    }
    return page;
}
