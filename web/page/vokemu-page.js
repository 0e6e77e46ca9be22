// The page: the machine's picture, keys, files, sound and the snapshots kept
// across visits. The machine itself and its clock run in a worker
// (vokemu-machine.js), so the page's thread stays free.
import { virtualKeyOf, ScreenKeyLayouts } from './vokemu-keys.js';
import { putSnapshot, getSnapshot } from './vokemu-store.js';
import { t, applyTexts, languageSelector, languageNumber } from './vokemu-language.js';
import { PadKeys, buildTouchPad, buildBindingForm } from './vokemu-pad.js';

const AutoSaveMs = 60000;

// A task of its own for what follows, so the page paints and answers in between.
function nextTask() {
  if (globalThis.scheduler && scheduler.yield) return scheduler.yield();
  return new Promise((resolve) => setTimeout(resolve));
}

const params = new URLSearchParams(location.search);
const manual = params.has('manual');  // frames only when asked (the tests step them)
const fresh = params.has('fresh');    // no resume from the kept snapshot

const $ = (id) => document.getElementById(id);
const canvas = $('screen');
const ctx = canvas.getContext('2d', { alpha: false });
const image = ctx.createImageData(256, 256);
const decoder1251 = new TextDecoder('windows-1251');
// The module's messages are UTF-8, so file names come out as written.
const decoderUtf8 = new TextDecoder('utf-8');

let ready = false;     // the machine has started
let paused = false;
let audio = null;      // { context, node }
let muted = localStorage.getItem('vokemu-muted') === '1';
let capture = null;    // the tests' copy of the samples: { rate, chunks }
let lastAutoSave = 0;
let pad = null;        // the game controls' keys (gamepad, touch pad)

function status(text, isError) {
  const line = $('status');
  line.textContent = text;
  line.className = isError ? 'error' : '';
}

// ---- the machine, in its worker (vokemu-machine.js)

// Started first, so the module compiles while the page sets itself up.
const worker = new Worker(new URL('./vokemu-machine.js', import.meta.url), { type: 'module' });
const waiting = new Map();   // request id -> { resolve, reject }
let nextId = 1;

// The core's messages: 0 information, 1 warning, 2 error.
worker.onmessage = (e) => {
  const data = e.data;
  if (data.message) {
    status(decoderUtf8.decode(data.message), data.kind !== 0);
    return;
  }
  if (data.shown) {
    showRun(data.shown);
    return;
  }
  const request = waiting.get(data.id);
  waiting.delete(data.id);
  if (data.error !== undefined) request.reject(new Error(data.error));
  else request.resolve(data.result);
};
worker.onerror = (e) => {
  e.preventDefault();
  status(t('WebStartFailed', e.message || 'the machine\'s worker did not load'), true);
};

// An operation of the machine; the buffers in `handOver` move to the worker.
function call(op, args = [], handOver = []) {
  const id = nextId++;
  return new Promise((resolve, reject) => {
    waiting.set(id, { resolve, reject });
    worker.postMessage({ id, op, args }, handOver);
  });
}

// One whose answer nothing waits for (keys, the deck's buttons); requests keep
// their order, so it lands before the next frame.
function send(op, ...args) {
  call(op, args).catch((e) => status(e.message, true));
}

let limits = [0, 0, 0];   // the largest file to load, for the deck, decoded samples

// The whole machine state (no file in between): what the page keeps to resume
// and in its slots. Records kept by earlier versions of the page are .VokLVE
// files and load as files.
const stateBytes = () => call('saveState');

const StateMagic = new TextEncoder().encode('VokState');
function isState(bytes) {
  return bytes.length >= StateMagic.length && StateMagic.every((b, i) => bytes[i] === b);
}

function loadRecord(bytes, name) {
  if (!isState(bytes)) return call('load', [bytes, name]);
  return call('loadState', [bytes]);
}

// ---- picture

function draw(pixels) {
  image.data.set(pixels);
  ctx.putImageData(image, 0, 0);
}

// The picture drawn whole (after a load, or to compare pictures).
async function drawWhole() {
  draw(await call('picture', [true]));
}

