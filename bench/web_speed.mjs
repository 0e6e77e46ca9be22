// Opens the speed page of a built site in headless Chromium and prints its
// result as JSON: node bench/web_speed.mjs SITE NATIVE_INSTR_PER_S [SECONDS]
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.join(here, '..');
const { chromium } = await import(path.join(root, 'web/node_modules/playwright-core/index.mjs'));
const { serve } = await import(path.join(root, 'web/serve.mjs'));

const [site, native = '0', seconds = '3'] = process.argv.slice(2);
const server = await serve(site, 0);
const browser = await chromium.launch({
  executablePath: process.env.VOKEMU_CHROMIUM || 'chromium',
  args: ['--no-sandbox'],
});
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/bench.html?native=${native}&seconds=${seconds}`);
  await page.waitForFunction(() => window.benchResult, null, { timeout: 120000 });
  console.log(JSON.stringify(await page.evaluate(() => window.benchResult)));
} finally {
  await browser.close();
  server.close();
}
