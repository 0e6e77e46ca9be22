// The machine in a worker of its own: the module's compilation, the ROM's
// start-up, the clock and every frame run here, so the page's own thread only
// draws what changed and answers. The page sends { id, op, args } and gets
// { id, result } (or { id, error }) back in order; the core's messages come as
// { message, kind }, what the clock changed as { shown }. The speaker's samples
// go straight to the page's audio worklet through a port it hands over.
import createVokemu from './vokemu.js';

const FrameMs = 20;            // the machine's own 50 frames a second
const MostFramesPerTick = 5;   // after a stall the clock catches up this far, then lets go
const TickMs = 10;             // how often the clock looks at the time
const PasteSliceMs = 8;        // typing time per tick, so keys and pictures still pass

let M = null;

// ---- bytes in and out through the module's heap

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

const sized = (size) => (size > 0 ? resultBytes(size) : null);

// The picture (R, G, B, 255 bytes) if it differs from the one last sent, else
// null: a still screen costs the page nothing. `full` draws it whole and sends it.
let lastSent = null;
function changedPicture(full) {
  const p = full ? M._vok_picture_full() : M._vok_picture();
  const now = new Uint32Array(M.HEAPU8.buffer, p, 256 * 256);
  if (lastSent && !full) {
    let same = true;
    for (let i = 0; i < now.length; i++) {
      if (now[i] !== lastSent[i]) {
        same = false;
        break;
      }
    }
    if (same) return null;
  }
  lastSent = now.slice();
  return new Uint8Array(lastSent.buffer.slice(0));
}

// ---- frames, typing and their sound

const pasting = () => M._vok_paste_done() === 0;

// A frame's samples, or time moving on without them when nobody listens.
function frameSound(chunks, sound) {
  if (!sound) {
    M._vok_sound_skip();
    return;
  }
  const p = M._vok_sound();
  chunks.push({ keep: false, samples: M.HEAP16.slice(p >> 1, (p >> 1) + M._vok_sound_count()) });
}

// What a pasted line made the speaker do, to be queued whole (it was made
// faster than real time, so the player keeps it rather than catching up).
function pasteSound(chunks) {
  const n = M._vok_sound_count();
  if (!n) return;
  const p = M._vok_sound_samples();
  chunks.push({ keep: true, samples: M.HEAP16.slice(p >> 1, (p >> 1) + n) });
}

let pasteDone = 0;   // characters typed of the paste

function pasteStep(ms, chunks) {
  pasteDone = M._vok_paste_step(ms);
  pasteSound(chunks);
}

// What the page shows after a run: the picture, the sound made, the paste's
// progress and the deck's line.
function report(chunks, draw, full) {
  const out = {
    sound: chunks,
    paste: { done: pasting() ? pasteDone : M._vok_paste_total(), total: M._vok_paste_total(), active: pasting() },
    tape: sized(M._vok_tape_status()),
    frame: M._vok_frame_counter(),
  };
  if (draw) out.picture = changedPicture(full);
  return out;
}

// ---- the clock (not in the tests' manual mode, which steps frames itself)

let clock = null;        // { last, owed } while it runs
let clockTimer = 0;
let speaker = null;      // the audio worklet's port
let live = false;        // someone listens: samples go to the speaker
const shown = { tape: '', pasting: false };

function speak(chunks) {
  if (!speaker) return;
  for (const { keep, samples } of chunks) speaker.postMessage(keep ? { keep: samples } : samples, [samples.buffer]);
}

function clockTick() {
  if (!clock) return;
  const now = performance.now();
  const elapsed = now - clock.last;
  clock.last = now;
  const chunks = [];
  let frames = 0;
  if (pasting()) {
    pasteStep(PasteSliceMs, chunks);
    frames = 1;
  } else {
    // The timer's rate does not matter: frames run as the machine's time is owed.
    clock.owed += elapsed;
    frames = Math.min(Math.floor(clock.owed / FrameMs), MostFramesPerTick);
    clock.owed -= frames * FrameMs;
    if (clock.owed >= FrameMs) clock.owed = 0;
    for (let i = 0; i < frames; i++) {
      M._vok_frame();
      frameSound(chunks, live && speaker);
    }
  }
  if (live) speak(chunks);
  // The page hears only of what it shows that changed.
  const out = report([], frames > 0, false);
  const tape = out.tape ? String.fromCharCode(...out.tape) : '';
  const typing = out.paste.active || shown.pasting;
  shown.pasting = out.paste.active;
  if (!out.picture && tape === shown.tape && !typing) return;
  shown.tape = tape;
  postMessage({ shown: out }, transfers(out));
}

