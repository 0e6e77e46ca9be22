// Physical keys (KeyboardEvent.code) to the Windows virtual-key codes the
// desktop's key tables are indexed by, so a key lands by its position whatever
// the host layout, exactly as in the window.
const CodeToVk = {
  Escape: 0x1b, Backquote: 0xc0, Minus: 0xbd, Equal: 0xbb, Backspace: 0x08, Tab: 0x09,
  BracketLeft: 0xdb, BracketRight: 0xdd, Enter: 0x0d, NumpadEnter: 0x0d,
  ControlLeft: 0x11, ControlRight: 0x11, ShiftLeft: 0x10, ShiftRight: 0x10,
  AltLeft: 0x12, AltRight: 0x12, MetaLeft: 0x5b, MetaRight: 0x5c, ContextMenu: 0x5d,
  Semicolon: 0xba, Quote: 0xde, Backslash: 0xdc, IntlBackslash: 0xe2,
  Comma: 0xbc, Period: 0xbe, Slash: 0xbf, Space: 0x20, CapsLock: 0x14,
  NumLock: 0x90, ScrollLock: 0x91, PrintScreen: 0x2c, Pause: 0x13,
  Home: 0x24, End: 0x23, PageUp: 0x21, PageDown: 0x22, Insert: 0x2d, Delete: 0x2e,
  ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28,
  NumpadMultiply: 0x6a, NumpadAdd: 0x6b, NumpadSubtract: 0x6d, NumpadDivide: 0x6f,
};
for (let i = 0; i < 26; i++) CodeToVk['Key' + String.fromCharCode(65 + i)] = 65 + i;
for (let i = 0; i < 10; i++) CodeToVk['Digit' + i] = 0x30 + i;
for (let i = 1; i <= 12; i++) CodeToVk['F' + i] = 0x6f + i;

// The keypad depends on Num Lock, as the window takes it: digits, or the
// navigation keys printed on them.
const KeypadByKey = {
  Home: 0x24, End: 0x23, PageUp: 0x21, PageDown: 0x22, Insert: 0x2d, Delete: 0x2e,
  ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, Clear: 0x0c,
};

export function virtualKeyOf(event) {
  const code = event.code || '';
  if (/^Numpad[0-9]$/.test(code) || code === 'NumpadDecimal') {
    if (/^[0-9]$/.test(event.key)) return 0x60 + Number(event.key);
    if (event.key === '.' || event.key === ',') return 0x6e;
    return KeypadByKey[event.key] || 0;
  }
  return CodeToVk[code] || 0;
}

// The on-screen keyboard: the Lvov's rows as host keys, each with the labels
// of its two alphabets (Latin, Cyrillic) as the key tables place them.
export const ScreenKeyRows = [
  [['F1', 0x70], ['F2', 0x71], ['F3', 0x72], ['F4', 0x73], ['F5', 0x74], ['F6', 0x75],
   ['F7', 0x76], ['F8', 0x77], ['F9', 0x78], ['F10', 0x79], ['F11', 0x7a], ['F12', 0x7b]],
  [['ESC', 0x1b], ['1 !', 0x31], ['2 "', 0x32], ['3 #', 0x33], ['4 $', 0x34], ['5 %', 0x35],
   ['6 &', 0x36], ["7 '", 0x37], ['8 (', 0x38], ['9 )', 0x39], ['0', 0x30], ['- =', 0xbd],
   ['; +', 0xc0], ['⌫', 0x08]],
  [['TAB', 0x09], ['Q Й', 0x51], ['W Ц', 0x57], ['E У', 0x45], ['R К', 0x52], ['T Е', 0x54],
   ['Y Н', 0x59], ['U Г', 0x55], ['I Ш', 0x49], ['O Щ', 0x4f], ['P З', 0x50], ['[ Х', 0xdb],
   [']', 0xdd], ['ВК', 0x0d]],
  [['РУС/ЛАТ', 0x11], ['A Ф', 0x41], ['S Ы', 0x53], ['D В', 0x44], ['F А', 0x46],
   ['G П', 0x47], ['H Р', 0x48], ['J О', 0x4a], ['K Л', 0x4b], ['L Д', 0x4c], [': Ж', 0xba],
   ['@ Э', 0xde], ['\\', 0xdc]],
  [['SHIFT', 0x10, 'toggle'], ['Z Я', 0x5a], ['X Ч', 0x58], ['C С', 0x43], ['V М', 0x56],
   ['B И', 0x42], ['N Т', 0x4e], ['M Ь', 0x4d], [', Б', 0xbc], ['. Ю', 0xbe], ['/ ?', 0xbf],
   ['HOME', 0x24], ['ALT', 0x12]],
  [['ПРОБЕЛ', 0x20, 'wide'], ['←', 0x25], ['↑', 0x26], ['↓', 0x28], ['→', 0x27]],
];

// The same keys for a narrow screen (a phone held upright): twelve columns at
// most, so every key stays at least 28 CSS pixels wide from 360 pixels up.
// Each row names its keys by their labels above; a number after a label is
// its width in columns.
const NarrowRows = [
  ['F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'F11', 'F12'],
  ['1 !', '2 "', '3 #', '4 $', '5 %', '6 &', "7 '", '8 (', '9 )', '0', '- =', '; +'],
  ['Q Й', 'W Ц', 'E У', 'R К', 'T Е', 'Y Н', 'U Г', 'I Ш', 'O Щ', 'P З', '[ Х', ']'],
  ['A Ф', 'S Ы', 'D В', 'F А', 'G П', 'H Р', 'J О', 'K Л', 'L Д', ': Ж', '@ Э', '\\'],
  ['SHIFT', 'Z Я', 'X Ч', 'C С', 'V М', 'B И', 'N Т', 'M Ь', ', Б', '. Ю', '/ ?', '⌫'],
  ['ESC', 2, 'TAB', 2, 'РУС/ЛАТ', 2, 'HOME', 2, 'ALT', 2, 'ВК', 2],
  ['ПРОБЕЛ', 8, '←', '↑', '↓', '→'],
];

const KeyByLabel = new Map(ScreenKeyRows.flat().map((k) => [k[0], k]));

// Rows of [label, vk, kind, columns].
export const ScreenKeyLayouts = {
  wide: ScreenKeyRows.map((row) => row.map(([l, vk, kind]) => [l, vk, kind, kind === 'wide' ? 6 : 1])),
  narrow: NarrowRows.map((row) => {
    const keys = [];
    for (const item of row) {
      if (typeof item === 'number') keys[keys.length - 1][3] = item;
      else {
        const [label, vk, kind] = KeyByLabel.get(item);
        keys.push([label, vk, kind, 1]);
      }
    }
    return keys;
  }),
};

// Every Lvov key a game control may be bound to, by its label.
export const BindableKeys = ScreenKeyRows.flat().map(([label, vk]) => ({ label, vk }));
