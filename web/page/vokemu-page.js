// The page: the machine's module, its clock, keys, files, sound and the
// snapshots kept across visits.
import createVokemu from './vokemu.js';
import { virtualKeyOf, ScreenKeyRows } from './vokemu-keys.js';
import { putSnapshot, getSnapshot } from './vokemu-store.js';
import { t, applyTexts, languageSelector, languageNumber } from './vokemu-language.js';

const FrameMs = 20;            // the machine's own 50 frames a second
const MostFramesPerTick = 5;   // after a stall the clock catches up this far, then lets go
const AutoSaveMs = 60000;
const PasteSliceMs = 12;       // typing time per page frame, so the page keeps painting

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

let M = null;
let paused = false;
let audio = null;      // { context, node }
let muted = localStorage.getItem('vokemu-muted') === '1';
let capture = null;    // the tests' copy of the samples: { rate, chunks }
let lastAutoSave = 0;

function status(text, isError) {
  const line = $('status');
  line.textContent = text;
  line.className = isError ? 'error' : '';
}

// ---- the module's calls, with bytes in and out through its heap

function withBytes(bytes, fn) {
  const p = M._vok_alloc(bytes.length);
  M.HEAPU8.set(bytes, p);
  try {
    return fn(p, bytes.length);
  } finally {
    M._vok_free(p);
  }
}

function withString(text, fn) {
  return withBytes(new TextEncoder().encode(text + '\0'), (p) => fn(p));
}

function resultBytes(size) {
  const p = M._vok_buffer();
  return M.HEAPU8.slice(p, p + size);
}

function loadBytes(bytes, name) {
  return withString(name, (np) => withBytes(bytes, (p, n) => M._vok_load(p, n, np))) === 1;
}

function snapshotBytes() {
  const size = M._vok_snapshot();
  return size > 0 ? resultBytes(size) : null;
}

// The whole machine state (no file in between): what the page keeps to resume
// and in its slots. Records kept by earlier versions of the page are .VokLVE
// files and load as files.
function stateBytes() {
  const size = M._vok_save_state();
  return size > 0 ? resultBytes(size) : null;
}

const StateMagic = new TextEncoder().encode('VokState');
function isState(bytes) {
  return bytes.length >= StateMagic.length && StateMagic.every((b, i) => bytes[i] === b);
}

function loadRecord(bytes, name) {
  if (!isState(bytes)) return loadBytes(bytes, name);
  return withBytes(bytes, (p, n) => M._vok_load_state(p, n)) === 1;
}

// ---- picture

function draw(full) {
  const p = full ? M._vok_picture_full() : M._vok_picture();
  image.data.set(M.HEAPU8.subarray(p, p + 256 * 256 * 4));
  ctx.putImageData(image, 0, 0);
}

// The largest whole factor that fits, so every Lvov pixel is a square of
// equal screen pixels.
function fitScreen() {
  const box = $('screenbox');
  const full = document.fullscreenElement === box;
  const w = full ? window.innerWidth : box.clientWidth;
  const h = full ? window.innerHeight : Math.max(256, window.innerHeight - 200);
  const dpr = window.devicePixelRatio || 1;
  const factor = Math.max(1, Math.floor(Math.min(w, h) * dpr / 256));
  const css = (256 * factor) / dpr;
  canvas.style.width = canvas.style.height = css + 'px';
}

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
    if (!capture) M._vok_sound_start(context.sampleRate);
    if (context.state !== 'running') await context.resume();
  } catch (e) {
    status(t('WebNoSound', e.message), true);
  }
}

function soundFrame() {
  const live = audio && audio.node && !muted && !paused;
  if (!live && !capture) {
    M._vok_sound_skip();
    return;
  }
  const p = M._vok_sound();
  const n = M._vok_sound_count();
  const samples = M.HEAP16.slice(p >> 1, (p >> 1) + n);
  if (capture) capture.chunks.push(samples.slice());
  if (live) audio.node.port.postMessage(samples, [samples.buffer]);
}

function setMuted(on) {
  muted = on;
  localStorage.setItem('vokemu-muted', on ? '1' : '0');
  $('mute').textContent = on ? t('WebSoundOff') : t('WebSoundOn');
  if (audio && audio.node) audio.node.port.postMessage('flush');
}

// ---- the clock

function runFrame() {
  M._vok_frame();
  soundFrame();
}

function pasting() {
  return M._vok_paste_done() === 0;
}