// The picture's size and the bar's fold (vokemu-fit.js, put inside the page and
// run before its first paint, so nothing moves once the machine starts).
const { fitScreen, setControls, foldControlsIfNeeded } = window.vokemuLayout;

// ---- sound

async function startAudio() {
  if (audio || !window.AudioContext) return;
  const context = new AudioContext();
  audio = { context, node: null };
  try {
    await context.audioWorklet.addModule('vokemu-audio.js');
    const node = new AudioWorkletNode(context, 'vokemu-speaker', { outputChannelCount: [1] });
    node.connect(context.destination);
    audio.node = node;
    if (!capture) send('soundStart', context.sampleRate);
    // The machine's clock sends the samples to the worklet itself, from the
    // next frame on (so a line typed at once is heard).
    const channel = new MessageChannel();
    node.port.postMessage({ port: channel.port1 }, [channel.port1]);
    call('speaker', [channel.port2, listening()], [channel.port2]).catch((e) => status(e.message, true));
    if (context.state !== 'running') await context.resume();
  } catch (e) {
    status(t('WebNoSound', e.message), true);
  }
}

const listening = () => Boolean(audio && audio.node && !muted && !paused);

// Whether the machine renders its sound: someone listens, or the tests keep it.
function soundWanted() {
  return listening() || Boolean(capture);
}

// The clock's sound on or off as the page's switches say.
function updateSound() {
  if (ready) send('sound', listening());
}

// A run's sound, each frame's samples as made; what a pasted line made the
// speaker do comes whole (`keep`: it was made faster than real time, so the
// player keeps it rather than catching up).
function playSound(chunks) {
  const live = listening();
  for (const { keep, samples } of chunks) {
    if (capture) capture.chunks.push(samples.slice());
    if (live) audio.node.port.postMessage(keep ? { keep: samples } : samples, [samples.buffer]);
  }
}

function setMuted(on) {
  muted = on;
  localStorage.setItem('vokemu-muted', on ? '1' : '0');
  $('mute').textContent = on ? t('WebSoundOff') : t('WebSoundOn');
  if (audio && audio.node) audio.node.port.postMessage('flush');
  updateSound();
}

// ---- the clock

let pasteActive = false;   // a paste types (as the last run said)
let tapeLine = null;

// What a run brought back: the picture, the sound, the paste's progress, the deck's line.
function showRun(r) {
  if (r.picture) draw(r.picture);
  playSound(r.sound);
  if (pasteActive || r.paste.active) {
    const { done, total, active } = r.paste;
    $('pasteprogress').value = total ? done / total : 1;
    $('pasteprogress').hidden = !active;
    status(active ? t('WebTyping', done, total) : t('WebTyped', total));
    if (!active) saveSoon();
  }
  pasteActive = r.paste.active;
  showTapeStatus(r.tape);
}

// Up to n steps of the machine, each a frame or a slice of a paste's typing.
async function run(n, pasteMs, one) {
  if (pad) pad.pollGamepad();
  const r = await call('run', [{ n, pasteMs, one, sound: soundWanted(), full: false }]);
  showRun(r);
  return r;
}

// The worker's clock runs while the page is shown and not paused.
function updateClock() {
  if (ready && !manual) send('clock', !paused && !document.hidden);
}

// A gamepad is read once a display frame, from its first event until it goes.
let padPolling = false;
function pollPads() {
  if (!paused && !document.hidden && !pad.pollGamepad()) {
    padPolling = false;
    return;
  }
  requestAnimationFrame(pollPads);
}
function startPadPolling() {
  if (padPolling || manual) return;
  padPolling = true;
  requestAnimationFrame(pollPads);
}

function setPaused(on) {
  paused = on;
  $('pause').textContent = on ? t('WebResume') : t('WebPause');
  if (on) releaseHeldKeys();
  updateClock();
  updateSound();
}

// ---- snapshots kept in the browser

async function autoSave() {
  lastAutoSave = Date.now();
  if (!ready || pasteActive) return;
  const bytes = await stateBytes();
  if (bytes) await putSnapshot('auto', bytes);
}

// A second after the user last changed the machine (keys, files, a paste), so
// a tab the browser kills before its hide event is handled loses nothing.
let saveTimer = 0;
function saveSoon() {
  if (manual) return;
  clearTimeout(saveTimer);
  saveTimer = setTimeout(autoSave, 1000);
}

