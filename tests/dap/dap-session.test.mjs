// vokemu --dap driven by Microsoft's DAP test client, as VS Code drives it:
// the README's game launched from its source, a line breakpoint, a step over
// a CALL, registers and memory read and written, a conditional breakpoint
// that does not hold, a function breakpoint that does, the stack's return
// frame and a step out.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import testsupport from '@vscode/debugadapter-testsupport';

const { DebugClient } = testsupport;
const VOKEMU = process.env.VOKEMU;
const SOURCE_DIR = process.env.VOKEMU_SOURCE_DIR;

// The game of the README's "A small game", as a reader copies it.
function readmeGame() {
  const readme = fs.readFileSync(path.join(SOURCE_DIR, 'README.md'), 'utf8');
  const section = readme.indexOf('### A small game');
  const from = readme.indexOf('```asm\n', section);
  const to = readme.indexOf('```\n', from + 7);
  assert.ok(section >= 0 && from >= 0 && to > from, 'no game in the README');
  return readme.slice(from + 7, to);
}

// The 1-based number of the first line that holds `text`.
function lineOf(source, text) {
  const index = source.split('\n').findIndex((l) => l.includes(text));
  assert.ok(index >= 0, `no line with ${text}`);
  return index + 1;
}

test('a debugging session of the README game from its source', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vokemu-dap-'));
  const program = path.join(dir, 'catch.asm');
  const source = readmeGame();
  fs.writeFileSync(program, source);
  const dc = new DebugClient(VOKEMU, '--dap', 'vokemu');
  dc.defaultTimeout = 20000;
  await dc.start();
  t.after(async () => {
    await dc.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  });

  // A line breakpoint on "call MovePlayer" in the main loop.
  const callLine = lineOf(source, 'call MovePlayer');
  await dc.hitBreakpoint({ program, realSpeed: false }, { path: program, line: callLine });

  // Step over the CALL: the next source line, the routine ran whole.
  const [, afterStep] = await Promise.all([
    dc.nextRequest({ threadId: 1 }),
    dc.assertStoppedLocation('step', { path: program, line: callLine + 1 }),
  ]);
  const pc = afterStep.body.stackFrames[0].instructionPointerReference;

  // Registers and flags as variables; PC is where the frame says.
  const scopes = await dc.scopesRequest({ frameId: afterStep.body.stackFrames[0].id });
  const names = scopes.body.scopes.map((s) => s.name);
  assert.deepEqual(names, ['Registers', 'Flags']);
  const registers = (await dc.variablesRequest({ variablesReference: scopes.body.scopes[0].variablesReference }))
    .body.variables;
  const register = (name) => registers.find((v) => v.name === name).value;
  assert.equal(register('PC'), pc);
  assert.match(register('A'), /^0x[0-9A-F]{2}$/);
  const flags = (await dc.variablesRequest({ variablesReference: scopes.body.scopes[1].variablesReference })).body
    .variables;
  assert.ok(flags.some((v) => v.name === 'Z' && /^[01]$/.test(v.value)));

  // Memory by label: the bar at column 30 (no key is pressed), the first star at 62, row 0.
  const read = await dc.customRequest('readMemory', { memoryReference: 'PlayerX', count: 3 });
  assert.deepEqual([...Buffer.from(read.body.data, 'base64')], [30, 62, 0]);

  // Move the bar under the first star's column (62) by writing memory, and
  // set A by the variables: the session changes the machine.
  await dc.customRequest('writeMemory', { memoryReference: 'PlayerX', data: Buffer.from([62]).toString('base64') });
  const setA = await dc.setVariableRequest({ variablesReference: 1, name: 'A', value: '0x40' });
  assert.equal(setA.body.value, '0x40');

  // A conditional breakpoint that never holds (A is 0 there: the star lands on
  // the bar's first byte) and a function breakpoint on the tone of a catch.
  const caughtLine = lineOf(source, 'Caught:');
  const set = await dc.setBreakpointsRequest({
    source: { path: program },
    breakpoints: [{ line: caughtLine, condition: 'A==1' }],
  });
  assert.equal(set.body.breakpoints[0].verified, true);
  const landedLine = lineOf(source, 'Landed:');
  await dc.setFunctionBreakpointsRequest({ breakpoints: [{ name: 'Tone' }] });
  const [, atTone] = await Promise.all([
    dc.continueRequest({ threadId: 1 }),
    dc.assertStoppedLocation('function breakpoint', { path: program, line: lineOf(source, 'Tone:') }),
  ]);
  // The return address of the CALL Tone is the frame below.
  assert.ok(atTone.body.stackFrames.length >= 2);
  assert.equal(atTone.body.stackFrames[1].line, lineOf(source, 'NewStar:'));
  const score = await dc.customRequest('readMemory', { memoryReference: 'Score', count: 1 });
  assert.deepEqual([...Buffer.from(score.body.data, 'base64')], [1]);

  // Now a condition that holds: the next landing, on line Landed with C the
  // star's column (7: (62*5+17) mod 64). Continue reaches it.
  await dc.setFunctionBreakpointsRequest({ breakpoints: [] });
  await dc.setBreakpointsRequest({ source: { path: program }, breakpoints: [{ line: landedLine, condition: 'C==07' }] });
  const [, atLanded] = await Promise.all([
    dc.continueRequest({ threadId: 1 }),
    dc.assertStoppedLocation('breakpoint', { path: program, line: landedLine }),
  ]);
  const c = (await dc.variablesRequest({ variablesReference: 1 })).body.variables.find((v) => v.name === 'C');
  assert.equal(c.value, '0x07');

  // The disassembly around the PC names the labels.
  const listing = await dc.disassembleRequest({
    memoryReference: atLanded.body.stackFrames[0].instructionPointerReference,
    instructionCount: 3,
  });
  assert.equal(listing.body.instructions[0].symbol, 'Landed');
  assert.match(listing.body.instructions[0].instruction, /^LDA PlayerX/);

  // Into a routine by source line and out of it again.
  const fallCall = lineOf(source, 'call Fall');
  await dc.setBreakpointsRequest({ source: { path: program }, breakpoints: [{ line: fallCall }] });
  const [, atCall] = await Promise.all([
    dc.continueRequest({ threadId: 1 }),
    dc.assertStoppedLocation('breakpoint', { path: program, line: fallCall }),
  ]);
  await dc.setBreakpointsRequest({ source: { path: program }, breakpoints: [] });
  const [, inFall] = await Promise.all([
    dc.stepInRequest({ threadId: 1 }),
    dc.assertStoppedLocation('step', { path: program, line: lineOf(source, 'Fall:') }),
  ]);
  assert.equal(inFall.body.stackFrames.length, atCall.body.stackFrames.length + 1);
  await Promise.all([
    dc.stepOutRequest({ threadId: 1 }),
    dc.assertStoppedLocation('step', { path: program, line: lineOf(source, 'call Pause') }),
  ]);
});
