// vokemu --mcp driven by the official MCP TypeScript SDK's client, as an AI
// agent's host drives it: the handshake and the tool list, BASIC typed and
// read back from the screen, a screenshot, a shared program loaded and
// compared with its file, a breakpoint in it hit, keys, memory, registers,
// and machine states that replay exactly, through base64 and through a file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport, getDefaultEnvironment } from '@modelcontextprotocol/sdk/client/stdio.js';
import { McpError, ErrorCode } from '@modelcontextprotocol/sdk/types.js';

const VOKEMU = process.env.VOKEMU;
// The shared data folder named at run time wins over the one of the build.
const SOFTWARE = process.env.VOKEMU_SHARED_DIR ? path.join(process.env.VOKEMU_SHARED_DIR, 'software')
  : process.env.VOKEMU_SOFTWARE;
if (!fs.existsSync(path.join(SOFTWARE, 'xdev-demolvov.lvt'))) {
  console.log(`skipped: needs the shared program ${path.join(SOFTWARE, 'xdev-demolvov.lvt')}`);
  process.exit(77);
}

async function connect(t) {
  const env = { ...getDefaultEnvironment(), VOKEMU_LANGUAGE: 'en' };
  if (process.env.VOKEMU_ROM_DIR) env.VOKEMU_ROM_DIR = process.env.VOKEMU_ROM_DIR;
  const transport = new StdioClientTransport({ command: VOKEMU, args: ['--mcp'], env, stderr: 'pipe' });
  let stderr = '';
  transport.stderr.on('data', (d) => { stderr += d; });
  const client = new Client({ name: 'vokemu-tests', version: '1.0.0' });
  await client.connect(transport);
  t.after(async () => {
    await client.close();
    assert.equal(stderr, '', 'the server printed on standard error');
  });
  return client;
}

// A tool call that must succeed; its texts joined, its structured content.
async function call(client, name, args = {}) {
  const r = await client.callTool({ name, arguments: args });
  const text = r.content.filter((c) => c.type === 'text').map((c) => c.text).join('\n');
  assert.ok(!r.isError, `${name} failed: ${text}`);
  return { ...r, text };
}

function pngSize(base64) {
  const png = Buffer.from(base64, 'base64');
  assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], 'not a PNG');
  assert.equal(png.subarray(12, 16).toString('latin1'), 'IHDR');
  return [png.readUInt32BE(16), png.readUInt32BE(20)];
}