function setClock(on) {
  clearInterval(clockTimer);
  clock = null;
  if (!on) return;
  clock = { last: performance.now(), owed: 0 };
  // A tick waits its turn behind the page's requests; a slow one is not queued twice.
  let queued = false;
  clockTimer = setInterval(() => {
    if (queued) return;
    queued = true;
    queue = queue.then(() => {
      queued = false;
      clockTick();
    }).catch((e) => postMessage({ message: new TextEncoder().encode(String(e)), kind: 2 }));
  }, TickMs);
}

const ops = {
  async start({ language }) {
    M = await createVokemu({
      onVokMessage: (bytes, kind) => postMessage({ message: bytes, kind }),
    });
    M._vok_set_language(language);
    M._vok_start();
    while (M._vok_start_rom(1e9) > 0);
    return { limits: [0, 1, 2].map((k) => M._vok_limit(k)), picture: changedPicture(true) };
  },
  language: (n) => M._vok_set_language(n),
  key: (vk, down) => M._vok_key(vk, down ? 1 : 0),
  typeKey: (vk, down, ch) => M._vok_type_key(vk, down ? 1 : 0, ch),
  naturalTyping: (on) => M._vok_natural_typing(on ? 1 : 0),
  releaseKeys: () => M._vok_release_keys(),
  soundStart: (rate) => M._vok_sound_start(rate),
  speaker: (port, on) => {
    speaker = port;
    live = on;
  },
  sound: (on) => {
    live = on;
  },
  clock: (on) => setClock(on),

  // Up to n steps, each a frame or (while a paste types) a slice of typing of
  // pasteMs; `one` stops after a slice, as the page's clock gives typing its
  // own ticks.
  run({ n, pasteMs, one, sound, full }) {
    const chunks = [];
    let ran = false;
    for (let i = 0; i < n; i++) {
      ran = true;
      if (pasting()) {
        pasteStep(pasteMs, chunks);
        if (one) break;
      } else {
        M._vok_frame();
        frameSound(chunks, sound);
      }
    }
    return report(chunks, ran || full, full);
  },
  finishPaste() {
    const chunks = [];
    while (pasting()) pasteStep(1e9, chunks);
    return report(chunks, false, false);
  },
  paste(bytes) {
    pasteDone = 0;
    return withBytes(bytes, (p, n) => M._vok_paste(p, n));
  },

  load: (bytes, name) => withString(name, (np) => withBytes(bytes, (p, n) => M._vok_load(p, n, np))) === 1,
  loadState: (bytes) => withBytes(bytes, (p, n) => M._vok_load_state(p, n)) === 1,
  saveState: () => sized(M._vok_save_state()),
  snapshot: () => sized(M._vok_snapshot()),
  tapeInsert: (bytes, name) => withString(name, (np) => withBytes(bytes, (p, n) => M._vok_tape_insert(p, n, np))) === 1,
  tapeSound: (mono, rate, name) => withString(name, (np) => withBytes(new Uint8Array(mono.buffer), (p) =>
    M._vok_tape_insert_sound(p, mono.length, rate, np))) === 1,
  tapeCommand: (command) => M._vok_tape_command(command),
  tapeStatus: () => sized(M._vok_tape_status()),
  picture: () => changedPicture(true),
  printed: () => resultBytes(M._vok_printed()),
  memory: () => M.HEAPU8.length,
};

// The buffers a result carries, handed over rather than copied.
function transfers(value, list = []) {
  if (value instanceof Uint8Array || value instanceof Int16Array) list.push(value.buffer);
  else if (Array.isArray(value)) for (const v of value) transfers(v, list);
  else if (value && typeof value === 'object') for (const v of Object.values(value)) transfers(v, list);
  return list;
}

// One request at a time, in the order sent: the start's wait for the module
// holds back what came after it.
let queue = Promise.resolve();
self.onmessage = (e) => {
  const { id, op, args } = e.data;
  queue = queue.then(async () => {
    try {
      if (!ops[op]) throw new Error(`no operation ${op}`);
      if (!M && op !== 'start') throw new Error('the machine has not started');
      const result = await ops[op](...args);
      postMessage({ id, result }, transfers(result));
    } catch (error) {
      postMessage({ id, error: error && error.message ? error.message : String(error) });
    }
  });
};
