// Keeps the page's files, so that after one visit the page opens and computes with no network.
// Each version of the page has a worker of its own, told apart by a hash of the files' contents:
// when a newer page is served, the browser finds the changed worker at the next visit, which keeps
// the newer files whole before it takes over and drops the older ones, so that the visit after
// shows the newer page and no visit mixes files of two versions.

// Written by the build (write_service_worker.py): the files, beside this worker, and their hash.
const kFiles = [];
const kVersion = "";

const kCachePrefix = "formula-";
const kCache = kCachePrefix + kVersion;

self.addEventListener("install", event => {
    // Asked of the server again, past any copy the browser's own cache holds, so that a newer
    // worker keeps the newer files.
    event.waitUntil(caches.open(kCache)
        .then(cache => cache.addAll(kFiles.map(file => new Request(file, { cache: "no-cache" }))))
        .then(() => self.skipWaiting()));
});

self.addEventListener("activate", event => {
    event.waitUntil(caches.keys().then(names => Promise.all(names
        .filter(name => name.startsWith(kCachePrefix) && name !== kCache)
        .map(name => caches.delete(name)))));
});

// The kept files, by their address with no query.
const kKept = new Set(kFiles.map(file => new URL(file, self.location).href));

// The kept files answer for themselves (from the network, should the browser have dropped one);
// any other request goes on as it would without the worker.
self.addEventListener("fetch", event => {
    const address = new URL(event.request.url);
    address.search = "";
    address.hash = "";
    if (event.request.method !== "GET" || !kKept.has(address.href))
        return;
    event.respondWith(caches.open(kCache)
        .then(cache => cache.match(event.request, { ignoreSearch: true }))
        .then(kept => kept ?? fetch(event.request)));
});