test('an agent session: BASIC, the screen, a shared program, a breakpoint, keys and states', async (t) => {
  const client = await connect(t);

  // The handshake: who the server is, that it has tools and how to use them.
  assert.equal(client.getServerVersion().name, 'vokemu');
  assert.ok(client.getServerCapabilities().tools);
  assert.match(client.getInstructions(), /type_text/);

  // Every tool is listed with an object schema that says what it takes.
  const { tools } = await client.listTools();
  const names = tools.map((tool) => tool.name).sort();
  assert.deepEqual(names, ['clear_breakpoint', 'clear_watchpoints', 'get_registers', 'load_program', 'load_state', 'press_key',
    'read_memory', 'release_key', 'reset', 'run_until_stop', 'save_state', 'screen_text', 'screenshot',
    'set_breakpoint', 'set_registers', 'set_watchpoint', 'step_frames', 'type_text', 'write_memory']);
  // Those with a structured result declare its shape, which the client checks on every call.
  for (const tool of tools) {
    assert.equal(tool.inputSchema.type, 'object', tool.name);
    assert.ok(tool.description.length > 20, tool.name);
    assert.equal(tool.outputSchema?.type ?? 'none', ['screenshot', 'release_key'].includes(tool.name) ? 'none' : 'object',
      tool.name);
  }
  const typeTool = tools.find((tool) => tool.name === 'type_text');
  assert.deepEqual(typeTool.inputSchema.required, ['text']);

  // BASIC: a line typed and run, its output read back from the screen by the font.
  await call(client, 'reset');
  const typed = await call(client, 'type_text', { text: '10 PRINT "NAT";2+3\nRUN\n' });
  assert.equal(typed.structuredContent.typed, true);
  assert.ok(typed.structuredContent.frames > 0);
  const screen = await call(client, 'screen_text');
  assert.ok(screen.structuredContent.lines.some((l) => l.text === 'NAT 5'), screen.text);
  assert.match(screen.text, /^\d+ \d+ 10 PRINT "NAT";2\+3$/m);

  // The screenshot is an image content item: a PNG of the whole 256 x 256 screen.
  const shot = await client.callTool({ name: 'screenshot', arguments: {} });
  const image = shot.content.find((c) => c.type === 'image');
  assert.equal(image.mimeType, 'image/png');
  assert.deepEqual(pngSize(image.data), [256, 256]);

  // Memory written and read back, by number and by hexadecimal text.
  await call(client, 'write_memory', { address: 0x9000, hex: '3E 01 c9' });
  const back = await call(client, 'read_memory', { address: '9000', length: 3 });
  assert.equal(back.structuredContent.hex, '3E01C9');
  assert.match(back.text, /^9000: 3E 01 C9$/);
  await call(client, 'write_memory', { address: '0x9001', base64: Buffer.from([0x42]).toString('base64') });
  assert.equal((await call(client, 'read_memory', { address: 0x9001, length: 1 })).structuredContent.hex, '42');

  // A shared program: its bytes are in memory where its header says, and it runs from its run address.
  const file = fs.readFileSync(path.join(SOFTWARE, 'xdev-demolvov.lvt'));
  assert.equal(file.subarray(0, 9).toString('latin1'), 'LVOV/2.0/');
  const start = file.readUInt16LE(16), end = file.readUInt16LE(18), run = file.readUInt16LE(20);
  const loaded = await call(client, 'load_program', { path: path.join(SOFTWARE, 'xdev-demolvov.lvt') });
  assert.equal(loaded.structuredContent.pc, run);
  const memory = await call(client, 'read_memory', { address: start, length: end - start + 1 });
  assert.equal(memory.structuredContent.hex, file.subarray(22, 22 + end - start + 1).toString('hex').toUpperCase());
  const registers = await call(client, 'get_registers');
  assert.equal(registers.structuredContent.PC, run);

  // A breakpoint on the routine its first CALL goes to (found in the file) is hit.
  const at = (address) => file[22 + address - start];
  let call1 = run;
  while (at(call1) !== 0xcd) call1 += 1;
  const routine = at(call1 + 1) | (at(call1 + 2) << 8);
  const set = await call(client, 'set_breakpoint', { at: routine.toString(16) });
  assert.equal(set.structuredContent.address, routine);
  const hit = await call(client, 'run_until_stop', { max_frames: 100 });
  assert.equal(hit.structuredContent.stopped, true, hit.text);
  assert.equal(hit.structuredContent.pc, routine);
  assert.equal(hit.structuredContent.reason, `breakpoint ${routine.toString(16).toUpperCase().padStart(4, '0')}`);
  assert.equal(hit.structuredContent.frames, 1);
  // The return address of that CALL is on the stack.
  const sp = (await call(client, 'get_registers')).structuredContent.SP;
  const ret = (await call(client, 'read_memory', { address: sp, length: 2 })).structuredContent.hex;
  assert.equal(parseInt(ret.slice(2, 4) + ret.slice(0, 2), 16), call1 + 3);
  // Registers set by hand, a pair in hexadecimal text.
  const changed = await call(client, 'set_registers', { HL: '0x1234', A: 7, flag_C: true });
  assert.equal(changed.structuredContent.HL, 0x1234);
  assert.equal(changed.structuredContent.A, 7);
  assert.equal(changed.structuredContent.flags.C, 1);
  await call(client, 'clear_breakpoint');
  const free = await call(client, 'step_frames', { frames: 20 });
  assert.deepEqual([free.structuredContent.frames, free.structuredContent.stopped], [20, false]);

  // States: what runs after a state put back is what ran after it was taken.
  await call(client, 'reset');
  const saved = await call(client, 'save_state');
  const state = saved.structuredContent.base64;
  assert.equal(Buffer.from(state, 'base64').subarray(0, 8).toString('latin1'), 'VokState');
  const typeAndLook = async () => {
    await call(client, 'type_text', { text: 'PRINT 6*7\n' });
    await call(client, 'step_frames', { frames: 10 });
    const s = await client.callTool({ name: 'screenshot', arguments: {} });
    return s.content.find((c) => c.type === 'image').data;
  };
  const first = await typeAndLook();
  assert.ok((await call(client, 'screen_text')).structuredContent.lines.some((l) => l.text === '42'));
  await call(client, 'load_state', { base64: state });
  assert.equal((await call(client, 'save_state')).structuredContent.base64, state);
  // The same state kept in a file too, under exactly the name given.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vokemu-mcp-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const statePath = path.join(dir, 'basic.state');
  const toFile = await call(client, 'save_state', { path: statePath });
  assert.equal(toFile.structuredContent.base64, undefined);
  assert.deepEqual(fs.readFileSync(statePath), Buffer.from(state, 'base64'));
  assert.equal(await typeAndLook(), first);
  await call(client, 'type_text', { text: 'NEW\n' });
  await call(client, 'load_state', { path: statePath });
  assert.equal(await typeAndLook(), first);

  // A key held for some frames reaches BASIC as the ROM scans it.
  await call(client, 'reset');
  await call(client, 'press_key', { keys: '7', frames: 3 });
  await call(client, 'step_frames', { frames: 5 });
  assert.ok((await call(client, 'screen_text')).structuredContent.lines.some((l) => /^7+$/.test(l.text)));
  // A watchpoint on the two bytes below the stack: the ROM's next CALL or PUSH stops there.
  const below = (await call(client, 'get_registers')).structuredContent.SP - 2;
  await call(client, 'set_watchpoint', { at: below, length: 2, kind: 'write' });
  const watched = await call(client, 'run_until_stop', { max_frames: 10 });
  assert.equal(watched.structuredContent.stopped, true, watched.text);
  assert.match(watched.structuredContent.reason, /^watchpoint: write /);
  await call(client, 'clear_watchpoints');
  assert.equal((await call(client, 'step_frames', { frames: 5 })).structuredContent.stopped, false);

  // Mistakes are told as tool errors the agent can read and correct, unknown
  // tools as protocol errors.
  const bad = await client.callTool({ name: 'read_memory', arguments: { address: 'NoSuchLabel' } });
  assert.equal(bad.isError, true);
  assert.match(bad.content[0].text, /NoSuchLabel/);
  const key = await client.callTool({ name: 'press_key', arguments: { keys: ['shift', 'nokey'] } });
  assert.equal(key.isError, true);
  assert.match(key.content[0].text, /"nokey"/);
  const missing = await client.callTool({ name: 'load_program', arguments: { path: path.join(dir, 'none.lvt') } });
  assert.equal(missing.isError, true);
  assert.match(missing.content[0].text, /none\.lvt/);
  await assert.rejects(client.callTool({ name: 'no_such_tool', arguments: {} }),
    (e) => e instanceof McpError && e.code === ErrorCode.InvalidParams);
  // The session goes on after all of it.
  await client.ping();
});
