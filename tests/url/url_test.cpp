// What the web-platform-tests data leaves out: the kinds of failure, the state overrides
// as the URL Pattern canonicalisation drives them, and hostile input.
#include "url/url.h"
#include "unicode/codec.h"
#include "url/record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>

namespace {

static_assert(!std::is_default_constructible_v<url::Url>,
              "a Url only comes from parse(), so it always holds a valid URL");

TEST(Parse, KindOfFailure) {
  using enum url::ParseError;
  const struct {
    const char* input;
    url::ParseError error;
  } cases[] = {
      {"https://", EmptyHost},
      {"http://user@/", EmptyHost},
      {"https://\xE2\x80\x8D.example/", InvalidInternationalDomainName},
      {"https://xn--a.\xC3\x9F/", InvalidInternationalDomainName},
      {"https://%ff/", InvalidInternationalDomainName},
      {"http://h:65536/", InvalidPortNumber},
      {"http://h:8o/", InvalidPortNumber},
      {"http://1.2.3.4.5/", InvalidIpv4Address},
      {"http://0x100000000/", InvalidIpv4Address},
      {"http://[1:2]/", InvalidIpv6Address},
      {"http://[::1/", InvalidIpv6Address},
      {"http://a b/", InvalidDomainCharacter},
      {"http://a%25b/", InvalidDomainCharacter},
      {"sc://a|b/", InvalidDomainCharacter},
      {"", RelativeUrlWithoutBase},
      {"//host/", RelativeUrlWithoutBase},
      {"1http://x/", RelativeUrlWithoutBase},
  };
  for (const auto& c : cases) {
    const auto result = url::parse(c.input);
    ASSERT_FALSE(result) << c.input << " parsed as " << result->href();
    EXPECT_EQ(result.error(), c.error) << c.input << ": " << url::describe(result.error());
  }
  const auto opaque = url::parse("mailto:someone@example.org");
  ASSERT_TRUE(opaque);
  EXPECT_EQ(url::parse("other", &*opaque).error(), RelativeUrlWithCannotBeABaseBase);
}

// href after basic_url_parse(input) with the state override on the record of start;
// "failure" when it fails (the record is then left alone), "unchanged" when the standard
// returns early.
std::string override_result(const char* start, url::State state, const char* input,
                            bool clear_first = false) {
  auto record = url::parse(start).value().record();
  if (clear_first && state == url::State::PathStart) record.path.clear();
  if (clear_first && state == url::State::Query) record.query = "";
  if (clear_first && state == url::State::Fragment) record.fragment = "";
  const auto before = record;
  const auto result = url::basic_url_parse(input, nullptr, record, state);
  if (!result) {
    EXPECT_EQ(url::serialize(record), url::serialize(before)) << "failure changed the record";
    return "failure";
  }
  if (*result == url::OverrideResult::Unchanged) return "unchanged";
  return url::serialize(record);
}

TEST(BasicUrlParse, StateOverrides) {
  using S = url::State;
  const struct {
    const char* start;
    S state;
    const char* input;
    bool clear_first;
    const char* want;
  } cases[] = {
      {"https://example.com:80/", S::SchemeStart, "http:", false, "http://example.com/"},
      {"https://example.com/", S::SchemeStart, "wss:", false, "wss://example.com/"},
      {"https://example.com/", S::SchemeStart, "wss", false, "failure"},
      {"https://example.com/", S::SchemeStart, "foo:", false, "unchanged"},
      {"foo://example.com/", S::SchemeStart, "http:", false, "unchanged"},
      {"http://u@example.com/", S::SchemeStart, "file:", false, "unchanged"},
      {"file:///x", S::SchemeStart, "http:", false, "unchanged"},
      {"https://example.com/", S::SchemeStart, "1x", false, "failure"},
      {"https://x/p", S::Host, "Example.COM:8080", false, "https://example.com:8080/p"},
      {"https://x/p", S::Host, "example.com/ignored", false, "https://example.com/p"},
      {"https://x/p", S::Hostname, "example.com:8080", false, "failure"},
      {"https://x/p", S::Host, "", false, "failure"},
      {"https://x/p", S::Host, "a b", false, "failure"},
      {"sc://u@x/p", S::Host, "", false, "failure"},
      {"sc://x/p", S::Host, "", false, "sc:///p"},
      {"file://x/p", S::Host, "localhost", false, "file:///p"},
      {"file:///p", S::Host, "server", false, "file://server/p"},
      {"https://x/", S::Port, "8080abc", false, "https://x:8080/"},
      {"https://x:1/", S::Port, "443", false, "https://x/"},
      {"https://x/", S::Port, "65536", false, "failure"},
      {"https://x/", S::Port, "", false, "failure"},
      {"https://x/a", S::PathStart, "b/./c/../d", true, "https://x/b/d"},
      {"https://x/a", S::PathStart, "?#", true, "https://x/%3F%23"},
      {"sc:/a", S::PathStart, "", true, "sc:/"},
      {"https://x/", S::Query, "a b'#c", true, "https://x/?a%20b%27%23c"},
      {"sc://x/", S::Query, "'", true, "sc://x/?'"},
      {"https://x/", S::Fragment, "a b#`", true, "https://x/#a%20b#%60"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(override_result(c.start, c.state, c.input, c.clear_first), c.want)
        << c.start << " with " << c.input;
  }
}

TEST(BasicUrlParse, HostOfOpaquePathUrl) {
  auto record = url::parse("mailto:x@example.org").value().record();
  EXPECT_EQ(url::basic_url_parse("example.com", nullptr, record, url::State::Host).error(),
            url::ParseError::CannotBeABaseUrlDoesntHaveAHostToSet);
}

TEST(Parse, IllFormedUtf8BecomesReplacementCharacter) {
  const struct {
    std::string input;
    const char* href;
  } cases[] = {
      {"http://h/\xFF", "http://h/%EF%BF%BD"},
      {"http://h/\xC3", "http://h/%EF%BF%BD"},
      // A surrogate's encoding is ill-formed: one U+FFFD per maximal bad subsequence.
      {"http://h/\xED\xA0\x80", "http://h/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
      {"http://h/\xE2\x82", "http://h/%EF%BF%BD"},
      {"http://h/?\xF0\x9F\x98", "http://h/?%EF%BF%BD"},
      {"http://h/#\xC3\xA9\xFF", "http://h/#%C3%A9%EF%BF%BD"},
      {std::string("http://h/a\0b", 12), "http://h/a%00b"},
      // Decoding comes before the tab removal: a tab splits the sequence.
      {"http://h/\xC3\t\xA9", "http://h/%EF%BF%BD%EF%BF%BD"},
  };
  for (const auto& c : cases) {
    const auto result = url::parse(c.input);
    ASSERT_TRUE(result) << c.href;
    EXPECT_EQ(result->href(), c.href);
  }
  EXPECT_EQ(url::parse("http://\xFF/").error(), url::ParseError::InvalidInternationalDomainName);
  EXPECT_EQ(url::parse(std::string("http://a\0b/", 11)).error(),
            url::ParseError::InvalidDomainCharacter);
}

// The decoder's step on its own: what it reads and how many bytes an error spans (the
// maximal subpart), which the code outside the URL library relies on.
TEST(DecodeUtf8, ErrorSpansTheMaximalSubpart) {
  const struct {
    std::string bytes;
    char32_t code_point;
    std::size_t length;
    bool is_error;
  } cases[] = {
      {"a", U'a', 1, false},
      {"\xC3\xA9", U'\u00E9', 2, false},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4, false},
      {"\xEF\xBF\xBD", U'\uFFFD', 3, false},
      {"\xE2\x82", U'\uFFFD', 2, true},
      {"\xF0\x9F\x98!", U'\uFFFD', 3, true},
      {"\xED\xA0\x80", U'\uFFFD', 1, true},      // a surrogate: ED allows 80..9F next
      {"\xF4\x90\x80\x80", U'\uFFFD', 1, true},  // above U+10FFFF
      {"\xE0\x80\x80", U'\uFFFD', 1, true},      // overlong
      {"\xC0\xAF", U'\uFFFD', 1, true},
      {"\x80", U'\uFFFD', 1, true},
      {"\xFF", U'\uFFFD', 1, true},
  };
  for (const auto& c : cases) {
    const unicode::DecodedCodePoint d = unicode::decode_utf8(c.bytes, 0);
    EXPECT_EQ(d.code_point, c.code_point) << c.bytes;
    EXPECT_EQ(d.length, c.length) << c.bytes;
    EXPECT_EQ(d.is_error, c.is_error) << c.bytes;
    EXPECT_EQ(unicode::is_valid_utf8(c.bytes), !c.is_error) << c.bytes;
  }
}

TEST(EncodeUtf8, WritesEachScalarValueAndReplacesTheRest) {
  const struct {
    char32_t code_point;
    std::string bytes;
  } cases[] = {
      {U'a', "a"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},  // a lone surrogate has no UTF-8 form
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    std::string out;
    unicode::append_utf8(out, c.code_point);
    EXPECT_EQ(out, c.bytes) << static_cast<std::uint32_t>(c.code_point);
  }
}

// The shortcut takes more than plain domains: every host through the host parser, upper-
// case schemes, dot segments. Each case as the full parser has it.
TEST(Parse, ShortcutAgreesWithFullParser) {
  const struct {
    const char* input;
    const char* href;  // nullptr: failure
  } cases[] = {
      {"HTTP://EXAMPLE.COM/A?B#C", "http://example.com/A?B#C"},
      {"hTTps://Ex.Com:443/", "https://ex.com/"},
      {"http://[0:0:0:0:0:0:0:1]/", "http://[::1]/"},
      {"http://[::FFFF:192.168.1.1]:8080/x", "http://[::ffff:c0a8:101]:8080/x"},
      // The longest IPv6 address text there is, and one byte more.
      {"http://[ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255]/",
       "http://[ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff]/"},
      {"http://[ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.2550]/", nullptr},
      {"http://[::1]x/", nullptr},
      {"http://[::1]:/", "http://[::1]/"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://0177.0.0.1/", "http://127.0.0.1/"},
      {"http://1.2.3.4./", "http://1.2.3.4/"},
      {"http://192.168.001.001/", "http://192.168.1.1/"},
      {"http://%30%78%37%66.1/", "http://127.0.0.1/"},
      {"http://a.b.c.0x/", nullptr},
      {"http://M\xC3\x9CNCHEN.de/", "http://xn--mnchen-3ya.de/"},
      {"http://m%C3%BCnchen.de/", "http://xn--mnchen-3ya.de/"},
      {"http://\xEF\xBD\x85\xEF\xBD\x98.com/", "http://ex.com/"},
      // What the full parser removes or reads otherwise first.
      {"http://m\xC3\xBC\tnchen.de/", "http://xn--mnchen-3ya.de/"},
      {"http://exa\nmple.com/", "http://example.com/"},
      {"http://x\\y/", "http://x/y/"},
      {"http://a:b@c:1/", "http://a:b@c:1/"},
      {"http://example.com /", nullptr},
      {"http://h/.png/..x/.../a.b", "http://h/.png/..x/.../a.b"},
      {"http://h/a/./b", "http://h/a/b"},
      {"http://h/a/../b", "http://h/b"},
      {"http://h/a/.", "http://h/a/"},
      {"http://h/a/..?q", "http://h/?q"},
      {"http://h/..", "http://h/"},
      {"http://h/a/b/../../..#f", "http://h/#f"},
      {"http://h:00080/", "http://h/"},
  };
  for (const auto& c : cases) {
    const auto shortcut = url::parse(c.input);
    const auto full = url::detail::parse_without_shortcut(c.input, nullptr);
    ASSERT_EQ(shortcut.has_value(), full.has_value()) << c.input;
    EXPECT_EQ(shortcut.has_value(), c.href != nullptr) << c.input;
    if (shortcut) {
      EXPECT_EQ(shortcut->href(), full->href()) << c.input;
      if (c.href) {
        EXPECT_EQ(shortcut->href(), c.href) << c.input;
      }
    } else {
      EXPECT_EQ(shortcut.error(), full.error()) << c.input;
    }
  }
}

TEST(Parse, LargeInputsStayLinear) {
  // Quadratic work on any of these would not finish.
  std::string deep = "http://h/";
  for (int i = 0; i < 1 << 20; ++i) deep += "../";
  deep += "x";
  EXPECT_EQ(url::parse(deep)->href(), "http://h/x");

  std::string up_and_down = "http://h/";
  for (int i = 0; i < 1 << 19; ++i) up_and_down += "a/";
  for (int i = 0; i < 1 << 19; ++i) up_and_down += "%2e%2E/";
  EXPECT_EQ(url::parse(up_and_down)->href(), "http://h/");

  std::string at_signs = "http://";
  for (int i = 0; i < 1 << 20; ++i) at_signs += "@";
  at_signs += "h/";
  EXPECT_EQ(url::parse(at_signs)->username().size(), 3u * ((1 << 20) - 1));

  const std::string long_path = "sc:" + std::string(4 << 20, 'a');
  EXPECT_EQ(url::parse(long_path)->pathname().size(), 4u << 20);

  const auto base = url::parse("http://h/a/b/c");
  std::string relative;
  for (int i = 0; i < 1 << 20; ++i) relative += "..\\";
  EXPECT_EQ(url::parse(relative, &*base)->href(), "http://h/");
}

TEST(Url, RecordRoundTrip) {
  for (const char* input : {"https://u:p@h:1/a/b?q#f", "sc:opaque?q#f", "web+demo:/.//not-a-host/",
                            "file:///C:/x", "sc://h", "https://h/?", "https://h/#", "sc:"}) {
    const auto parsed = url::parse(input);
    ASSERT_TRUE(parsed) << input;
    EXPECT_EQ(url::serialize(parsed->record()), parsed->href());
  }
  const auto dotted = url::parse("web+demo:/.//not-a-host/").value();
  EXPECT_EQ(dotted.pathname(), "//not-a-host/");
  EXPECT_FALSE(dotted.has_host());
}

}  // namespace
