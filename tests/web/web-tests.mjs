// The browser page against the desktop build: node web-tests.mjs CASE
// Each case starts the page's server and a headless Chromium of its own, drives
// the page and compares what it shows and plays with `vokemu --headless`.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const env = process.env;
const { chromium } = await import(path.join(env.VOKEMU_PLAYWRIGHT, 'index.mjs'));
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

async function withPage(query, body, locale = 'en-US') {
  const server = await serve(env.VOKEMU_WEB_SITE, 0);
  const browser = await chromium.launch({
    executablePath: env.VOKEMU_CHROMIUM,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', `--lang=${locale}`],
  });
  try {
    const context = await browser.newContext({ acceptDownloads: true, locale });
    const base = `http://127.0.0.1:${server.address().port}/`;
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const open = async () => {
      await page.goto(base + 'index.html' + query);
      await page.waitForFunction(() => window.vokemu && window.vokemu.ready, null, { timeout: 20000 });
    };
    await open();
    await body(page, open);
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
    await withPage('?manual', async (page) => {
      const { keys, end } = typed('PRINT 2+3\r', 60);
      const total = end + 60;
      await playKeys(page, keys, total);
      const expected = headless(['--frames', String(total), '--keys', keyScript(keys)]);
      assert.match(expected.tty, /PRINT 2\+3[\s\S]* 5/);
      assertSamePicture(await canvasRgb(page), expected.picture, 'after PRINT 2+3');
    });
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

  // SOUND 49,20, pasted and then entered with the Enter key, sounds at the
  // desktop's pitch.
  async sound() {
    const rate = 44100;
    await withPage('?manual', async (page) => {
      await page.evaluate((r) => window.vokemu.captureSound(r), rate);
      await page.fill('#pastetext', 'SOUND 49,20');
      await page.click('#pastego');
      await page.evaluate(() => window.vokemu.finishPaste());
      await playKeys(page, [['enter', 0, 3]], 4);
      await frames(page, 200);
      const pageHz = toneHz(await page.evaluate(() => window.vokemu.capturedSound()), rate);
      const desktop = headless(['--frames', '204', '--paste', 'SOUND 49,20', '--keys', 'enter@0+3']);
      // The desktop's recording begins with the paste's key clicks, which the
      // page does not play: only the frames after it are compared.
      const desktopHz = toneHz(wavSamples(desktop.wav).slice(-200 * rate / 50), rate);
      assert.ok(Math.abs(pageHz - desktopHz) / desktopHz < 0.005,
                `page ${pageHz.toFixed(1)} Hz, desktop ${desktopHz.toFixed(1)} Hz`);
    });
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
    }, 'uk');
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
