// The browser page against the desktop build: node web-tests.mjs CASE
// Each case starts the page's server and a headless Chromium of its own, drives
// the page and compares what it shows and plays with `vokemu --headless`.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const env = process.env;
const { chromium, devices } = await import(path.join(env.VOKEMU_PLAYWRIGHT, 'index.mjs'));
const { serve } = await import(path.join(env.VOKEMU_SOURCE_DIR, 'web', 'serve.mjs'));
const shared = (name) => path.join(env.VOKEMU_SHARED_DIR, name);

// ---- pictures and sounds

// The 8-bit RGB or RGBA PNG the headless run writes, as RGB bytes.
function decodePng(bytes) {
  let at = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (at < bytes.length) {
    const len = bytes.readUInt32BE(at);
    const kind = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assert.equal(data[8], 8, '8-bit PNG');
      type = data[9];
      assert.equal(data[12], 0, 'not interlaced');
    } else if (kind === 'IDAT') idat.push(data);
    at += 12 + len;
  }
  const channels = { 2: 3, 6: 4 }[type];
  assert.ok(channels, `PNG colour type ${type}`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 0xff;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < width * height; i++) pixels.copy(rgb, i * 3, i * channels, i * channels + 3);
  return { width, height, rgb };
}

// 16-bit mono PCM samples of a WAV file.
function wavSamples(bytes) {
  let at = 12;
  while (at + 8 <= bytes.length) {
    const kind = bytes.toString('latin1', at, at + 4);
    const len = bytes.readUInt32LE(at + 4);
    if (kind === 'data') {
      const out = [];
      for (let i = at + 8; i + 1 < at + 8 + len; i += 2) out.push(bytes.readInt16LE(i));
      return out;
    }
    at += 8 + len + (len & 1);
  }
  throw new Error('no data chunk');
}

// The tone's frequency: the median distance between rising zero crossings of
// the sounding part, at `rate` samples a second.
function toneHz(samples, rate) {
  const periods = [];
  let last = -1;
  for (let i = 1; i < samples.length; i++) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      if (last >= 0 && i - last < rate / 20) periods.push(i - last);
      last = i;
    }
  }
  assert.ok(periods.length > 20, `a tone is heard (${periods.length} periods)`);
  periods.sort((a, b) => a - b);
  return rate / periods[periods.length >> 1];
}

const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'vokemu-web-'));
process.on('exit', () => fs.rmSync(tmp, { recursive: true, force: true }));

let runs = 0;
function headless(args) {
  const out = path.join(tmp, `headless-${++runs}`);
  execFileSync(env.VOKEMU, ['--headless', '--screenshot', out + '.png', '--tty', out + '.txt',
                            '--wav', out + '.wav', ...args], { stdio: ['ignore', 'ignore', 'inherit'] });
  return {
    picture: decodePng(fs.readFileSync(out + '.png')).rgb,
    tty: fs.readFileSync(out + '.txt', 'utf8'),
    wav: fs.readFileSync(out + '.wav'),
  };
}

// The canvas's own pixels, as RGB.
async function canvasRgb(page) {
  const rgba = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return Array.from(c.getContext('2d').getImageData(0, 0, 256, 256).data);
  });
  const rgb = Buffer.alloc(256 * 256 * 3);
  for (let i = 0; i < 256 * 256; i++) {
    rgb[i * 3] = rgba[i * 4];
    rgb[i * 3 + 1] = rgba[i * 4 + 1];
    rgb[i * 3 + 2] = rgba[i * 4 + 2];
  }
  return rgb;
}

function assertSamePicture(actual, expected, what) {
  assert.equal(actual.length, expected.length);
  let differ = 0;
  for (let i = 0; i < actual.length; i++) if (actual[i] !== expected[i]) differ++;
  assert.equal(differ, 0, `${what}: ${differ} bytes differ`);
}

// ---- the page

