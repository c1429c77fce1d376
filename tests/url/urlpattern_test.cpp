// What the pattern data does not pin down: error values, the direct matcher against the
// regular-expression path, the allocation-free test() on a parsed URL, hostile input.
#include "url/pattern/pattern.h"

#include <gtest/gtest.h>

namespace url {
namespace {

UrlPatternInit pathname(std::string p) {
  UrlPatternInit init;
  init.pathname = std::move(p);
  return init;
}

TEST(UrlPattern, FailuresAreValues) {
  struct Case {
    UrlPatternInput input;
    std::optional<std::string_view> base;
    PatternError want;
  } cases[] = {
      {pathname("/:a/:a"), {}, PatternError::DuplicateGroupName},
      {pathname("/(a"), {}, PatternError::InvalidPatternSyntax},
      {pathname("/:"), {}, PatternError::InvalidPatternSyntax},
      {pathname("/\\"), {}, PatternError::InvalidPatternSyntax},
      {pathname("/(?x)"), {}, PatternError::InvalidPatternSyntax},
      {pathname("/{a"), {}, PatternError::UnexpectedToken},
      {pathname("/a}"), {}, PatternError::UnexpectedToken},
      {pathname("/(\\m)"), {}, PatternError::InvalidRegularExpression},
      {pathname("/([a-)"), {}, PatternError::InvalidRegularExpression},
      {pathname("/(a{2,1})"), {}, PatternError::InvalidRegularExpression},
      {UrlPatternInit{.hostname = "exa mple.com"}, {}, PatternError::InvalidComponent},
      {UrlPatternInit{.port = "99999"}, {}, PatternError::InvalidComponent},
      {UrlPatternInit{.protocol = "ht tp"}, {}, PatternError::InvalidComponent},
      {std::string("/relativ"), {}, PatternError::RelativeWithoutBase},
      {std::string("/relativ"), "kein url", PatternError::InvalidBaseUrl},
      {pathname("/x"), "https://example.com/", PatternError::BaseUrlWithDictionary},
  };
  for (const auto& c : cases) {
    auto p = UrlPattern::create(c.input, c.base);
    ASSERT_FALSE(p.has_value());
    EXPECT_EQ(p.error(), c.want) << describe(c.want);
  }
  auto p = UrlPattern::create(pathname("/*"));
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->exec(pathname("/x"), "https://example.com/").error(),
            PatternError::BaseUrlWithDictionary);
}

// The direct matcher must capture exactly what the generated regular expression would:
// each pair spells one pattern twice, once with wildcards (matched directly) and once
// with equivalent regexp groups, which the regular-expression engine matches.
TEST(UrlPattern, DirectMatcherAgreesWithTheRegex) {
  struct Pair {
    UrlPatternInit direct, regex;
  } pairs[] = {
      {pathname("/:a/*"), pathname("/:a((?:[^\\/]+?))/((?:.*))")},
      {pathname("/*/:b"), pathname("/((?:.*))/:b((?:[^\\/]+?))")},
      {pathname("/*-*"), pathname("/((?:.*))-((?:.*))")},
      {pathname("/:a-:b"), pathname("/:a((?:[^\\/]+?))-:b((?:[^\\/]+?))")},
      {pathname("/:a:b"), pathname("/:a((?:[^\\/]+?)):b((?:[^\\/]+?))")},
      {pathname("*.html"), pathname("((?:.*))\\.html")},
      {pathname("/*/*/:c"), pathname("/((?:.*))/((?:.*))/:c((?:[^\\/]+?))")},
      {UrlPatternInit{.hostname = "*.:sub.example.com"},
       UrlPatternInit{.hostname = "((?:.*)).:sub((?:[^\\.]+?)).example.com"}},
      {UrlPatternInit{.search = "a=*&b=:b"},
       UrlPatternInit{.search = "a=((?:.*))&b=:b((?:[^]+?))"}},
  };
  const char* inputs[] = {"/",
                          "/x",
                          "/x/y",
                          "/x/y/z",
                          "/a-b",
                          "/a-b-c",
                          "/-",
                          "/x.html",
                          "/a/b.html",
                          "/%C3%A9/x",
                          "/ab",
                          "a.b.example.com",
                          "b.example.com",
                          "x.y.z.example.com",
                          "a=1&b=2",
                          "a=&b=2&b=3",
                          "a=1&b="};
  for (const auto& pair : pairs) {
    auto direct = UrlPattern::create(pair.direct);
    auto regex = UrlPattern::create(pair.regex);
    ASSERT_TRUE(direct.has_value() && regex.has_value());
    ASSERT_FALSE(direct->has_regexp_groups());
    ASSERT_TRUE(regex->has_regexp_groups());
    for (const char* text : inputs) {
      for (auto field :
           {&UrlPatternInit::pathname, &UrlPatternInit::hostname, &UrlPatternInit::search}) {
        UrlPatternInit input;
        input.*field = text;
        auto a = direct->exec(input);
        auto b = regex->exec(input);
        ASSERT_TRUE(a.has_value() && b.has_value());
        ASSERT_EQ(a->has_value(), b->has_value()) << direct->pathname() << " " << text;
        if (!a->has_value()) continue;
        for (auto component : {&UrlPatternResult::pathname, &UrlPatternResult::hostname,
                               &UrlPatternResult::search}) {
          const ComponentResult& ra = **a.*component;
          const ComponentResult& rb = **b.*component;
          EXPECT_EQ(ra.input, rb.input);
          EXPECT_EQ(ra.groups, rb.groups) << direct->pathname() << " " << text;
        }
      }
    }
  }
}

// Regular-expression syntax of the "v" flag that std::regex spells differently.
TEST(UrlPattern, ExpressionsWithTheVFlag) {
  struct Case {
    std::string pattern;
    std::vector<std::pair<std::string, bool>> inputs;
  } cases[] = {
      {"/([[a-z]--a])", {{"/z", true}, {"/a", false}, {"/A", false}}},
      {"/([\\d&&[0-1]])", {{"/0", true}, {"/1", true}, {"/5", false}}},
      {"/([[a-c][x-z]])", {{"/b", true}, {"/y", true}, {"/m", false}}},
      {"/([^[a-c][x-z]])", {{"/m", true}, {"/b", false}, {"/y", false}}},
      {"/([\\w--[\\d_]]+)", {{"/abc", true}, {"/a1", false}}},
      {"/((?<x>a|b)\\k<x>)", {{"/aa", true}, {"/bb", true}, {"/ab", false}}},
      {"/(.*)/(x)", {{"/a/b/x", true}, {"/x", false}}},
  };
  for (const auto& c : cases) {
    auto p = UrlPattern::create(pathname(c.pattern));
    ASSERT_TRUE(p.has_value()) << c.pattern;
    for (const auto& [input, want] : c.inputs)
      EXPECT_EQ(*p->test(pathname(input)), want) << c.pattern << " " << input;
  }
  // Refused rather than misread: mixed operators, unknown escapes, \p{...}, back
  // references to no group, counts the engine would copy out or overflow on.
  for (std::string bad : {"/(a\\2)", "/(\\01)", "/(a{99999})", "/(a{1,44444444444444444444})",
                          "/([a--b&&c])", "/(\\q)", "/([\\q])", "/(\\p{L})", "/([a-z)"})
    EXPECT_FALSE(UrlPattern::create(pathname(bad)).has_value()) << bad;
  // An optional wildcard that matches nothing did not take part.
  auto p = UrlPattern::create(pathname("*{}**?"));
  auto r = p->exec(pathname("foobar"));
  ASSERT_TRUE(r.has_value() && r->has_value());
  EXPECT_EQ((*r)->pathname.groups[1].second, std::nullopt);
}

// A back reference needs the backtracking executor, and wildcards with modifiers ("**")
// nest quantifiers that it would try in exponentially many ways: it gives up instead, and
// the match counts as none, while a plain one with a back reference still matches.
TEST(UrlPattern, BacktrackingGivesUpInsteadOfRunningForEver) {
  auto p = UrlPattern::create(pathname(std::string(30, '*') + "@(\\2+)."));
  ASSERT_TRUE(p.has_value());
  EXPECT_FALSE(*p->test(pathname("")));
  EXPECT_FALSE(*p->test(pathname("/.3")));
  auto plain = UrlPattern::create(pathname("/(a*)-(\\1)"));
  ASSERT_TRUE(plain.has_value());
  EXPECT_TRUE(*plain->test(pathname("/aaa-aaa")));
  EXPECT_FALSE(*plain->test(pathname("/aaa-aa")));
}

TEST(UrlPattern, IgnoreCase) {
  auto p = UrlPattern::create(std::string("https://example.com/Foo/:name"), std::nullopt,
                              {.ignore_case = true});
  ASSERT_TRUE(p.has_value());
  EXPECT_TRUE(*p->test(std::string("https://example.com/fOO/Bar")));
  auto exact = UrlPattern::create(std::string("https://example.com/Foo/:name"));
  EXPECT_FALSE(*exact->test(std::string("https://example.com/fOO/Bar")));
  // The protocol and hostname are canonical lower case either way.
  EXPECT_TRUE(*exact->test(std::string("HTTPS://EXAMPLE.COM/Foo/x")));
}

TEST(UrlPattern, TestOnAParsedUrlAgreesWithExec) {
  const char* patterns[] = {"https://example.com/*", "http://localhost:8100/*",
                            "https://*.example.com/:x", "https://example.com/(a|b)/*"};
  const char* addresses[] = {"https://example.com/",       "https://example.com:8443/",
                             "http://localhost:8100/?v=1", "https://a.example.com/x",
                             "https://example.com/b/c",    "https://example.com/c/c",
                             "https://u:p@example.com/",   "data:text/plain,x"};
  for (const char* text : patterns) {
    auto p = UrlPattern::create(std::string(text));
    ASSERT_TRUE(p.has_value()) << text;
    for (const char* address : addresses) {
      auto parsed = parse(address);
      ASSERT_TRUE(parsed.has_value());
      EXPECT_EQ(p->test(*parsed), *p->test(std::string(address))) << text << " " << address;
    }
  }
}

TEST(UrlPattern, InvalidUtf8AsTheUrlParserSeesIt) {
  // Each maximal ill-formed subsequence is one U+FFFD, in the pattern, in exec() and in
  // the URL parser alike, so test() on a parsed URL and on its text agree.
  const struct {
    const char* address;
    const char* pathname;
  } cases[] = {
      {"http://h/\xE2\x82", "/\xE2\x82"},
      {"http://h/a\xF0\x9F\x98"
       "b",
       "/a\xF0\x9F\x98"
       "b"},
      {"http://h/\xED\xA0\x80", "/\xED\xA0\x80"},
      {"http://h/\xC3\xA9\xFF\xC3", "/\xC3\xA9\xFF\xC3"},
  };
  for (const auto& c : cases) {
    auto parsed = parse(c.address);
    ASSERT_TRUE(parsed.has_value()) << c.address;
    auto p = UrlPattern::create(pathname(c.pathname));
    ASSERT_TRUE(p.has_value()) << c.address;
    EXPECT_EQ(p->pathname(), parsed->pathname()) << c.address;
    EXPECT_TRUE(p->test(*parsed)) << c.address;
    EXPECT_TRUE(*p->test(std::string(c.address))) << c.address;
    auto result = p->exec(std::string(c.address));
    ASSERT_TRUE(result.has_value() && result->has_value()) << c.address;
    EXPECT_EQ((*result)->pathname.input, parsed->pathname()) << c.address;
  }
}

TEST(UrlPattern, LongInputsEndWithoutACrash) {
  // Several wildcards over a long run that never matches, directly and through the
  // regular-expression engine: both answer, neither exhausts the stack.
  auto p = UrlPattern::create(pathname("/*a*a*a*a*a*b"));
  ASSERT_TRUE(p.has_value());
  EXPECT_FALSE(*p->test(pathname("/" + std::string(20000, 'a'))));
  auto r = UrlPattern::create(pathname("/((?:a|b)*)c"));
  ASSERT_TRUE(r.has_value());
  auto result = r->test(pathname("/" + std::string(200000, 'a')));
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(*result);
}

}  // namespace
}  // namespace url