function pasteTick() {
  const done = M._vok_paste_step(PasteSliceMs);
  const total = M._vok_paste_total();
  $('pasteprogress').value = total ? done / total : 1;
  $('pasteprogress').hidden = !pasting();
  status(pasting() ? t('WebTyping', done, total) : t('WebTyped', total));
  if (!pasting()) saveSoon();
}

let lastTime = null;
let owed = 0;

function tick(time) {
  requestAnimationFrame(tick);
  if (lastTime === null) lastTime = time;
  const elapsed = time - lastTime;
  lastTime = time;
  if (paused || document.hidden) return;
  if (pasting()) {
    pasteTick();
    draw(false);
    return;
  }
  // The display's rate does not matter: frames run as the machine's time is owed.
  owed += elapsed;
  let frames = 0;
  while (owed >= FrameMs && frames < MostFramesPerTick) {
    runFrame();
    owed -= FrameMs;
    frames++;
  }
  if (owed >= FrameMs) owed = 0;
  if (frames) draw(false);
  updateTapeStatus();
  if (Date.now() - lastAutoSave > AutoSaveMs) autoSave();
}

function setPaused(on) {
  paused = on;
  $('pause').textContent = on ? t('WebResume') : t('WebPause');
  if (on) M._vok_release_keys();
  owed = 0;
  lastTime = null;
}

// ---- snapshots kept in the browser

