// Game controls: a gamepad through the Gamepad API and the touch pad on the
// page, both bound to Lvov keys as the desktop window binds its gamepad
// (the cursor keys, Space, Enter), rebindable and kept in the browser.
import { BindableKeys } from './vokemu-keys.js';
import { t } from './vokemu-language.js';

// The desktop's controls and their default keys (Windows virtual-key codes).
export const PadControls = ['Up', 'Down', 'Left', 'Right', 'A', 'B', 'Start'];
const DefaultBindings = { Up: 0x26, Down: 0x28, Left: 0x25, Right: 0x27, A: 0x20, B: 0x0d, Start: 0x0d };
const StorageKey = 'vokemu-pad';
// A stick counts as pushed half way, as in the window.
const StickThreshold = 0.5;

export function loadBindings() {
  const bindings = { ...DefaultBindings };
  try {
    const kept = JSON.parse(localStorage.getItem(StorageKey) || '{}');
    for (const c of PadControls) {
      const vk = kept[c];
      if (Number.isInteger(vk) && vk >= 0 && vk < 256) bindings[c] = vk;
    }
  } catch (e) {
    // Unreadable settings: the defaults.
  }
  return bindings;
}

function saveBindings(bindings) {
  localStorage.setItem(StorageKey, JSON.stringify(bindings));
}

// Presses and releases for each control as it changes, whatever drives it;
// `key(vk, down)` reaches the machine. A key held by two controls (B and Start
// are both Enter) goes up when the last of them lets go.
export class PadKeys {
  constructor(key) {
    this.key = key;
    this.bindings = loadBindings();
    this.down = new Map();   // source -> Set of controls held
  }

  set(source, control, on) {
    let held = this.down.get(source);
    if (!held) this.down.set(source, (held = new Set()));
    if (held.has(control) === on) return;
    const vk = this.bindings[control];
    const before = this.holds(vk);
    if (on) held.add(control);
    else held.delete(control);
    const after = this.holds(vk);
    if (vk && before !== after) this.key(vk, after);
  }

  holds(vk) {
    for (const held of this.down.values()) for (const c of held) if (this.bindings[c] === vk) return true;
    return false;
  }

  releaseAll() {
    for (const [source, held] of this.down) for (const c of [...held]) this.set(source, c, false);
  }

  // The machine's keys were all let go (a pause, the page hidden): a control
  // still held presses its key again at the next change or poll.
  forget() {
    this.down.clear();
  }

  bind(control, vk) {
    this.releaseAll();
    this.bindings[control] = vk;
    saveBindings(this.bindings);
  }

  reset() {
    this.releaseAll();
    this.bindings = { ...DefaultBindings };
    localStorage.removeItem(StorageKey);
  }

  // The first connected gamepad, read once a frame: the standard mapping's
  // d-pad (buttons 12 to 15) or the left stick, A (0), B (1) and Start (9).
  pollGamepad() {
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    const pad = Array.from(pads || []).find((p) => p && p.connected);
    if (!pad) {
      if (this.down.has('gamepad')) for (const c of PadControls) this.set('gamepad', c, false);
      return false;
    }
    const button = (i) => Boolean(pad.buttons[i] && pad.buttons[i].pressed);
    const x = pad.axes[0] || 0, y = pad.axes[1] || 0;
    const now = {
      Up: button(12) || y < -StickThreshold,
      Down: button(13) || y > StickThreshold,
      Left: button(14) || x < -StickThreshold,
      Right: button(15) || x > StickThreshold,
      A: button(0),
      B: button(1),
      Start: button(9),
    };
    for (const c of PadControls) this.set('gamepad', c, now[c]);
    return true;
  }
}

const Arrows = { Up: '▲', Down: '▼', Left: '◀', Right: '▶' };
// The directions' names on the page; A, B and Start keep the gamepad's names,
// and the touch pad's fire keys are read out as such.
const DirectionTexts = { Up: 'WebPadUp', Down: 'WebPadDown', Left: 'WebPadLeft', Right: 'WebPadRight' };
const ControlTexts = { ...DirectionTexts, A: 'WebFireA', B: 'WebFireB' };

// The touch pad: a direction pad and the A and B fire keys, each a button of
// its own, so several fingers may hold several at once.
export function buildTouchPad(box, pad) {
  const make = (control, text) => {
    const b = document.createElement('button');
    b.className = 'pad-' + control.toLowerCase();
    b.textContent = text;
    b.dataset.label = ControlTexts[control];
    b.setAttribute('aria-label', t(ControlTexts[control]));
    b.tabIndex = -1;
    const on = (e) => {
      e.preventDefault();
      if (e.pointerId !== undefined && b.setPointerCapture) b.setPointerCapture(e.pointerId);
      b.classList.add('down');
      pad.set('touch', control, true);
    };
    const off = () => {
      b.classList.remove('down');
      pad.set('touch', control, false);
    };
    b.addEventListener('pointerdown', on);
    b.addEventListener('pointerup', off);
    b.addEventListener('pointercancel', off);
    b.addEventListener('lostpointercapture', off);
    b.addEventListener('contextmenu', (e) => e.preventDefault());
    return b;
  };
  const cross = document.createElement('div');
  cross.className = 'dpad';
  for (const c of ['Up', 'Left', 'Right', 'Down']) cross.appendChild(make(c, Arrows[c]));
  const fire = document.createElement('div');
  fire.className = 'fire';
  fire.appendChild(make('B', 'B'));
  fire.appendChild(make('A', 'A'));
  box.append(cross, fire);
}

// The bindings' form: one list of Lvov keys per control.
export function buildBindingForm(box, pad) {
  const selects = {};
  for (const c of PadControls) {
    const label = document.createElement('label');
    const name = document.createElement('span');
    if (DirectionTexts[c]) {
      name.dataset.text = DirectionTexts[c];
      name.textContent = t(DirectionTexts[c]);
    } else {
      name.textContent = c;
    }
    label.append(name, ' ');
    const select = document.createElement('select');
    select.id = 'bind-' + c.toLowerCase();
    for (const { label: name, vk } of BindableKeys) {
      const option = document.createElement('option');
      option.value = String(vk);
      option.textContent = name;
      select.appendChild(option);
    }
    select.addEventListener('change', () => pad.bind(c, Number(select.value)));
    label.appendChild(select);
    box.appendChild(label);
    selects[c] = select;
  }
  const show = () => {
    for (const c of PadControls) selects[c].value = String(pad.bindings[c]);
  };
  const reset = document.createElement('button');
  reset.id = 'bindreset';
  reset.dataset.text = 'WebDefaults';
  reset.textContent = t('WebDefaults');
  reset.addEventListener('click', () => {
    pad.reset();
    show();
  });
  box.appendChild(reset);
  show();
}
