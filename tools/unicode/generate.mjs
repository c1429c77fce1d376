// Generates src/unicode/tables_generated.h, the Unicode tables of src/unicode, from the
// committed inputs in tools/unicode/data (made by extract.mjs).
//
//   node tools/unicode/generate.mjs           writes the header
//   node tools/unicode/generate.mjs --check   fails if the committed header differs
//
// Needs nothing but Node's standard library (no network, no ICU). Refuses inputs whose
// checksums do not match data/SHA256SUMS or that are not all of one Unicode version.
import { readFileSync, writeFileSync, existsSync } from 'node:fs';
import { createHash } from 'node:crypto';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const dataDir = path.join(here, 'data');
const target = path.join(here, '..', '..', 'src', 'unicode', 'tables_generated.h');
const check = process.argv.includes('--check');

function refuse(message) {
  console.error(`generate.mjs: ${message}`);
  process.exit(1);
}

// --- Inputs ---------------------------------------------------------------------------------
const sums = new Map();
for (const line of readFileSync(path.join(dataDir, 'SHA256SUMS'), 'utf8').split('\n')) {
  const m = /^([0-9a-f]{64})  (\S+)$/.exec(line);
  if (m) sums.set(m[2], m[1]);
}
const versions = new Map();
function input(name) {
  const text = readFileSync(path.join(dataDir, name), 'utf8');
  const sum = createHash('sha256').update(text).digest('hex');
  if (sums.get(name) !== sum) refuse(`${name} does not match its checksum in data/SHA256SUMS`);
  const version = /^# Unicode (\d+\.\d+\.\d+)$/m.exec(text);
  if (!version) refuse(`${name} does not say its Unicode version`);
  versions.set(name, version[1]);
  return text.split('\n').filter((l) => l && !l.startsWith('#')).map((l) => {
    const [span, ...rest] = l.split(' ');
    const [a, b] = span.split('..').map((h) => parseInt(h, 16));
    return { a, b: b ?? a, rest };
  });
}

const mapping = input('idna_mapping.txt');
const bidi = input('bidi_class.txt');
const joining = input('joining_type.txt');
const mark = input('general_category_mark.txt');
const fce = input('full_composition_exclusion.txt');
const idStart = input('id_start.txt');
const idContinue = input('id_continue.txt');
const decomposition = input('decomposition.txt');
const ccc = input('canonical_combining_class.txt');
const version = [...new Set(versions.values())];
if (version.length !== 1) {
  refuse(`inputs of mixed Unicode versions: ${[...versions].map(([n, v]) => `${n} ${v}`).join(', ')}`);
}

// --- Tables ---------------------------------------------------------------------------------
const hex = (n) => '0x' + n.toString(16).toUpperCase();

// A value for every code point, from rows of ranges; default for the rest.
function perCodePoint(rows, value, fallback) {
  const v = new Array(0x110000).fill(fallback);
  for (const r of rows) for (let cp = r.a; cp <= r.b; ++cp) v[cp] = value(r);
  return v;
}
// Sorted starts of runs of one value, each start << shift | value.
function runs(values, shift) {
  const out = [];
  for (let cp = 0; cp < 0x110000; ++cp) {
    if (cp === 0 || values[cp] !== values[cp - 1]) out.push(cp * 2 ** shift + values[cp]);
  }
  return out;
}
// A set as sorted [first, last] pairs.
function pairs(rows) {
  const set = perCodePoint(rows, () => 1, 0);
  const out = [];
  for (let cp = 0; cp < 0x110000; ++cp) {
    if (set[cp] && (cp === 0 || !set[cp - 1])) out.push(cp);
    if (set[cp] && (cp === 0x10FFFF || !set[cp + 1])) out.push(cp);
  }
  return out;
}

const sections = [];
function array(type, name, values, comment) {
  const lines = [];
  for (let i = 0; i < values.length; i += 8) lines.push('    ' + values.slice(i, i + 8).map(hex).join(', ') + ',');
  sections.push(`// ${comment}\ninline constexpr ${type} ${name}[${values.length}] = {\n${lines.join('\n')}\n};\n`);
}

