// SPDX-License-Identifier: MIT
// PNG files byte for byte as the native programs write them with libpng:
// the signature, IHDR (indexed colour at the picture's depth, no
// interlace), PLTE, the image data compressed as zlib does (level 6, run
// lengths only, a 32 KiB window: pako is zlib's own deflate in JavaScript)
// in IDAT chunks of at most 64 KiB, and IEND.
'use strict';

const MiradorPng = (() => {
  const crcTable = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crcTable[n] = c >>> 0;
  }
  function crc32(bytes, crc = 0xffffffff) {
    for (let i = 0; i < bytes.length; i++) crc = crcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
    return crc;
  }

  function chunk(type, data) {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; i++) out[4 + i] = type.charCodeAt(i);
    out.set(data, 8);
    view.setUint32(8 + data.length, (crc32(out.subarray(4, 8 + data.length)) ^ 0xffffffff) >>> 0);
    return out;
  }

  // libpng makes the window smaller for a small picture: the smallest power
  // of two from 256 up that holds the whole image data and 262 bytes more.
  function windowBits(size) {
    let bits = 15;
    if (size <= 16384) {
      while (bits > 8 && size + 262 <= 1 << (bits - 1)) bits--;
    }
    return bits;
  }

  // picture: {width, height, depth, palette (0xRRGGBB each), rows (the
  // filtered rows, filter byte first)}. Returns the file's bytes.
  function encode(picture) {
    const ihdr = new Uint8Array(13);
    const v = new DataView(ihdr.buffer);
    v.setUint32(0, picture.width);
    v.setUint32(4, picture.height);
    ihdr[8] = picture.depth;
    ihdr[9] = 3;  // indexed colour
    const plte = new Uint8Array(picture.palette.length * 3);
    picture.palette.forEach((c, i) => { plte[3 * i] = c >> 16 & 255; plte[3 * i + 1] = c >> 8 & 255; plte[3 * i + 2] = c & 255; });
    const z = pako.deflate(picture.rows, {
      level: 6, strategy: 3 /* Z_RLE */, memLevel: 8, windowBits: windowBits(picture.rows.length) });
    const parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr), chunk('PLTE', plte)];
    for (let at = 0; at < z.length; at += 65536) parts.push(chunk('IDAT', z.subarray(at, at + 65536)));
    parts.push(chunk('IEND', new Uint8Array(0)));
    const size = parts.reduce((n, p) => n + p.length, 0);
    const file = new Uint8Array(size);
    let at = 0;
    for (const p of parts) { file.set(p, at); at += p.length; }
    return file;
  }

  return { encode, crc32 };
})();
if (typeof module !== 'undefined') module.exports = MiradorPng;