async function quickSave(slot) {
  const bytes = await stateBytes();
  if (!bytes) return;
  await putSnapshot('slot' + slot, bytes);
  status(t('WebSaved', slot));
}

async function quickLoad(slot) {
  const record = await getSnapshot('slot' + slot);
  if (!record) {
    status(t('WebSlotEmpty', slot), true);
    return;
  }
  if (await loadRecord(record.bytes, `slot${slot}.VokLVE`)) {
    await drawWhole();
    status(t('WebSlotLoaded', slot));
  }
}

function download(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// ---- files

function isTapeImage(bytes) {
  return new TextDecoder('latin1').decode(bytes.subarray(0, 9)) === 'LVOV/2.0/';
}

function isSoundName(name) {
  return /\.(wav|flac|ogg|mp3)$/i.test(name);
}

// The most a file may have for where it goes, as the core takes it: the
// loader's buffer, or the deck's largest recording. A larger one is refused
// before any of it is read or copied.
function sizeLimit(name, intoDeck) {
  return limits[intoDeck || isSoundName(name) ? 1 : 0];
}

function refuseSize(name, size, limit) {
  if (size <= limit) return false;
  status(t('WebTooLarge', name, limit), true);
  return true;
}

async function openFile(file, intoDeck) {
  if (refuseSize(file.name, file.size, sizeLimit(file.name, intoDeck))) return;
  await openBytes(new Uint8Array(await file.arrayBuffer()), file.name, intoDeck);
}

// A file by its contents: a recording or (for the deck) a tape image goes
// into the cassette deck, anything else to the loader.
async function openBytes(bytes, name, intoDeck) {
  const head = new TextDecoder('latin1').decode(bytes.subarray(0, 4));
  if (head === 'RIFF' || isSoundName(name)) {
    await insertSound(bytes, name);
  } else if (intoDeck && isTapeImage(bytes)) {
    if (await call('tapeInsert', [bytes, name], [bytes.buffer])) status(t('WebInDeck', name));
    await updateTapeStatus();
  } else if (await call('load', [bytes, name], [bytes.buffer])) {
    await drawWhole();
    status(t('WebLoaded', name));
    saveSoon();
  }
  canvas.focus();
}

// A recording goes into the cassette deck, decoded by the browser.
async function insertSound(bytes, name) {
  const context = new OfflineAudioContext(1, 1, 44100);
  let buffer;
  try {
    buffer = await context.decodeAudioData(bytes.buffer.slice(0));
  } catch (e) {
    status(t('WebNotSound', name), true);
    return;
  }
  if (refuseSize(name, buffer.length, limits[2])) return;
  const mono = new Float32Array(buffer.length);
  for (let c = 0; c < buffer.numberOfChannels; c++) {
    const data = buffer.getChannelData(c);
    for (let i = 0; i < mono.length; i++) mono[i] += data[i] / buffer.numberOfChannels;
  }
  if (await call('tapeSound', [mono, buffer.sampleRate, name], [mono.buffer])) status(t('WebInDeck', name));
  await updateTapeStatus();
}

// The deck's line (Windows-1251 bytes, null for no tape).
function showTapeStatus(bytes) {
  tapeLine = bytes;
  const text = bytes ? decoder1251.decode(bytes) : t('WebNoTape');
  if ($('tapestatus').textContent !== text) $('tapestatus').textContent = text;
}

async function updateTapeStatus() {
  showTapeStatus(await call('tapeStatus'));
}

// A file of this site by its address, read no further than its limit allows.
async function fetchBytes(url, name, limit) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(t('WebFetchFailed', name, `${response.status} ${response.statusText}`));
  const told = Number(response.headers.get('Content-Length'));
  if (told && refuseSize(name, told, limit)) return null;
  const reader = response.body.getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (refuseSize(name, size, limit)) {
      reader.cancel();
      return null;
    }
    parts.push(value);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

// A recording or tape image of the address goes into the deck, a program,
// dump or snapshot to the loader.
async function fetchAndLoad(url, name = decodeURIComponent(new URL(url).pathname.split('/').pop())) {
  const intoDeck = isSoundName(name);
  const bytes = await fetchBytes(url, name, sizeLimit(name, intoDeck));
  if (bytes) await openBytes(bytes, name, intoDeck);
}

async function listSamples() {
  try {
    const names = await (await fetch('software/index.json')).json();
    const list = $('samples');
    for (const name of names) {
      const option = document.createElement('option');
      option.value = 'software/' + name;
      option.textContent = name;
      list.appendChild(option);
    }
  } catch (e) {
    // A site without samples still plays.
  }
}

// ---- keys

const heldKeys = new Set();
let naturalTyping = localStorage.getItem('vokemu-natural') !== '0';

// Windows-1251 bytes of the characters above ASCII, for the characters keys give.
const cp1251 = new Map();
for (let b = 0x80; b < 0x100; b++) cp1251.set(decoder1251.decode(new Uint8Array([b])), b);

// The character a key event gives, as Windows-1251 (0: none, a dead key's
// first half, or under Ctrl or Alt alone, which go by position); 0x98
// (unassigned in 1251) for a character 1251 lacks, which types nothing.
function typedChar(event) {
  const key = event.key || '';
  if ([...key].length !== 1 || event.ctrlKey !== event.altKey) return 0;
  const cp = key.codePointAt(0);
  if (cp < 0x20 || cp === 0x7f) return 0;
  if (cp < 0x80) return cp;
  return cp1251.get(key) || 0x98;
}

function setNaturalTyping(on, kept = true) {
  naturalTyping = on;
  if (kept) localStorage.setItem('vokemu-natural', on ? '1' : '0');
  $('natural').checked = on;
  heldKeys.clear();
  if (ready) send('naturalTyping', on);
}

function keyEvent(event, down) {
  if (event.target && (event.target.tagName === 'TEXTAREA' || event.target.tagName === 'INPUT' ||
                       event.target.tagName === 'SELECT')) return;
  const vk = virtualKeyOf(event);
  if (!vk) return;
  if (down) startAudio();
  // The window's own keys: Pause and Delete pause, Menu switches fullscreen.
  if (vk === 0x13 || vk === 0x2e || vk === 0x5d) {
    event.preventDefault();
    if (down && !event.repeat) {
      if (vk === 0x5d) toggleFullscreen();
      else setPaused(!paused);
    }
    return;
  }
  event.preventDefault();
  if (event.key === 'Dead') return;  // the next key brings the composed character
  // A held key's repeats type its character again in natural typing.
  if (paused || (event.repeat && !(naturalTyping && typedChar(event)))) return;
  if (down) heldKeys.add(vk);
  else heldKeys.delete(vk);
  send('typeKey', vk, down, down ? typedChar(event) : 0);
  if (!down) saveSoon();
}

function releaseHeldKeys() {
  heldKeys.clear();
  if (pad) pad.forget();
  if (ready) send('releaseKeys');
}

// Both arrangements are built; the style sheet shows the one that fits the width.
// A key shows both its characters (Latin and Cyrillic, or with and without Shift).
function buildScreenKeyboard() {
  for (const [name, rows] of Object.entries(ScreenKeyLayouts)) {
    const keys = document.createElement('div');
    keys.className = 'keys ' + name;
    buildScreenKeys(keys, rows);
    $('keyboard').appendChild(keys);
  }
}

let shiftLatched = false;

function buildScreenKeys(board, rows) {
  for (const row of rows) {
    const line = document.createElement('div');
    line.className = 'keyrow';
    for (const [label, vk, kind, columns] of row) {
      const key = document.createElement('button');
      const [first, second] = label.length > 1 && label.split(' ').length === 2 ? label.split(' ') : [label];
      key.append(first);
      if (second) {
        const alt = document.createElement('span');
        alt.className = 'alt';
        alt.textContent = second;
        key.append(alt);
      }
      key.setAttribute('aria-label', label);
      key.dataset.key = label;
      key.className = 'key' + (kind === 'toggle' ? ' toggle' : '');
      key.style.flexGrow = columns;
      key.tabIndex = -1;
      const press = (e) => {
        e.preventDefault();
        startAudio();
        if (kind === 'toggle') {
          shiftLatched = !shiftLatched;
          for (const k of document.querySelectorAll('.key.toggle')) k.classList.toggle('down', shiftLatched);
          send('key', vk, shiftLatched);
          return;
        }
        key.classList.add('down');
        send('key', vk, true);
      };
      const release = (e) => {
        if (kind === 'toggle' || !key.classList.contains('down')) return;
        e.preventDefault();
        key.classList.remove('down');
        send('key', vk, false);
      };
      key.addEventListener('pointerdown', press);
      key.addEventListener('pointerup', release);
      key.addEventListener('pointerleave', release);
      key.addEventListener('pointercancel', release);
      line.appendChild(key);
    }
    board.appendChild(line);
  }
}

function toggleFullscreen() {
  const box = $('stage');
  if (document.fullscreenElement) document.exitFullscreen();
  else if (box.requestFullscreen) box.requestFullscreen();
}

// ---- start

async function start() {
  applyTexts();
  $('pause').textContent = t('WebPause');
  const started = await call('start', [{ language: languageNumber() }]);
  ready = true;
  limits = started.limits;
  pad = new PadKeys((vk, down) => send('key', vk, down));
  languageSelector($('language'), () => {
    send('language', languageNumber());
    setMuted(muted);
    $('pause').textContent = paused ? t('WebResume') : t('WebPause');
    showTapeStatus(tapeLine);
    fitScreen();
  });
  draw(started.picture);
  setMuted(muted);
  // The rest of the start in short tasks of its own.
  await nextTask();
  await listSamples();

  if (!fresh && !manual) {
    try {
      const record = await getSnapshot('auto');
      if (record && await loadRecord(record.bytes, 'auto.VokLVE')) {
        await drawWhole();
        status(t('WebResumed'));
      }
    } catch (e) {
      status(t('WebKeptUnreadable', e.message), true);
    }
  }
  const tape = params.get('tape');
  if (tape) {
    // Only a file of this site: a relative path without a scheme or host.
    const url = new URL(tape, location.href);
    if (url.origin !== location.origin) status(t('WebOtherSite', tape), true);
    else await fetchAndLoad(url.href, tape).catch((e) => status(e.message, true));
  }
  lastAutoSave = Date.now();
  await nextTask();

  // ?typing=position: this visit types by position, the kept choice stays.
  if (params.get('typing') === 'position') setNaturalTyping(false, false);
  else setNaturalTyping(naturalTyping, false);
  $('natural').addEventListener('change', (e) => setNaturalTyping(e.target.checked));
  window.addEventListener('keydown', (e) => keyEvent(e, true));
  window.addEventListener('keyup', (e) => keyEvent(e, false));
  window.addEventListener('blur', releaseHeldKeys);
  document.addEventListener('pointerdown', () => startAudio(), { once: true });
  // Hidden: the machine stops with the page's frames; its state is kept.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      releaseHeldKeys();
      if (!manual) autoSave();
    }
    updateClock();
  });
  window.addEventListener('pagehide', () => {
    if (!manual) autoSave();
  });

  $('open').addEventListener('click', () => $('file').click());
  $('file').addEventListener('change', async (e) => {
    for (const f of e.target.files) await openFile(f, false);
    e.target.value = '';
  });
  $('tapeopen').addEventListener('click', () => $('tapefile').click());
  $('tapefile').addEventListener('change', async (e) => {
    for (const f of e.target.files) await openFile(f, true);
    e.target.value = '';
  });
  const deck = (command) => {
    send('tapeCommand', command);
    updateTapeStatus().catch((e) => status(e.message, true));
  };
  $('play').addEventListener('click', () => deck(1));
  $('stop').addEventListener('click', () => deck(0));
  $('rewind').addEventListener('click', () => deck(2));
  // A file dropped anywhere on the page loads; the deck takes what is dropped on it.
  const dropping = (on) => document.body.classList.toggle('drop', on);
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    dropping(true);
  });
  document.addEventListener('dragleave', (e) => {
    if (!e.relatedTarget) dropping(false);
  });
  document.addEventListener('drop', async (e) => {
    e.preventDefault();
    dropping(false);
    const intoDeck = Boolean(e.target.closest && e.target.closest('#deck'));
    for (const f of e.dataTransfer.files) await openFile(f, intoDeck);
  });
  $('pastego').addEventListener('click', async () => {
    const text = $('pastetext').value;
    if (!text) return;
    canvas.focus();
    if (await call('paste', [new TextEncoder().encode(text)]) > 0) pasteActive = true;
  });
  $('pause').addEventListener('click', () => setPaused(!paused));
  $('mute').addEventListener('click', () => {
    startAudio();
    setMuted(!muted);
  });
  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('download').addEventListener('click', async () => {
    const bytes = await call('snapshot');
    if (bytes) download(bytes, 'vokemu.VokLVE');
  });
  for (let slot = 1; slot <= 4; slot++) {
    $('save' + slot).addEventListener('click', () => quickSave(slot));
    $('load' + slot).addEventListener('click', () => quickLoad(slot));
  }
  $('samples').addEventListener('change', async (e) => {
    if (e.target.value) await fetchAndLoad(new URL(e.target.value, location.href).href).catch((x) => status(x.message, true));
    e.target.value = '';
    canvas.focus();
  });
  // The keyboard and the game pad sit under the picture, which shrinks by a
  // factor if it must so that both stay in view.
  // Each is built when first shown, so the page's start stays short.
  const builders = {
    keyboard: buildScreenKeyboard,
    touchpad: () => buildTouchPad($('touchpad'), pad),
  };
  const showUnder = (id, button) => {
    const on = $(id).hidden;
    if (builders[id]) {
      builders[id]();
      delete builders[id];
    }
    $(id).hidden = !on;
    $(button).setAttribute('aria-pressed', String(on));
    foldControlsIfNeeded();
    if (on) window.scrollTo(0, 0);
  };
  $('keyboardtoggle').addEventListener('click', () => showUnder('keyboard', 'keyboardtoggle'));
  $('padtoggle').addEventListener('click', () => showUnder('touchpad', 'padtoggle'));
  $('menu').addEventListener('click', () => setControls($('controls').hidden));
  $('bindings').closest('details').addEventListener('toggle', () => {
    if (!$('bindings').firstChild) buildBindingForm($('bindings'), pad);
  });

  // What the tests drive: exact frames, the picture and the sound samples.
  // What the tests drive: exact frames, the picture and the sound samples.
  window.vokemu = {
    // n steps, each a frame or (while a paste types) the whole paste.
    async frames(n) {
      return (await run(n, 1e9, false)).frame;
    },
    async finishPaste() {
      showRun(await call('finishPaste'));
    },
    // What the ROM printed lately, as text (its KOI-7 Latin is ASCII).
    async printed() {
      return new TextDecoder('latin1').decode(await call('printed'));
    },
    async captureSound(rate) {
      capture = { rate, chunks: [] };
      await call('soundStart', [rate]);
    },
    capturedSound() {
      const total = capture.chunks.reduce((s, c) => s + c.length, 0);
      const all = new Int16Array(total);
      let at = 0;
      for (const c of capture.chunks) {
        all.set(c, at);
        at += c.length;
      }
      return Array.from(all);
    },
    // The size of the machine's memory (a refused file must not grow it).
    memory: () => call('memory'),
    saveNow: autoSave,
    ready: true,
  };
  document.body.dataset.ready = '1';
  updateClock();
  if (!manual) {
    // The browser tells of a gamepad once it is used; until then none is read.
    window.addEventListener('gamepadconnected', startPadPolling);
    setInterval(() => {
      if (!paused && !document.hidden && Date.now() - lastAutoSave > AutoSaveMs) autoSave();
    }, 1000);
  }
  await nextTask();
  registerWorker();
}

// The service worker keeps the site for offline visits; a new build's worker
// takes over at once, and the next start runs the new build.
function registerWorker() {
  if (!('serviceWorker' in navigator)) return;
  const hadWorker = Boolean(navigator.serviceWorker.controller);
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (hadWorker) status(t('WebNewVersion'));
  });
  navigator.serviceWorker.register('vokemu-sw.js').catch((e) => status(t('WebOfflineOff', e.message), true));
}

start().catch((e) => status(t('WebStartFailed', e.message), true));
