// The committed icon file: an ICO directory over six RGBA PNG images, as
// Windows and the page's icon link read it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';

const png = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

test('qz.ico holds six PNG images of 16 to 256 px in ascending order, back to back', async () => {
  const ico = await readFile(new URL('../../assets/qz.ico', import.meta.url));
  assert.deepEqual([ico.readUInt16LE(0), ico.readUInt16LE(2), ico.readUInt16LE(4)], [0, 1, 6]);
  let offset = 6 + 6 * 16;
  for (const [i, size] of [16, 32, 48, 64, 128, 256].entries()) {
    const entry = ico.subarray(6 + 16 * i, 22 + 16 * i);
    const side = size === 256 ? 0 : size;
    assert.deepEqual([...entry.subarray(0, 4)], [side, side, 0, 0], `entry ${size}`);
    assert.deepEqual([entry.readUInt16LE(4), entry.readUInt16LE(6)], [0, 32], `entry ${size}`);
    assert.equal(entry.readUInt32LE(12), offset, `image ${size} follows the one before`);
    const image = ico.subarray(offset, offset + entry.readUInt32LE(8));
    assert.deepEqual(image.subarray(0, 8), png, `image ${size}`);
    assert.equal(image.toString('latin1', 12, 16), 'IHDR');
    const ihdr = [image.readUInt32BE(16), image.readUInt32BE(20), image[24], image[25]];
    assert.deepEqual(ihdr, [size, size, 8, 6], `image ${size}: square, 8 bits, RGBA`);
    offset += image.length;
  }
  assert.equal(offset, ico.length, 'nothing after the last image');
});
