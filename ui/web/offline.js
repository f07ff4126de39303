// Keeps the page for use without a network: the service worker beside it keeps its files. Only
// the page served with its manifest has one; the single file, opened from the disk, has neither.

// How long the page has to be left alone, after it has loaded, before the worker is registered.
// Registering starts the worker and its fetches of the page's files, which hold up the browser's
// handling of keys and clicks for a while (firefox answered a key some 45 ms late): a user's first
// keys and click come in the first seconds, and a pause after them is when the worker starts.
const kQuietMs = 2000;
// What the user does that starts the wait again.
const kInput = ["keydown", "pointerdown", "wheel"];

export function KeepForOffline() {
    if (!("serviceWorker" in navigator) || !document.querySelector('link[rel="manifest"]'))
        return;
    const register = () => {
        for (const type of kInput)
            removeEventListener(type, wait, true);
        navigator.serviceWorker.register("service_worker.js").catch(error => {
            // The page works as before, only not offline: a browser that refuses workers to this
            // page, a server without the file.
            console.warn(`the page is not kept for offline use: ${error.message}`);
        });
    };
    let timer = 0;
    function wait() {
        clearTimeout(timer);
        timer = setTimeout(register, kQuietMs);
    }
    const start = () => {
        for (const type of kInput)
            addEventListener(type, wait, { capture: true, passive: true });
        wait();
    };
    if (document.readyState === "complete")
        start();
    else
        addEventListener("load", start, { once: true });
}