// The page in a fresh browser; `options` may name a device to emulate, a site
// folder other than the build's, a script to run before the page's own, and
// the browser's language.
async function withPage(query, body, options = {}) {
  const locale = options.locale || 'en-US';
  const server = await serve(options.site || env.VOKEMU_WEB_SITE, 0);
  const browser = await chromium.launch({
    executablePath: env.VOKEMU_CHROMIUM,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', `--lang=${locale}`],
  });
  try {
    const context = await browser.newContext({ acceptDownloads: true, locale, ...(options.device || {}) });
    if (options.init) await context.addInitScript(options.init);
    const base = `http://127.0.0.1:${server.address().port}/`;
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const open = async () => {
      await page.goto(base + 'index.html' + query);
      await page.waitForFunction(() => window.vokemu && window.vokemu.ready, null, { timeout: 20000 });
    };
    await open();
    await body(page, open, { context, base });
    assert.deepEqual(errors, [], 'no script errors');
  } finally {
    await browser.close();
    server.close();
  }
}

const frames = (page, n) => page.evaluate((k) => window.vokemu.frames(k), n);

// Key presses at frames, as `--keys` takes them: [name, frame, held frames].
const KeyCodes = { shift: 'Shift', space: 'Space', enter: 'Enter', backquote: 'Backquote' };
const codeOf = (name) => KeyCodes[name] || (/^[0-9]$/.test(name) ? 'Digit' + name : 'Key' + name.toUpperCase());

async function playKeys(page, keys, total) {
  for (let f = 0; f < total; f++) {
    for (const [name, at, held] of keys) if (at + held === f) await page.keyboard.up(codeOf(name));
    for (const [name, at] of keys) if (at === f) await page.keyboard.down(codeOf(name));
    await frames(page, 1);
  }
}

function typed(text, from) {
  // Each key held 3 frames, then 3 frames up; '+' is Shift with the Lvov's ';' key,
  // which the key tables put at the host's backquote.
  const keys = [];
  let f = from;
  for (const ch of text) {
    if (ch === '+') {
      keys.push(['shift', f, 5], ['backquote', f + 1, 3]);
      f += 8;
      continue;
    }
    keys.push([ch === ' ' ? 'space' : ch === '\r' ? 'enter' : ch.toLowerCase(), f, 3]);
    f += 6;
  }
  return { keys, end: f };
}

const keyScript = (keys) => keys.map(([n, at, held]) => `${n}@${at}+${held}`).join(' ');

async function loadByButton(page, file) {
  await page.evaluate(() => { document.getElementById('status').textContent = ''; });
  await page.setInputFiles('#file', file);
  await page.waitForFunction((name) => document.getElementById('status').textContent === 'Loaded ' + name,
                             path.basename(file));
}

// A copy of the built site that a case may change (a file added, a new build).
function siteCopy() {
  const dir = fs.mkdtempSync(path.join(tmp, 'site-'));
  fs.cpSync(env.VOKEMU_WEB_SITE, dir, { recursive: true });
  for (const f of fs.readdirSync(path.join(dir, 'software'))) fs.chmodSync(path.join(dir, 'software', f), 0o644);
  return dir;
}

// The screens the page must fit: phones, a tablet and desktops, with the
// picture's factor each must reach (device pixels per Lvov pixel).
const Screens = [
  { name: 'Pixel 7', device: devices['Pixel 7'], factor: 4 },
  { name: 'iPhone 13', device: devices['iPhone 13'], factor: 4 },
  { name: 'iPad Mini', device: devices['iPad Mini'], factor: 6 },
  { name: 'desktop 1280x900', device: { viewport: { width: 1280, height: 900 } }, factor: 3 },
  { name: 'desktop 800x600', device: { viewport: { width: 800, height: 600 } }, factor: 2 },
];

// What lies outside the viewport, sideways: elements shown, and what scrolls.
function layoutFaults() {
  const faults = [];
  const width = window.innerWidth;
  if (document.documentElement.scrollWidth > width) faults.push(`the page is ${document.documentElement.scrollWidth} px wide`);
  for (const e of document.querySelectorAll('body *')) {
    const r = e.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) continue;
    if (r.left < -0.5 || r.right > width + 0.5) faults.push(`${e.tagName}#${e.id}.${e.className} at ${r.left}..${r.right}`);
  }
  return faults;
}

function pictureFacts() {
  const r = document.getElementById('screen').getBoundingClientRect();
  return { factor: Math.round(r.width * devicePixelRatio / 256), top: r.top, bottom: r.bottom,
           height: window.innerHeight };
}

