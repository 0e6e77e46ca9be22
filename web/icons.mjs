// The page's icons, drawn from one pixel pattern at whole factors so they stay
// sharp as the picture does: node icons.mjs OUT_FOLDER
// Writes icon-32.png (the favicon), icon-192.png, icon-512.png and
// icon-maskable-512.png (the pattern inside the safe circle an installed app's
// mask may cut to).
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

// A monitor showing the Lvov's BASIC prompt and cursor, in its palette.
const Pattern = [
  '................',
  '.wwwwwwwwwwwwww.',
  '.wkkkkkkkkkkkkw.',
  '.wkggkgkgkkkkkw.',
  '.wkgkkgkgkkkkkw.',
  '.wkggkggkkkkkkw.',
  '.wkkkkkkkkkkkkw.',
  '.wkbbbbbkkkkkkw.',
  '.wkkkkkkkkkkkkw.',
  '.wkrrkkkkkkkkkw.',
  '.wkrrkkkkkkkkkw.',
  '.wkkkkkkkkkkkkw.',
  '.wwwwwwwwwwwwww.',
  '......wwww......',
  '....wwwwwwww....',
  '................',
];
const Colours = {
  '.': [0x20, 0x20, 0x20], w: [0xc0, 0xc0, 0xc0], k: [0, 0, 0],
  g: [0x00, 0xd0, 0x00], b: [0x30, 0x60, 0xff], r: [0xff, 0x30, 0x30],
};

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(kind, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(kind, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// An RGB PNG of `size` pixels: the pattern at the largest whole factor that
// fits in `inner` pixels, centred on the background colour.
function png(size, inner) {
  const factor = Math.floor(inner / Pattern.length);
  const offset = Math.floor((size - factor * Pattern.length) / 2);
  const raw = Buffer.alloc(size * (size * 3 + 1));
  for (let y = 0; y < size; y++) {
    raw[y * (size * 3 + 1)] = 0;
    for (let x = 0; x < size; x++) {
      const px = Math.floor((x - offset) / factor), py = Math.floor((y - offset) / factor);
      const inside = x >= offset && y >= offset && px < Pattern.length && py < Pattern.length;
      const rgb = Colours[inside ? Pattern[py][px] : '.'];
      const at = y * (size * 3 + 1) + 1 + x * 3;
      raw[at] = rgb[0];
      raw[at + 1] = rgb[1];
      raw[at + 2] = rgb[2];
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;   // bits per channel
  header[9] = 2;   // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0)),
  ]);
}

const out = process.argv[2];
fs.mkdirSync(out, { recursive: true });
const icons = { 'icon-32.png': [32, 32], 'icon-192.png': [192, 192], 'icon-512.png': [512, 512],
                'icon-maskable-512.png': [512, 320] };
for (const [name, [size, inner]] of Object.entries(icons)) fs.writeFileSync(path.join(out, name), png(size, inner));
