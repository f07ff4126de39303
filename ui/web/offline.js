// Keeps the page for use without a network: the service worker beside it keeps its files. Only
// the page served with its manifest has one; the single file, opened from the disk, has neither.
export function KeepForOffline() {
    if (!("serviceWorker" in navigator) || !document.querySelector('link[rel="manifest"]'))
        return;
    // Once the page has loaded, so that the worker's start and its fetches do not hold it up.
    const register = () => navigator.serviceWorker.register("service_worker.js").catch(error => {
        // The page works as before, only not offline: a browser that refuses workers to this
        // page, a server without the file.
        console.warn(`the page is not kept for offline use: ${error.message}`);
    });
    const idle = () => (globalThis.requestIdleCallback ?? setTimeout)(register);
    if (document.readyState === "complete")
        idle();
    else
        addEventListener("load", idle, { once: true });
}
