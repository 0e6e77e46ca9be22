// The page's language: the one chosen in its selector (kept in this browser),
// else the first of the browser's languages that has texts here, else
// English. The texts come from the emulator's catalogue (vokemu-texts.js).
import { LANGUAGES, TEXTS } from './vokemu-texts.js';

const Names = { en: 'English', uk: 'Українська', ru: 'Русский' };
const StoreKey = 'vokemu-language';

function fromBrowser() {
  for (const tag of navigator.languages || [navigator.language || '']) {
    const code = String(tag).toLowerCase().split('-')[0];
    if (LANGUAGES.includes(code)) return code;
  }
  return 'en';
}

export let language = LANGUAGES.includes(localStorage.getItem(StoreKey))
  ? localStorage.getItem(StoreKey) : fromBrowser();

// The text `id` with {1}, {2}, ... replaced by the arguments.
export function t(id, ...args) {
  const entry = TEXTS[id];
  if (!entry) return id;
  return entry[language].replace(/\{([1-9])\}/g, (m, n) => (args[n - 1] === undefined ? '' : String(args[n - 1])));
}

// Elements name their texts: data-text (the content), data-title (the
// tooltip), data-label (the name read out, aria-label), data-args (the
// arguments, separated by |).
// A text already in place is left alone, so the page's start in the language
// it is written in changes nothing that must be laid out again.
export function applyTexts(root = document) {
  if (document.documentElement.lang !== language) document.documentElement.lang = language;
  if (document.title !== t('WebTitle')) document.title = t('WebTitle');
  for (const el of root.querySelectorAll('[data-text]')) {
    const text = t(el.dataset.text, ...(el.dataset.args || '').split('|'));
    if (el.textContent !== text) el.textContent = text;
  }
  for (const el of root.querySelectorAll('[data-title]')) {
    const text = t(el.dataset.title);
    if (el.title !== text) el.title = text;
  }
  for (const el of root.querySelectorAll('[data-label]')) {
    const text = t(el.dataset.label);
    if (el.getAttribute('aria-label') !== text) el.setAttribute('aria-label', text);
  }
}

// Fills the selector; a change keeps the choice and calls onChange.
export function languageSelector(select, onChange) {
  for (const code of LANGUAGES) {
    const option = document.createElement('option');
    option.value = code;
    option.textContent = Names[code] || code;
    select.appendChild(option);
  }
  select.value = language;
  select.addEventListener('change', () => {
    language = select.value;
    localStorage.setItem(StoreKey, language);
    applyTexts();
    onChange(language);
  });
}

// The module's number for the language: 0 English, 1 Ukrainian, 2 Russian.
export const languageNumber = () => Math.max(0, LANGUAGES.indexOf(language));
