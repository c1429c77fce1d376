#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "unicode/codec.h"
#include "unicode/idna.h"
#include "unicode/normalization.h"
#include "unicode/properties.h"
#include "unicode/punycode.h"

namespace {

using unicode::idna::Error;

std::string utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) unicode::append_utf8(out, c);
  return out;
}

std::expected<std::string, Error> to_ascii(std::string_view domain) {
  std::string out;
  if (auto r = unicode::idna::to_ascii(domain, {}, out); !r) return std::unexpected(r.error());
  return out;
}

// Cases the WPT data cannot show (it has no Bidi case) and code points of Unicode 14 to 17.
TEST(IdnaToAscii, BidiJoinerAndValidityCases) {
  struct Case {
    std::u32string domain;
    std::expected<std::string, Error> expected;
  };
  const Case cases[] = {
      // RFC 5893 rule 1 in a Bidi domain name, on an ASCII label too.
      {U"0a.\u05D0", std::unexpected(Error::Bidi)},
      {U"a.\u05D0", "a.xn--4db"},
      {U"\u05D0.1a", std::unexpected(Error::Bidi)},
      // Rule 4: EN and AN in one RTL label.
      {U"\u05D0\u0661\u0031", std::unexpected(Error::Bidi)},
      // Right-to-left letters of 14.0 to 17.0: valid alone, not followed by an L.
      {U"\u0870", "xn--cxb"},
      {U"\u0870a", std::unexpected(Error::Bidi)},
      {U"\u088F", "xn--7xb"},
      {U"\u088Fa", std::unexpected(Error::Bidi)},
      {U"\U00010D4A", "xn--9f0d"},
      {U"\U00010D4Aa", std::unexpected(Error::Bidi)},
      {U"\U00010D80", "xn--th0d"},
      {U"\U00010D80a", std::unexpected(Error::Bidi)},
      {U"\U00010EC2", "xn--0q0d"},
      {U"\U00010EC2a", std::unexpected(Error::Bidi)},
      // RFC 5892 A.2: a ZWJ only after a virama; A.1: a ZWNJ after a virama or between
      // joining letters (D ZWNJ D, with NKo and Adlam).
      {U"\u0915\u094D\u200C\u0915", "xn--11ba1ow90g"},
      {U"\u0915\u094D\u200C\u0915\u200D", std::unexpected(Error::ContextJ)},
      {U"\u0628\u0621\u200C\u0628", std::unexpected(Error::ContextJ)},
      {U"\u07CA\u200C\u07CA", "xn--lsba347p"},
      {U"\U0001E922\u200C\U0001E922", "xn--0ug1411pba"},
      // Kawi's killer (U+11F42) is a virama by its combining class.
      {U"\U00011F04\U00011F42\u200D\U00011F04", "xn--1ug8351hba0w"},
      // Criterion 6: a mark of 14.0 first.
      {U"\u1AC1a", std::unexpected(Error::LeadingMark)},
      {U"a\u1AC1", "xn--a-d8k"},
      // Valid since 17.0.
      {U"\u20C1", "xn--6zg"},
      {U"\U000323B0", "xn--031o"},
      // Mapping of 15.1 and 16.0.
      {U"\u1E9E.com", "xn--zca.com"},
      {U"\u1C90", "xn--lod"},
      // Punycode that decodes to ASCII only, or not at all; a decoded "xn--".
      {U"xn--abc-", std::unexpected(Error::InvalidPunycode)},
      {U"xn--", std::unexpected(Error::InvalidPunycode)},
      {U"xn--ls8h", "xn--ls8h"},
      {U"xn--LS8H", "xn--ls8h"},
      {U"xn--a\u00E4", std::unexpected(Error::InvalidPunycode)},
      // A Punycode label that is not NFC (a + U+0308).
      {U"xn--a-ccb", std::unexpected(Error::NotNfc)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_ascii(utf8(c.domain)), c.expected) << utf8(c.domain);
  }
}

TEST(IdnaToAscii, FlagsOfTheStrictDomainParser) {
  unicode::idna::Options strict;
  strict.check_hyphens = true;
  strict.use_std3_ascii_rules = true;
  strict.verify_dns_length = true;
  const std::string long_label(64, 'a');
  struct Case {
    std::string_view domain;
    std::expected<void, Error> expected;
  };
  const Case cases[] = {
      {"ab--c", std::unexpected(Error::Hyphen)},
      {"-abc", std::unexpected(Error::Hyphen)},
      {"a_b", std::unexpected(Error::DisallowedCodePoint)},
      {"a..b", std::unexpected(Error::DnsLength)},
      {"example.com.", {}},
      {long_label, std::unexpected(Error::DnsLength)},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(unicode::idna::to_ascii(c.domain, strict, out), c.expected) << c.domain;
  }
}