// IDNA mapping: status in the low 3 bits of each run's start; mapped and deviation runs
// point into one pool of code points (offset << 5 | length).
const STATUS = { valid: 0, mapped: 1, deviation: 2, disallowed: 3, ignored: 4 };
{
  const starts = [], maps = [], pool = [];
  const seen = new Map();
  for (const r of mapping) {
    if (!(r.rest[0] in STATUS)) refuse(`unknown IDNA status ${r.rest[0]}`);
    const to = r.rest.slice(1).map((h) => parseInt(h, 16));
    let ref = 0;
    if (to.length) {
      const key = to.join(',');
      if (!seen.has(key)) {
        seen.set(key, pool.length);
        pool.push(...to);
      }
      if (to.length > 31) refuse('a mapping longer than 31 code points');
      ref = seen.get(key) * 32 + to.length;
    }
    starts.push(r.a * 8 + STATUS[r.rest[0]]);
    maps.push(ref);
  }
  if (pool.length >= 2 ** 27) refuse('mapping pool too large');
  array('std::uint32_t', 'kIdnaStarts', starts, 'IDNA mapping table: start << 3 | status of each run (IdnaStatus).');
  array('std::uint32_t', 'kIdnaMappings', maps, 'For each run: offset << 5 | length of its mapping in kIdnaMappingPool.');
  array('char32_t', 'kIdnaMappingPool', pool, 'The mappings, one after another.');
}
{
  const CLASSES = ['L', 'R', 'AL', 'AN', 'EN', 'ES', 'ET', 'CS', 'NSM', 'BN', 'ON', 'B', 'S', 'WS',
                   'LRE', 'LRO', 'RLE', 'RLO', 'PDF', 'LRI', 'RLI', 'FSI', 'PDI'];
  const v = perCodePoint(bidi, (r) => {
    const i = CLASSES.indexOf(r.rest[0]);
    if (i < 0) refuse(`unknown Bidi_Class ${r.rest[0]}`);
    return i;
  }, 0);
  array('std::uint32_t', 'kBidiClassStarts', runs(v, 5), 'Bidi_Class: start << 5 | class of each run (BidiClass).');
}
{
  const TYPES = ['U', 'L', 'D', 'R', 'T', 'C'];
  const v = perCodePoint(joining, (r) => TYPES.indexOf(r.rest[0]), 0);
  if (v.includes(-1)) refuse('unknown Joining_Type');
  array('std::uint32_t', 'kJoiningTypeStarts', runs(v, 3), 'Joining_Type: start << 3 | type of each run (JoiningType).');
}
const cccOf = perCodePoint(ccc, (r) => Number(r.rest[0]), 0);
array('std::uint32_t', 'kCombiningClassStarts', runs(cccOf, 8), 'Canonical_Combining_Class: start << 8 | class of each run.');
array('char32_t', 'kMarkRanges', pairs(mark), 'General_Category=Mark: first, last of each range.');
array('char32_t', 'kIdStartRanges', pairs(idStart), 'ID_Start: first, last of each range.');
array('char32_t', 'kIdContinueRanges', pairs(idContinue), 'ID_Continue: first, last of each range.');

// Canonical decompositions (one step) and the primary composites that canonical composition
// may form: every two-part decomposition of a character that is not Full_Composition_Exclusion.
const excluded = perCodePoint(fce, () => 1, 0);
{
  const keys = [], values = [], compositions = [];
  for (const r of decomposition) {
    const to = r.rest.map((h) => parseInt(h, 16));
    if (to.length < 1 || to.length > 2) refuse(`decomposition of ${hex(r.a)} has ${to.length} parts`);
    keys.push(r.a);
    values.push(to[0] * 2 ** 21 + (to[1] ?? 0));
    if (to.length === 2 && !excluded[r.a]) compositions.push([to[0] * 2 ** 21 + to[1], r.a]);
  }
  compositions.sort((x, y) => x[0] - y[0]);
  array('char32_t', 'kDecompositionKeys', keys, 'Code points with a canonical decomposition (Hangul syllables by arithmetic).');
  array('std::uint64_t', 'kDecompositionValues', values, 'Their decomposition: first << 21 | second (0 for a singleton).');
  array('std::uint64_t', 'kCompositionKeys', compositions.map((c) => c[0]), 'Primary composites: first << 21 | second, sorted.');
  array('char32_t', 'kCompositionValues', compositions.map((c) => c[1]), 'The composite of each pair.');

  // NFC_Quick_Check other than Yes (No: Full_Composition_Exclusion; Maybe: the second part of
  // a primary composite, Hangul vowels and trailing consonants included) or a class other
  // than 0: a string without any of these is in NFC already.
  const unstable = new Array(0x110000).fill(0);
  for (let cp = 0; cp < 0x110000; ++cp) if (cccOf[cp] || excluded[cp]) unstable[cp] = 1;
  for (const [key] of compositions) unstable[key % 2 ** 21] = 1;
  for (let cp = 0x1161; cp <= 0x1175; ++cp) unstable[cp] = 1;
  for (let cp = 0x11A8; cp <= 0x11C2; ++cp) unstable[cp] = 1;
  array('char32_t', 'kNfcUnstableRanges', pairs([...unstable.keys()].filter((cp) => unstable[cp]).map((cp) => ({ a: cp, b: cp }))),
        'Not NFC_Quick_Check=Yes, or Canonical_Combining_Class other than 0: first, last of each range.');
}

const text = `// Generated by tools/unicode/generate.mjs from tools/unicode/data (Unicode ${version[0]}); do not edit.
// Re-run by scripts/unicode-tables.sh; checked by the test unicode_tables.
// clang-format off
#pragma once

#include <cstdint>

namespace unicode::tables {

inline constexpr char kUnicodeVersion[] = "${version[0]}";

${sections.join('\n')}
}  // namespace unicode::tables
`;

if (check) {
  if (!existsSync(target) || readFileSync(target, 'utf8') !== text) {
    refuse(`${path.relative(process.cwd(), target)} is not what tools/unicode/data gives; run scripts/unicode-tables.sh`);
  }
  console.log(`${path.basename(target)} matches tools/unicode/data (Unicode ${version[0]})`);
} else {
  writeFileSync(target, text);
  console.log(`wrote ${target}`);
}
