// The ROM's whole start-up (reset and its 11,000,000-cycle run), as vokbench's
// BM_RomBoot times it natively: emulated instructions a second. The native
// figure can be given in the address (?native=738e6) to show the ratio.
import createVokemu from './vokemu.js';

const params = new URLSearchParams(location.search);
const seconds = Number(params.get('seconds') || 3);
const report = document.getElementById('report');

const M = await createVokemu({});
M._vok_start();
// Warm up until the engine's optimising tier has taken the loop.
for (let i = 0; i < 10; i++) M._vok_rom_boot();

let instructions = 0, boots = 0;
const t0 = performance.now();
while (performance.now() - t0 < seconds * 1000) {
  instructions += M._vok_rom_boot();
  boots++;
}
const elapsed = (performance.now() - t0) / 1000;
const result = { boots, instructions, seconds: elapsed, instructionsPerSecond: instructions / elapsed };
const native = Number(params.get('native') || 0);
if (native > 0) result.nativeInstructionsPerSecond = native;

const lines = [
  `ROM start-ups: ${boots} in ${elapsed.toFixed(2)} s (${(elapsed * 1000 / boots).toFixed(2)} ms each)`,
  `WebAssembly: ${(result.instructionsPerSecond / 1e6).toFixed(1)} M instructions/s`,
];
if (native > 0) {
  lines.push(`native (vokbench): ${(native / 1e6).toFixed(1)} M instructions/s`);
  lines.push(`ratio: ${(result.instructionsPerSecond / native).toFixed(2)} of native`);
}
report.textContent = lines.join('\n');
window.benchResult = result;