TEST(IdnaToUnicode, ConvertsAndSignalsErrors) {
  const auto ok = unicode::idna::to_unicode("xn--bcher-kva.Example", {});
  EXPECT_EQ(ok.domain, "bücher.example");
  EXPECT_FALSE(ok.error);
  const auto bad = unicode::idna::to_unicode("0a.xn--4db", {});
  EXPECT_EQ(bad.domain, "0a.\u05D0");
  EXPECT_EQ(bad.error, Error::Bidi);
}

TEST(Nfc, CompositionsAndOrderingOfUnicode16) {
  struct Case {
    std::u32string input, nfc;
  };
  const Case cases[] = {
      // Composes to U+105C9, new in 16.0.
      {U"\U000105D2\u0307", U"\U000105C9"},
      // Marks of 16.0 with class 230 go after U+0334 (class 1).
      {U"a\U0001E5EE\u0334", U"a\u0334\U0001E5EE"},
      {U"a\U0001E5EF\u0334", U"a\u0334\U0001E5EF"},
      // Classic cases: reordering then composing, a blocked mark, Hangul, a singleton.
      {U"a\u0323\u0302", U"\u1EAD"},
      {U"a\u0302\u0323", U"\u1EAD"},
      {U"\u00C0\u0301", U"\u00C0\u0301"},
      {U"\u1100\u1161\u11A8", U"\uAC01"},
      {U"\u212B", U"\u00C5"},
      {U"\u0344", U"\u0308\u0301"},
  };
  for (const Case& c : cases) {
    std::u32string text = c.input;
    unicode::to_nfc(text);
    EXPECT_EQ(utf8(text), utf8(c.nfc)) << utf8(c.input);
    EXPECT_EQ(unicode::is_nfc(c.input), c.input == c.nfc) << utf8(c.input);
  }
}

// RFC 3492 section 7.1, samples (A), (B) and (L), and a failure of each kind.
TEST(Punycode, SamplesAndFailures) {
  struct Case {
    std::u32string decoded;
    std::string encoded;
  };
  const Case cases[] = {
      {U"\u0644\u064A\u0647\u0645\u0627\u0628\u062A\u0643\u0644\u0645\u0648\u0634\u0639\u0631"
       U"\u0628\u064A\u061F",
       "egbpdaj6bu4bxfgehfvwxn"},
      {U"\u4ED6\u4EEC\u4E3A\u4EC0\u4E48\u4E0D\u8BF4\u4E2D\u6587", "ihqwcrb4cv8a8dqg056pqjye"},
      {U"3\u5E74B\u7D44\u91D1\u516B\u5148\u751F", "3B-ww4c5e180e575a65lsy2b"},
      {U"b\u00FCcher", "bcher-kva"},
  };
  for (const Case& c : cases) {
    std::string encoded;
    ASSERT_TRUE(unicode::punycode::encode(c.decoded, encoded));
    EXPECT_EQ(encoded, c.encoded);
    std::u32string decoded;
    ASSERT_TRUE(unicode::punycode::decode(c.encoded, decoded));
    EXPECT_EQ(decoded, c.decoded);
  }
  for (std::string_view bad : {"-abc", "a-\u00E4", "99999999999", "a-b!"}) {
    std::u32string decoded = U"x";
    EXPECT_FALSE(unicode::punycode::decode(bad, decoded)) << bad;
    EXPECT_EQ(decoded, U"x");
  }
}