// The keys shown: their labels, sizes and whether each lies inside the viewport.
function shownKeys() {
  return Array.from(document.querySelectorAll('#keyboard .key')).filter((k) => k.offsetParent).map((k) => {
    const r = k.getBoundingClientRect();
    return { label: k.dataset.key, width: r.width, inside: r.left >= 0 && r.top >= 0 &&
             r.right <= window.innerWidth && r.bottom <= window.innerHeight };
  });
}

async function get(url, headers) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => resolve({ headers: res.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}

// ---- the cases

const cases = {
  // The start-up picture, byte for byte.
  async boot() {
    await withPage('?manual', async (page) => {
      await frames(page, 60);
      const expected = headless(['--frames', '60']);
      assert.match(expected.tty, /BASIC/);
      assertSamePicture(await canvasRgb(page), expected.picture, 'boot');
    });
  },

  // PRINT 2+3 typed by keyboard events shows what the desktop shows: 5.
  async typing() {
    // By position, as --keys presses them.
    await withPage('?manual&typing=position', async (page) => {
      const { keys, end } = typed('PRINT 2+3\r', 60);
      const total = end + 60;
      await playKeys(page, keys, total);
      const expected = headless(['--frames', String(total), '--keys', keyScript(keys)]);
      assert.match(expected.tty, /PRINT 2\+3[\s\S]* 5/);
      assertSamePicture(await canvasRgb(page), expected.picture, 'after PRINT 2+3');
    });
  },

  // Natural typing (the default) through Chromium's keyboard: the characters
  // typed are the characters the program gets, at a fast and an ordinary pace,
  // as the desktop's --type types them.
  async natural() {
    const line = '10 PRINT "NAT";2+3';
    const expected = headless(['--frames', '100', '--type', line + '\rRUN\r']);
    assert.match(expected.tty, /NAT 5/);
    for (const delay of [20, 90]) {
      await withPage('?manual', async (page) => {
        await frames(page, 200);  // BASIC's prompt
        await page.keyboard.type(line, { delay });
        await page.keyboard.press('Enter');
        await page.keyboard.type('RUN', { delay });
        await page.keyboard.press('Enter');
        await frames(page, 600);
        assertSamePicture(await canvasRgb(page), expected.picture, `typed ${delay} ms a key`);
      });
    }
  },

  // A shared tape image opened by the file button runs as on the desktop.
  async 'tape-image'() {
    await withPage('?manual', async (page) => {
      const file = shared('software/xdev-demolvov.lvt');
      await loadByButton(page, file);
      await frames(page, 100);
      assertSamePicture(await canvasRgb(page), headless(['--frames', '100', file]).picture,
                        'xdev-demolvov.lvt');
    });
  },

  // A WAV recording of a shared tape image, decoded by the browser into the
  // cassette deck and read by the ROM's BLOAD, runs the program as the desktop's
  // deck does (the program's picture stays once it has run).
  async 'tape-deck'() {
    const wav = path.join(tmp, 'demolvov.wav');
    execFileSync(env.LVTWAV, [shared('software/xdev-demolvov.lvt'), wav], { stdio: 'ignore' });
    await withPage('?manual', async (page) => {
      await page.setInputFiles('#tapefile', wav);
      await page.waitForFunction(() => /demolvov\.wav/.test(document.getElementById('tapestatus').textContent));
      await page.click('#play');
      await page.fill('#pastetext', 'BLOAD"",R\n');
      await page.click('#pastego');
      await frames(page, 900);
      const desktop = headless(['--frames', '900', '--tape', wav, '--paste-variant', '1',
                                '--paste', 'BLOAD"",R\\r']);
      assert.match(desktop.tty, /KC:/);
      assertSamePicture(await canvasRgb(page), desktop.picture, 'the program loaded from the deck');
    });
  },

  // The page's downloaded snapshot opens in the desktop build with the same
  // picture, and a snapshot the desktop wrote opens in the page.
  async snapshot() {
    await withPage('?manual', async (page) => {
      await loadByButton(page, shared('software/aerocobra.sav'));
      await frames(page, 80);
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
      const saved = path.join(tmp, 'page.VokLVE');
      await download.saveAs(saved);
      assert.equal(fs.readFileSync(saved).toString('latin1', 0, 8), 'VokLVEmu');
      assertSamePicture(headless(['--frames', '0', saved]).picture, await canvasRgb(page),
                        'page snapshot in the desktop build');

      const desktop = path.join(env.VOKEMU_SOURCE_DIR, 'tests/fuzz/seeds/v31.VokLVE');
      await loadByButton(page, desktop);
      assertSamePicture(await canvasRgb(page), headless(['--frames', '0', desktop]).picture,
                        'desktop snapshot in the page');
    });
  },

  // A SOUND statement sounds at the desktop's pitch, whether the paste types
  // it and Enter is pressed after, or the pasted text's own newline enters it
  // (the line then runs inside the paste, whose key clicks alone are silent:
  // before, that tone was lost with them).
  async sound() {
    const rate = 44100;
    const ways = [
      { text: 'SOUND 49,20', enter: true },
      { text: 'SOUND 49,60\n', enter: false },
    ];
    for (const { text, enter } of ways) {
      await withPage('?manual', async (page) => {
        await page.evaluate((r) => window.vokemu.captureSound(r), rate);
        await page.fill('#pastetext', text);
        await page.click('#pastego');
        await page.evaluate(() => window.vokemu.finishPaste());
        if (enter) await playKeys(page, [['enter', 0, 3]], 4);
        await frames(page, 200);
        const pageHz = toneHz(await page.evaluate(() => window.vokemu.capturedSound()), rate);
        // The desktop types the statement and enters it by the Enter key; its
        // recording begins with the paste's key clicks, which the page does not
        // play: only the frames after the paste are compared.
        const desktop = headless(['--frames', '204', '--paste', text.trim(), '--keys', 'enter@0+3']);
        const desktopHz = toneHz(wavSamples(desktop.wav).slice(-200 * rate / 50), rate);
        assert.ok(Math.abs(pageHz - desktopHz) / desktopHz < 0.005,
                  `${JSON.stringify(text)}: page ${pageHz.toFixed(1)} Hz, desktop ${desktopHz.toFixed(1)} Hz`);
      });
    }
  },

  // The running page's own speaker: the machine's worker sends the samples
  // straight to the audio worklet, and what the browser plays (read by an
  // analyser on the worklet's output) has the desktop's pitch.
  async speaker() {
    const init = () => {
      const Node = window.AudioWorkletNode;
      window.AudioWorkletNode = class extends Node {
        constructor(...args) {
          super(...args);
          window.testAnalyser = this.context.createAnalyser();
          window.testAnalyser.fftSize = 8192;
          this.connect(window.testAnalyser);
        }
      };
    };
    const desktop = headless(['--frames', '204', '--paste', 'SOUND 49,60', '--keys', 'enter@0+3']);
    const desktopHz = toneHz(wavSamples(desktop.wav).slice(-200 * 44100 / 50), 44100);
    await withPage('?fresh', async (page) => {
      await page.click('#screen');   // the first click starts the sound
      await page.waitForFunction(() => window.testAnalyser && window.testAnalyser.context.state === 'running');
      await page.fill('#pastetext', 'SOUND 49,60\n');
      await page.click('#pastego');
      // A window of the output that sounds from its start to its end.
      const handle = await page.waitForFunction(() => {
        const data = new Float32Array(window.testAnalyser.fftSize);
        window.testAnalyser.getFloatTimeDomainData(data);
        const loud = (from, to) => data.subarray(from, to).some((v) => Math.abs(v) > 0.2);
        const part = data.length / 8;
        for (let i = 0; i < 8; i++) if (!loud(i * part, (i + 1) * part)) return null;
        return { rate: window.testAnalyser.context.sampleRate, samples: Array.from(data, (v) => Math.round(v * 32767)) };
      }, null, { timeout: 20000, polling: 50 });
      const { rate, samples } = await handle.jsonValue();
      const pageHz = toneHz(samples, rate);
      assert.ok(Math.abs(pageHz - desktopHz) / desktopHz < 0.01,
                `played ${pageHz.toFixed(1)} Hz, desktop ${desktopHz.toFixed(1)} Hz`);
    }, { init });
  },

  // Phones, a tablet and desktops: nothing sideways out of view, the picture
  // as large as whole factors allow; the on-screen keyboard with every key in
  // view and at least 28 px wide, the picture still in view above it, and
  // taps on its keys typing PRINT 42, which prints 42.
  async layout() {
    const shots = env.VOKEMU_WEB_SHOTS;   // a folder: screenshots to look at
    for (const { name, device, factor } of Screens) {
      await withPage('?manual', async (page) => {
        assert.deepEqual(await page.evaluate(layoutFaults), [], `${name}: out of view`);
        const bare = await page.evaluate(pictureFacts);
        assert.equal(bare.factor, factor, `${name}: the picture's factor`);
        const tap = (selector) => (device.hasTouch ? page.tap(selector) : page.click(selector));
        await tap('#keyboardtoggle');
        if (shots) await page.screenshot({ path: path.join(shots, `${name}.png`) });
        assert.deepEqual(await page.evaluate(layoutFaults), [], `${name}, keyboard shown: out of view`);
        const keys = await page.evaluate(shownKeys);
        assert.equal(keys.length, 71, `${name}: every key`);
        for (const k of keys) {
          assert.ok(k.inside, `${name}: ${k.label} lies outside the viewport`);
          assert.ok(k.width >= 28, `${name}: ${k.label} is ${k.width} px wide`);
        }
        const withKeys = await page.evaluate(pictureFacts);
        assert.ok(withKeys.top >= 0 && withKeys.bottom <= withKeys.height, `${name}: the picture is in view`);
        await frames(page, 60);
        for (const label of ['P З', 'R К', 'I Ш', 'N Т', 'T Е', 'ПРОБЕЛ', '4 $', '2 "', 'ВК']) {
          await tap(`#keyboard .keys:visible [data-key='${label}']`);
          await frames(page, 8);
        }
        await frames(page, 50);
        const printed = await page.evaluate(() => window.vokemu.printed());
        assert.match(printed, /PRINT 42\r\n? *42/, `${name}: ${JSON.stringify(printed)}`);
        await tap('#keyboardtoggle');
        assert.equal(await page.evaluate(() => document.getElementById('keyboard').hidden), true);
      }, { device });
    }
  },

  // A gamepad (a stand-in for the browser's list) plays through the keys it
  // is bound to, as the desktop binds them, and so does the touch pad; a
  // binding changed on the page is kept for the next visit.
  async gamepad() {
    const init = () => {
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, value: 0 }));
      window.testPad = { id: 'stand-in', index: 0, connected: true, mapping: 'standard', buttons, axes: [0, 0, 0, 0] };
      navigator.getGamepads = () => [window.testPad];
    };
    await withPage('?manual', async (page, open) => {
      await page.click('summary');
      await page.selectOption('#bind-a', String(0x37));     // A types 7
      const hold = (button, on) => page.evaluate(([b, v]) => { window.testPad.buttons[b].pressed = v; }, [button, on]);
      // A (button 0) at frame 60 for 3 frames, B (button 1, Enter) at 66.
      const script = [[0, 60, 3], [1, 66, 3]];
      for (let f = 0; f < 130; f++) {
        for (const [b, at, held] of script) {
          if (f === at) await hold(b, true);
          if (f === at + held) await hold(b, false);
        }
        await frames(page, 1);
      }
      const expected = headless(['--frames', '130', '--keys', '7@60+3 enter@66+3']);
      assertSamePicture(await canvasRgb(page), expected.picture, 'after the gamepad typed 7 and Enter');
      // The touch pad's A has the same binding.
      await page.click('#padtoggle');
      await page.click('#touchpad .pad-a');
      await frames(page, 20);
      const sevens = (await page.evaluate(() => window.vokemu.printed())).split('7').length - 1;
      assert.equal(sevens, 2, 'the gamepad and then the touch pad typed 7');
      await open();
      await page.click('summary');
      assert.equal(await page.inputValue('#bind-a'), String(0x37), 'the binding is kept');
      assert.equal(await page.inputValue('#bind-up'), String(0x26), 'Up stays the cursor key');
    }, { init });
  },

  // After a first visit the service worker has the site and the page can be
  // installed: a reload with the network off starts the page. A new build (a
  // new worker) replaces the cache.
  async offline() {
    const site = siteCopy();
    await withPage('?fresh', async (page, open, { context }) => {
      const version = () => page.evaluate(async () => {
        await navigator.serviceWorker.ready;
        for (let i = 0; i < 200 && !navigator.serviceWorker.controller; i++) await new Promise((r) => setTimeout(r, 50));
        return caches.keys();
      });
      const first = await version();
      assert.equal(first.length, 1, `one cache: ${first}`);
      // Installable as an app: Chromium finds nothing missing (manifest, icons, worker).
      const cdp = await context.newCDPSession(page);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      // The test's browser profile is a private one, where nothing installs.
      const missing = installabilityErrors.filter((e) => e.errorId !== 'in-incognito');
      assert.deepEqual(missing, [], 'installable');
      await context.setOffline(true);
      await open();
      await page.waitForTimeout(300);
      assert.notEqual(await page.evaluate(() => document.getElementById('status').className), 'error');
      await context.setOffline(false);

      // A new build: a changed file gives the worker a new version.
      const worker = path.join(site, 'vokemu-sw.js');
      fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/const Version = '([^']*)'/, "const Version = 'next'"));
      for (const suffix of ['.gz', '.br']) fs.rmSync(worker + suffix, { force: true });
      await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
      await page.waitForFunction(async () => {
        const names = await caches.keys();
        return names.length === 1 && names[0] === 'vokemu-next';
      }, null, { timeout: 20000, polling: 100 });
    }, { site });
  },

  // The server sends each file precompressed as the browser accepts it.
  async compression() {
    const server = await serve(env.VOKEMU_WEB_SITE, 0);
    try {
      const base = `http://127.0.0.1:${server.address().port}/`;
      const ways = [
        { accept: 'gzip, deflate, br', encoding: 'br', unpack: zlib.brotliDecompressSync },
        { accept: 'gzip', encoding: 'gzip', unpack: zlib.gunzipSync },
        { accept: 'br;q=0, gzip', encoding: 'gzip', unpack: zlib.gunzipSync },
        { accept: '', encoding: undefined, unpack: (b) => b },
      ];
      for (const file of ['vokemu.wasm', 'vokemu.js', 'index.html', 'vokemu-sw.js']) {
        const original = fs.readFileSync(path.join(env.VOKEMU_WEB_SITE, file));
        for (const { accept, encoding, unpack } of ways) {
          const { headers, body } = await get(base + file, { 'Accept-Encoding': accept });
          assert.equal(headers['content-encoding'], encoding, `${file} for "${accept}"`);
          assert.equal(headers.vary, 'Accept-Encoding');
          assert.ok(unpack(body).equals(original), `${file} for "${accept}": the same bytes`);
          if (encoding && file === 'vokemu.wasm') assert.ok(body.length < original.length / 3, `${file}: ${body.length} bytes`);
        }
      }
    } finally {
      server.close();
    }
  },

  // A file dropped anywhere on the page is the page's, not the browser's: on
  // the side panel it loads, on the cassette deck it goes into the deck.
  async drop() {
    const file = shared('software/xdev-demolvov.lvt');
    await withPage('?manual', async (page) => {
      const drop = (selector) => page.evaluate(async ([sel, bytes]) => {
        const dt = new DataTransfer();
        dt.items.add(new File([new Uint8Array(bytes)], 'xdev-demolvov.lvt'));
        const event = new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true });
        document.querySelector(sel).dispatchEvent(event);
        return event.defaultPrevented;
      }, [selector, Array.from(fs.readFileSync(file))]);
      assert.ok(await drop('#pastetext'), 'the browser does not take the drop');
      await page.waitForFunction(() => document.getElementById('status').textContent === 'Loaded xdev-demolvov.lvt');
      await frames(page, 100);
      assertSamePicture(await canvasRgb(page), headless(['--frames', '100', file]).picture, 'dropped on the side panel');
      assert.ok(await drop('#tapestatus'));
      await page.waitForFunction(() => /xdev-demolvov\.lvt/.test(document.getElementById('tapestatus').textContent));
    });
  },

  // ?tape= with a recording puts it into the deck, shown by its whole name;
  // a file larger than the loader takes is refused before it is copied.
  async 'tape-url'() {
    const site = siteCopy();
    execFileSync(env.LVTWAV, [shared('software/xdev-demolvov.lvt'), path.join(site, 'software', 'demolvov.wav')],
                 { stdio: 'ignore' });
    fs.writeFileSync(path.join(site, 'software', 'big.sav'), Buffer.alloc(200 << 20));
    await withPage('?manual&tape=software/demolvov.wav', async (page, open) => {
      await page.waitForFunction(() => /software\/demolvov\.wav/.test(document.getElementById('tapestatus').textContent));
      const memory = await page.evaluate(() => window.vokemu.memory());
      await page.goto(page.url().replace(/tape=.*/, 'tape=software/big.sav'));
      await page.waitForFunction(() => /larger than 1000000 bytes/.test(document.getElementById('status').textContent));
      assert.equal(await page.evaluate(() => window.vokemu.memory()), memory, 'the memory did not grow');
    }, { site });
  },

  // A Ukrainian browser gets the page in Ukrainian; the selector switches it
  // to English, with no Cyrillic left but the machine's keys and the file's
  // own name, which is shown as written.
  async languages() {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vokemu-web-'));
    const bad = path.join(dir, 'гра.lvt');
    fs.writeFileSync(bad, '10 PRINT 1\n');
    const text = (page, id) => page.evaluate((i) => document.getElementById(i).textContent, id);
    const refusal = async (page) => {
      await page.evaluate(() => { document.getElementById('status').textContent = ''; });
      await page.setInputFiles('#file', bad);
      await page.waitForFunction(() => document.getElementById('status').textContent !== '');
      return text(page, 'status');
    };
    await withPage('?manual', async (page, open) => {
      assert.equal(await page.evaluate(() => document.documentElement.lang), 'uk');
      assert.equal(await text(page, 'open'), 'Відкрити…');
      assert.equal(await text(page, 'pause'), 'Пауза');
      assert.match(await refusal(page), /^Не вдалося завантажити гра\.lvt: це не образ стрічки/);
      await page.fill('#pastetext', 'A'.repeat(48001));
      await page.click('#pastego');
      await page.waitForFunction(() => /48000/.test(document.getElementById('status').textContent));
      assert.equal(await text(page, 'status'), 'Довжина тексту понад 48000 символів!');

      await page.selectOption('#language', 'en');
      assert.equal(await text(page, 'open'), 'Open…');
      assert.match(await refusal(page), /^Cannot load гра\.lvt: it is not a tape image/);
      const shown = await page.evaluate(() => {
        const keyboard = document.getElementById('keyboard');
        const language = document.getElementById('language');
        let all = document.title;
        const walk = document.createTreeWalker(document.body, NodeFilter.SHOW_ELEMENT);
        for (let el = walk.currentNode; el; el = walk.nextNode()) {
          if (keyboard.contains(el) || language.contains(el)) continue;
          for (const child of el.childNodes) if (child.nodeType === 3) all += ' ' + child.textContent;
          if (el.title) all += ' ' + el.title;
        }
        return all;
      });
      assert.doesNotMatch(shown.replaceAll('гра.lvt', ''), /[\u0400-\u04FF]/, shown);
      await open();
      assert.equal(await text(page, 'open'), 'Open…', 'the choice is kept');
    }, { locale: 'uk' });
    fs.rmSync(dir, { recursive: true, force: true });
  },

  // The page runs by its own clock; a reload comes back to the same machine.
  async resume() {
    await withPage('', async (page, open) => {
      await page.waitForTimeout(300);
      const boot = await canvasRgb(page);
      await page.keyboard.type('10 print 7', { delay: 90 });
      await page.keyboard.press('Enter', { delay: 90 });
      await page.waitForTimeout(1500);
      const before = await canvasRgb(page);
      assert.notDeepEqual(before, boot, 'the typed line is on the screen');
      await open();
      await page.waitForFunction(() => /Resumed/.test(document.getElementById('status').textContent));
      await page.waitForTimeout(300);
      assertSamePicture(await canvasRgb(page), before, 'after the reload');
    });
  },
};

const name = process.argv[2];
if (!cases[name]) {
  console.error(`cases: ${Object.keys(cases).join(', ')}`);
  process.exit(2);
}
await cases[name]();
console.log(`web.${name}: passed`);
