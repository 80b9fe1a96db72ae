// The game's service worker: keeps every file of one build in a cache named by that build, so a
// reload without a network plays, and a new build never mixes with the old one's files.
//
// - install: fetches the build's files (the list and their SHA-256 come from the build), checks
//   each against its hash, and only then fills the cache "vostrelanix-<version>"; a file that does
//   not match (the server already has a newer build) fails the install, and the build before
//   stays in use, whole. Of the game's two builds (with WebAssembly SIMD and without) it keeps the
//   one the page plays, which the page names in the worker's address (sw.js?build=simd).
// - activate: deletes the caches of other builds and takes over the open pages.
// - fetch: the game's own files come from this build's cache; anything else, and a file the
//   cache lacks, from the network.
// The page asks a waiting worker to take over before it loads the game (web/page.js), so a
// reload after an update loads the new build and only it.
"use strict";
var BUILD = /*VX_BUILD*/null;
var CACHE = "vostrelanix-" + BUILD.version;
var scope = new URL(self.registration.scope);

// The game's build this device plays: as the page says, else as the page would pick it.
var SIMD_PROBE = [0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
                  65, 0, 253, 15, 253, 98, 11];
function wasmBuild() {
  var named = new URL(self.location.href).searchParams.get("build");
  if (named === "simd" || named === "plain") return named;
  try {
    return WebAssembly.validate(new Uint8Array(SIMD_PROBE)) === true ? "simd" : "plain";
  } catch (e) {
    return "plain";
  }
}
var WASM_BUILD = wasmBuild();

function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function (b) {
    return ("0" + b.toString(16)).slice(-2);
  }).join("");
}

function keyOf(url) {
  var u = new URL(url, scope);
  if (u.origin !== scope.origin || u.pathname.indexOf(scope.pathname) !== 0) return null;
  var path = u.pathname.slice(scope.pathname.length);
  return path === "" ? "./" : path;
}

self.addEventListener("install", function (event) {
  event.waitUntil((async function () {
    var kept = [];
    for (var file of BUILD.files) {
      if (file.build && file.build !== WASM_BUILD) continue;
      var response = await fetch(new Request(file.url, { cache: "no-cache" }));
      if (!response.ok) throw new Error(file.url + ": HTTP " + response.status);
      var body = await response.clone().arrayBuffer();
      var sum = hex(await crypto.subtle.digest("SHA-256", body));
      if (file.sha256 && sum !== file.sha256) throw new Error(file.url + " is not of build " + BUILD.version);
      kept.push([file.url, response]);
    }
    var cache = await caches.open(CACHE);
    await Promise.all(kept.map(function (k) { return cache.put(k[0], k[1]); }));
  })());
});

self.addEventListener("activate", function (event) {
  event.waitUntil((async function () {
    var names = await caches.keys();
    await Promise.all(names.filter(function (n) {
      return n.indexOf("vostrelanix-") === 0 && n !== CACHE;
    }).map(function (n) { return caches.delete(n); }));
    await self.clients.claim();
  })());
});

self.addEventListener("message", function (event) {
  if (event.data === "vx-take-over") self.skipWaiting();
});

var known = {};
BUILD.files.forEach(function (f) { known[f.url] = true; });

self.addEventListener("fetch", function (event) {
  var request = event.request;
  if (request.method !== "GET") return;
  var key = keyOf(request.url);
  if (request.mode === "navigate" && key !== null && (key === "./" || key === "index.html")) key = "./";
  if (key === null || !known[key]) return;
  event.respondWith((async function () {
    var cache = await caches.open(CACHE);
    var hit = await cache.match(key, { ignoreSearch: true });
    return hit || fetch(request);
  })());
});