async function autoSave() {
  lastAutoSave = Date.now();
  if (!M || pasting()) return;
  const bytes = stateBytes();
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
  const bytes = stateBytes();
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
  if (loadRecord(record.bytes, `slot${slot}.VokLVE`)) {
    draw(true);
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

async function openFile(file, intoDeck) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const head = new TextDecoder('latin1').decode(bytes.subarray(0, 4));
  if (head === 'RIFF' || /\.(wav|flac|ogg|mp3)$/i.test(file.name)) {
    await insertSound(bytes, file.name);
  } else if (intoDeck && isTapeImage(bytes)) {
    const ok = withString(file.name, (np) => withBytes(bytes, (p, n) => M._vok_tape_insert(p, n, np)));
    if (ok) status(t('WebInDeck', file.name));
    updateTapeStatus();
  } else if (loadBytes(bytes, file.name)) {
    draw(true);
    status(t('WebLoaded', file.name));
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
  const mono = new Float32Array(buffer.length);
  for (let c = 0; c < buffer.numberOfChannels; c++) {
    const data = buffer.getChannelData(c);
    for (let i = 0; i < mono.length; i++) mono[i] += data[i] / buffer.numberOfChannels;
  }
  const ok = withString(name, (np) =>
    withBytes(new Uint8Array(mono.buffer), (p) =>
      M._vok_tape_insert_sound(p, mono.length, buffer.sampleRate, np)));
  if (ok) status(t('WebInDeck', name));
  updateTapeStatus();
}

function updateTapeStatus() {
  const n = M._vok_tape_status();
  const text = n ? decoder1251.decode(resultBytes(n)) : t('WebNoTape');
  if ($('tapestatus').textContent !== text) $('tapestatus').textContent = text;
}

async function fetchAndLoad(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(t('WebFetchFailed', url, `${response.status} ${response.statusText}`));
  const bytes = new Uint8Array(await response.arrayBuffer());
  const name = url.split('/').pop();
  if (!loadBytes(bytes, name)) return false;
  draw(true);
  status(t('WebLoaded', name));
  return true;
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
  if (paused || event.repeat) return;
  if (down) heldKeys.add(vk);
  else heldKeys.delete(vk);
  M._vok_key(vk, down ? 1 : 0);
  if (!down) saveSoon();
}

function releaseHeldKeys() {
  heldKeys.clear();
  if (M) M._vok_release_keys();
}

function buildScreenKeyboard() {
  const board = $('keyboard');
  let shiftLatched = false;
  for (const row of ScreenKeyRows) {
    const line = document.createElement('div');
    line.className = 'keyrow';
    for (const [label, vk, kind] of row) {
      const key = document.createElement('button');
      key.textContent = label;
      key.className = 'key' + (kind === 'wide' ? ' wide' : '');
      key.tabIndex = -1;
      const press = (e) => {
        e.preventDefault();
        startAudio();
        if (kind === 'toggle') {
          shiftLatched = !shiftLatched;
          key.classList.toggle('down', shiftLatched);
          M._vok_key(vk, shiftLatched ? 1 : 0);
          return;
        }
        key.classList.add('down');
        M._vok_key(vk, 1);
      };
      const release = (e) => {
        if (kind === 'toggle' || !key.classList.contains('down')) return;
        e.preventDefault();
        key.classList.remove('down');
        M._vok_key(vk, 0);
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
  const box = $('screenbox');
  if (document.fullscreenElement) document.exitFullscreen();
  else if (box.requestFullscreen) box.requestFullscreen();
}

// ---- start

// The core's messages: 0 information, 1 warning, 2 error.
function onMessage(bytes, kind) {
  status(decoderUtf8.decode(bytes), kind !== 0);
}

async function start() {
  applyTexts();
  $('pause').textContent = t('WebPause');
  M = await createVokemu({ onVokMessage: onMessage });
  M._vok_set_language(languageNumber());
  M._vok_start();
  languageSelector($('language'), () => {
    M._vok_set_language(languageNumber());
    setMuted(muted);
    $('pause').textContent = paused ? t('WebResume') : t('WebPause');
    updateTapeStatus();
  });
  draw(true);
  fitScreen();
  buildScreenKeyboard();
  setMuted(muted);
  await listSamples();

  if (!fresh && !manual) {
    try {
      const record = await getSnapshot('auto');
      if (record && loadRecord(record.bytes, 'auto.VokLVE')) {
        draw(true);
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
    else await fetchAndLoad(url.href).catch((e) => status(e.message, true));
  }
  lastAutoSave = Date.now();

  window.addEventListener('keydown', (e) => keyEvent(e, true));
  window.addEventListener('keyup', (e) => keyEvent(e, false));
  window.addEventListener('blur', releaseHeldKeys);
  window.addEventListener('resize', fitScreen);
  document.addEventListener('fullscreenchange', fitScreen);
  document.addEventListener('pointerdown', () => startAudio(), { once: true });
  // Hidden: the machine stops with the page's frames; its state is kept.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      releaseHeldKeys();
      if (!manual) autoSave();
    }
    lastTime = null;
    owed = 0;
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
    M._vok_tape_command(command);
    updateTapeStatus();
  };
  $('play').addEventListener('click', () => deck(1));
  $('stop').addEventListener('click', () => deck(0));
  $('rewind').addEventListener('click', () => deck(2));
  const box = $('screenbox');
  box.addEventListener('dragover', (e) => {
    e.preventDefault();
    box.classList.add('drop');
  });
  box.addEventListener('dragleave', () => box.classList.remove('drop'));
  box.addEventListener('drop', async (e) => {
    e.preventDefault();
    box.classList.remove('drop');
    for (const f of e.dataTransfer.files) await openFile(f, false);
  });
  $('pastego').addEventListener('click', () => {
    const text = $('pastetext').value;
    if (!text) return;
    withBytes(new TextEncoder().encode(text), (p, n) => M._vok_paste(p, n));
    canvas.focus();
  });
  $('pause').addEventListener('click', () => setPaused(!paused));
  $('mute').addEventListener('click', () => {
    startAudio();
    setMuted(!muted);
  });
  $('fullscreen').addEventListener('click', toggleFullscreen);
  $('download').addEventListener('click', () => {
    const bytes = snapshotBytes();
    if (bytes) download(bytes, 'vokemu.VokLVE');
  });
  for (let slot = 1; slot <= 4; slot++) {
    $('save' + slot).addEventListener('click', () => quickSave(slot));
    $('load' + slot).addEventListener('click', () => quickLoad(slot));
  }
  $('samples').addEventListener('change', async (e) => {
    if (e.target.value) await fetchAndLoad(e.target.value).catch((x) => status(x.message, true));
    e.target.value = '';
    canvas.focus();
  });
  $('keyboardtoggle').addEventListener('click', () => {
    $('keyboard').hidden = !$('keyboard').hidden;
  });

  // What the tests drive: exact frames, the picture and the sound samples.
  window.vokemu = {
    module: M,
    frames(n) {
      for (let i = 0; i < n; i++) {
        if (pasting()) M._vok_paste_step(1e9);
        else runFrame();
      }
      draw(false);
      updateTapeStatus();
      return M._vok_frame_counter();
    },
    finishPaste() {
      while (pasting()) M._vok_paste_step(1e9);
    },
    captureSound(rate) {
      M._vok_sound_start(rate);
      capture = { rate, chunks: [] };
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
    saveNow: autoSave,
    frameCounter: () => M._vok_frame_counter(),
    ready: true,
  };
  document.body.dataset.ready = '1';
  if (!manual) requestAnimationFrame(tick);
}

start().catch((e) => status(t('WebStartFailed', e.message), true));
