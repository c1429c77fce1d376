// Runs tr46@6.0.0 (an independent UTS #46 of Unicode 17.0) over every code point as a single
// label and over generated multi-label domains, with the URL Standard's flags, and writes
// what it answers to tests/unicode/data, which the test unicode_test checks our library
// against. Not needed by CI: run it (scripts/unicode-tables.sh --differential) when the
// tables or the library change in a way that should change answers.
//
//   node tools/unicode/differential.mjs NODE_MODULES
import { createRequire } from 'node:module';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.join(here, '..', '..', 'tests', 'unicode', 'data');
const require = createRequire(path.join(process.argv[2], 'x.js'));
const tr46 = require('tr46');
if (require('tr46/package.json').version !== '6.0.0') throw new Error('tr46 6.0.0 expected');

const options = {
  checkHyphens: false, checkBidi: true, checkJoiners: true, useSTD3ASCIIRules: false,
  transitionalProcessing: false, verifyDNSLength: false, ignoreInvalidPunycode: false,
};
const toASCII = (s) => tr46.toASCII(s, options);

// 64-bit FNV-1a over UTF-8 bytes, as tests/unicode/unicode_test.cpp computes it.
function fnv(hash, text) {
  for (const byte of Buffer.from(text, 'utf8')) {
    hash ^= BigInt(byte);
    hash = (hash * 0x100000001B3n) & 0xFFFFFFFFFFFFFFFFn;
  }
  return hash;
}

// Every scalar value as a label of its own: per block of 4096 code points, the hash of each
// answer followed by a line feed ("!" for failure), and how many succeeded.
{
  const lines = ['# tr46@6.0.0 toASCII of each code point alone, URL Standard flags (beStrict false).',
                 '# block (code point >> 12), successes, FNV-1a 64 of "answer\\n" for each code point ("!" for failure)'];
  for (let block = 0; block < 0x110; ++block) {
    let hash = 0xCBF29CE484222325n, ok = 0;
    for (let cp = block << 12; cp < (block + 1) << 12; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      const r = toASCII(String.fromCodePoint(cp));
      if (r !== null) ++ok;
      hash = fnv(hash, (r === null ? '!' : r) + '\n');
    }
    lines.push(`${block.toString(16).toUpperCase()} ${ok} ${hash.toString(16).padStart(16, '0')}`);
  }
  writeFileSync(path.join(out, 'tr46_code_points.txt'), lines.join('\n') + '\n');
}

// Domains of one to four labels from pieces that exercise each step: mapping, ignored code
// points, NFC, Punycode, joiners in and out of context, right-to-left labels and digits.
{
  let seed = 0x2545F491;
  const random = (n) => {
    seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
    return (seed >>> 8) % n;
  };
  const pick = (list) => list[random(list.length)];
  // Labels mostly of one script, so that many are valid; now and then a piece of another
  // script or one that fails.
  const families = [
    ['a', 'z', 'Q', '0', '7', '-', 'ß', 'ς', 'Ä', 'ﬃ', 'Ａ', '\u00AD', 'e\u0301', 'a\u0308\u0323',
     'ẞ', 'ɸ', 'Ⴀ', 'Ჿ', '1'],
    ['ᄀ', 'ᅡ', 'ᆨ', '가', '\u{323B0}', '\u{16D63}'],
    ['א', 'ב', '\u05B0', '1', 'ב\u05B0'],
    ['ب', 'ء', 'ل', '\u064B', '٣', '\u0870', '\u088F', '\u0644\u0627', '\u200C', '\u0660'],
    ['𐵊', '𐶀', '𐻂', '\u{10D4A}\u{10D4B}', '\u{1E944}', '𞤢', '\u200C'],
    ['क', '\u094D', '\u200C', '\u200D', '\u{11F04}', '\u{11F42}'],
    ['ߊ', '\u200C', 'ߊ'],
    ['☕', '💩', '\u20C1', '\u{105D2}\u0307', 'x', '\u3002'],
  ];
  const failing = ['%', '_', ' ', '\uFFFD', '\u1AC1', '\u0334', '\u0301', 'xn--', '.', '\uFF0E',
                   '\u200D', '\u0661', '1'];
  const punycodeOf = (s) => {
    const r = tr46.toASCII(s, { ...options, checkBidi: false, checkJoiners: false });
    return r && r.startsWith('xn--') ? r : 'xn--' + s;
  };
  const label = (family) => {
    let s = '';
    const n = 1 + random(5);
    for (let i = 0; i < n; ++i) s += pick(family);
    if (random(4) === 0) s += pick(pick(families));
    if (random(10) === 0) s = s.slice(0, random(s.length + 1)) + pick(failing) + s;
    // Now and then the same text as Punycode, valid or damaged.
    const k = random(8);
    if (k === 0) return punycodeOf(s);
    if (k === 1) return punycodeOf(s).slice(0, -1);
    return s;
  };
  const seen = new Set();
  const lines = ['# tr46@6.0.0 toASCII of generated domains, URL Standard flags (beStrict false).',
                 '# domain (UTF-8), a tab, the answer ("!" for failure)'];
  while (seen.size < 3000) {
    const n = 1 + random(4);
    const ltr = random(3) === 0;
    const domain = Array.from({ length: n }, () => label(ltr ? families[0] : pick(families))).join('.');
    if (seen.has(domain) || domain.includes('\t') || domain.includes('\n')) continue;
    seen.add(domain);
    const r = toASCII(domain);
    lines.push(`${domain}\t${r === null ? '!' : r}`);
  }
  writeFileSync(path.join(out, 'tr46_domains.txt'), lines.join('\n') + '\n');
}
console.log(`wrote ${out}`);
