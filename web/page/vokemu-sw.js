// The service worker: the site's files, cached whole at install, answer every
// request from the cache, so the page starts and plays with no network. Each
// build writes its own version here (a hash of the files), so a new build is a
// new worker, whose install fetches the new files and whose start drops the
// old cache.
const Version = '@SITE_VERSION@';
const Files = [@SITE_FILES@];
const CacheName = 'vokemu-' + Version;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CacheName);
    // Fresh from the server, not from the browser's HTTP cache.
    await cache.addAll(['./', ...Files].map((f) => new Request(f, { cache: 'reload' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('vokemu-') && name !== CacheName) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CacheName);
    // The page's own address carries its options (?tape=, ?fresh): the same file.
    const hit = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    return hit || fetch(request);
  })());
});