// A label's Punycode is at most MAX_ENCODED_LENGTH characters, in either direction: the
// algorithm is quadratic, and an address is anybody's input. U+0080 repeated is "a"
// repeated, one character per code point: just within and just past the limit, and the
// long labels that took seconds.
TEST(Punycode, LabelLimit) {
  constexpr std::size_t limit = unicode::punycode::MAX_ENCODED_LENGTH;
  static_assert(limit >= 8 * 63, "far above any label of the name system");
  for (std::size_t length : {limit, limit + 1}) {
    const bool within = length <= limit;
    std::u32string decoded = U"x";
    EXPECT_EQ(unicode::punycode::decode(std::string(length, 'a'), decoded), within) << length;
    EXPECT_TRUE(decoded == (within ? std::u32string(U"x").append(length, U'\u0080') : U"x"))
        << length;
    std::string encoded = "x";
    EXPECT_EQ(unicode::punycode::encode(std::u32string(length, U'\u0080'), encoded), within)
        << length;
    EXPECT_TRUE(encoded == (within ? std::string("x").append(length, 'a') : "x")) << length;
  }
  // Past the limit only once the basic code points and the delimiter are counted.
  std::string encoded;
  EXPECT_FALSE(unicode::punycode::encode(std::u32string(limit - 1, U'b') + U"\u00E9", encoded));
  std::u32string decoded;
  EXPECT_FALSE(unicode::punycode::decode(std::string(283'000, 'a'), decoded));
  EXPECT_FALSE(unicode::punycode::encode(std::u32string(94'000, U'\u4E00'), encoded));
}

// What the library's shortcuts take for granted of the tables.
TEST(Properties, WhatTheShortcutsAssume) {
  for (char32_t c = 0; c < 0x80; ++c) {
    const auto m = unicode::idna_mapping(c);
    if (c >= 'A' && c <= 'Z') {
      EXPECT_EQ(m.status, unicode::IdnaStatus::Mapped);
      EXPECT_EQ(m.mapping, std::u32string(1, c + 0x20));
    } else {
      EXPECT_EQ(m.status, unicode::IdnaStatus::Valid) << unsigned(c);
    }
  }
  for (char32_t c = 0; c < 0x590; ++c) {
    const auto b = unicode::bidi_class(c);
    EXPECT_TRUE(b != unicode::BidiClass::R && b != unicode::BidiClass::AL &&
                b != unicode::BidiClass::AN)
        << unsigned(c);
  }
  for (char32_t c = 0; c < 0x300; ++c) EXPECT_EQ(unicode::canonical_combining_class(c), 0);
  // Mapping gives only code points that are valid or deviation.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    for (char32_t m : unicode::idna_mapping(c).mapping) {
      const auto status = unicode::idna_mapping(m).status;
      EXPECT_TRUE(status == unicode::IdnaStatus::Valid || status == unicode::IdnaStatus::Deviation)
          << unsigned(c) << " maps to " << unsigned(m);
    }
  }
  EXPECT_EQ(unicode::unicode_version(), "17.0.0");
  EXPECT_EQ(unicode::canonical_combining_class(0x11F42), unicode::kVirama);
  EXPECT_EQ(unicode::joining_type(0x0628), unicode::JoiningType::D);
  EXPECT_EQ(unicode::joining_type(0x064B), unicode::JoiningType::T);
  EXPECT_TRUE(unicode::is_mark(0x1AC1));
  EXPECT_TRUE(unicode::is_id_start(0x323B0));
  EXPECT_FALSE(unicode::is_id_start('1'));
  EXPECT_TRUE(unicode::is_id_continue('1'));
}

std::uint64_t fnv(std::uint64_t hash, std::string_view text) {
  for (unsigned char byte : text) {
    hash ^= byte;
    hash *= 0x100000001B3u;
  }
  return hash;
}

// tools/unicode/differential.mjs: tr46 6.0.0's answers for every code point alone.
TEST(IdnaDifferential, EveryCodePointAsOneLabel) {
  std::ifstream file(UNICODE_TEST_DATA "/tr46_code_points.txt");
  ASSERT_TRUE(file) << UNICODE_TEST_DATA;
  std::string line;
  int blocks = 0;
  while (std::getline(file, line)) {
    if (line.starts_with('#')) continue;
    std::istringstream fields(line);
    std::string block_hex, hash_hex;
    int expected_ok = 0;
    fields >> block_hex >> expected_ok >> hash_hex;
    const char32_t block = static_cast<char32_t>(std::stoul(block_hex, nullptr, 16));
    std::uint64_t hash = 0xCBF29CE484222325u;
    int ok = 0;
    for (char32_t cp = block << 12; cp < (block + 1) << 12; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      const auto r = to_ascii(utf8(std::u32string(1, cp)));
      ok += r.has_value();
      hash = fnv(hash, r ? *r + "\n" : "!\n");
    }
    EXPECT_EQ(ok, expected_ok) << "block " << block_hex;
    EXPECT_EQ(hash, std::stoull(hash_hex, nullptr, 16)) << "block " << block_hex;
    ++blocks;
  }
  EXPECT_EQ(blocks, 0x110);
}

TEST(IdnaDifferential, GeneratedDomains) {
  std::ifstream file(UNICODE_TEST_DATA "/tr46_domains.txt");
  ASSERT_TRUE(file) << UNICODE_TEST_DATA;
  std::string line;
  int cases = 0;
  while (std::getline(file, line)) {
    if (line.starts_with('#')) continue;
    const auto tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::string domain = line.substr(0, tab), expected = line.substr(tab + 1);
    const auto r = to_ascii(domain);
    EXPECT_EQ(r ? *r : "!", expected) << domain;
    ++cases;
  }
  EXPECT_GE(cases, 3000);
}

}  // namespace
