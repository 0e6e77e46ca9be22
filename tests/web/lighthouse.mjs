// Lighthouse (from web/package-lock.json) on Debian's Chromium against the
// local server: one run as a phone and one as a desktop, each category's score
// printed and checked.   node lighthouse.mjs [REPORT_FOLDER]
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

const env = process.env;
const modules = path.join(env.VOKEMU_SOURCE_DIR, 'web', 'node_modules');
const { default: lighthouse } = await import(path.join(modules, 'lighthouse', 'core', 'index.js'));
const { default: desktopConfig } = await import(path.join(modules, 'lighthouse', 'core', 'config', 'desktop-config.js'));
const chromeLauncher = await import(path.join(modules, 'chrome-launcher', 'dist', 'index.js'));
const { serve } = await import(path.join(env.VOKEMU_SOURCE_DIR, 'web', 'serve.mjs'));

const Categories = ['performance', 'accessibility', 'best-practices'];
// Accessibility and best practices are judged by rules: anything below 100 is
// a fault. Performance is timed: its simulated phone multiplies the page's
// tasks as this machine runs them by four, and the test runs beside the
// others, so a busy machine costs the phone a few points of total blocking
// time; the floors catch a page that blocks its thread again (the machine
// back on it: the phone's scores fell to 85-96).
const Least = {
  mobile: { performance: 0.9, accessibility: 1, 'best-practices': 1 },
  desktop: { performance: 0.95, accessibility: 1, 'best-practices': 1 },
};
const Forms = [['mobile', undefined], ['desktop', desktopConfig]];

const reports = process.argv[2];
const server = await serve(env.VOKEMU_WEB_SITE, 0);
const url = `http://127.0.0.1:${server.address().port}/index.html`;
const failures = [];
try {
  for (const [form, config] of Forms) {
    const chrome = await chromeLauncher.launch({
      chromePath: env.VOKEMU_CHROMIUM,
      chromeFlags: ['--headless=new', '--no-sandbox', '--disable-gpu'],
    });
    try {
      const { lhr, report } = await lighthouse(url, {
        port: chrome.port, output: 'html', logLevel: 'error', onlyCategories: Categories,
      }, config);
      if (reports) fs.writeFileSync(path.join(reports, `lighthouse-${form}.html`), report);
      const scores = Categories.map((c) => [c, lhr.categories[c].score]);
      console.log(`${form}: ` + scores.map(([c, s]) => `${c} ${Math.round(s * 100)}`).join(', '));
      for (const [c, s] of scores) {
        if (s >= Least[form][c]) continue;
        const lost = Object.values(lhr.audits).filter((a) => a.score !== null && a.score < 1 &&
                                                              a.scoreDisplayMode !== 'informative');
        failures.push(`${form} ${c}: ${Math.round(s * 100)} (${lost.map((a) => a.id).join(', ')})`);
      }
    } finally {
      await chrome.kill();
    }
  }
} finally {
  server.close();
}
assert.deepEqual(failures, [], 'Lighthouse scores');
console.log('web.lighthouse: passed');
