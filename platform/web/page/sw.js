// The page's service worker: every file of the page kept in a cache named for the build's content hash, so that the game loads and plays with the network gone; a new build is taken up on the next load, and the old cache deleted then.
/* eslint-env serviceworker */
'use strict';

// Written at build time (platform/web/page_files.cmake).
var BUILD = '@BUILD@';
var FILES = [@FILES@];
var CACHE = 'snake3-' + BUILD;
var PAGE = './';
// How long a load waits for the network before it takes the page kept here.
var PATIENCE_MS = 4000;

// The whole page, fetched once; the files that carry the build in their
// address may come from the browser's cache, the others are asked afresh.
self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (file) {
      return new Request(file, { cache: file.indexOf('?v=') >= 0 ? 'default' : 'no-cache' });
    }));
  }).then(function () { return self.skipWaiting(); }));
});

// Once this build is in charge, the caches of the builds before it go. The
// game's saves live in IndexedDB, which is never touched here.
self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('snake3-') === 0 && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

// The page itself from the network when it answers in time, so that a new
// build shows on the next load; every other file from the cache of its own
// build (its address names the build), else from the network.
self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fromNetwork(request).catch(function () {
      return caches.match(PAGE, { cacheName: CACHE }).then(function (kept) {
        return kept || caches.match(PAGE).then(function (any) { return any || Response.error(); });
      });
    }));
    return;
  }
  event.respondWith(caches.match(request).then(function (kept) { return kept || fetch(request); }));
});

function fromNetwork(request) {
  return new Promise(function (resolve, reject) {
    var abort = typeof AbortController === 'function' ? new AbortController() : null;
    var timer = setTimeout(function () {
      if (abort) abort.abort();
      reject(new Error('the network is too slow'));
    }, PATIENCE_MS);
    fetch(request.url, { cache: 'no-cache', credentials: 'same-origin', signal: abort ? abort.signal : undefined })
      .then(function (response) {
        clearTimeout(timer);
        if (response.ok) resolve(response); else reject(new Error('HTTP ' + response.status));
      }, function (error) {
        clearTimeout(timer);
        reject(error);
      });
  });
}
