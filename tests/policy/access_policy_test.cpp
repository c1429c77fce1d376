// The policy engine on tables of its own: label globs, the completion of remote patterns,
// and the walk of the deny table before the grant table.
#include "policy/access_policy.h"

#include <gtest/gtest.h>

namespace policy {
namespace {

// What the text leaves out becomes "*", and so do a bare "/" as path and the empty search in
// "/a?". What it states is kept: "/x?q#h" matches only that search and hash. Port 443 comes out
// empty because it is the default for https.
TEST(RemotePattern, FillsInSearchHashAndPathname) {
  struct Case {
    std::string_view text, pathname, search, hash, port;
  } cases[] = {
      {"https://beta.orvane.app/*", "/*", "*", "*", ""},
      {"https://beta.orvane.app/", "*", "*", "*", ""},
      {"https://beta.orvane.app", "*", "*", "*", ""},
      {"http://localhost:8100/a?", "/a", "*", "*", "8100"},
      {"https://beta.orvane.app:443/x?q#h", "/x", "q", "h", ""},
  };
  for (const auto& c : cases) {
    auto p = remote_pattern(c.text);
    ASSERT_TRUE(p.has_value()) << c.text;
    EXPECT_EQ(p->pathname(), c.pathname) << c.text;
    EXPECT_EQ(p->search(), c.search) << c.text;
    EXPECT_EQ(p->hash(), c.hash) << c.text;
    EXPECT_EQ(p->port(), c.port) << c.text;
  }
  // Two groups with the same name make the pattern invalid, and a path alone has no scheme or host
  // to complete it from.
  EXPECT_FALSE(remote_pattern("https://beta.orvane.app/:a/:a").has_value());
  EXPECT_FALSE(remote_pattern("/nur/ein/pfad").has_value());
}

// The pattern must cover the whole label, so "haupt" does not match with a trailing blank. "*" may
// stand for nothing, "?" needs exactly one character. For "a*b*c" on "aXbYbZc" the second star
// takes "YbZ", running over another b. A backslash takes the next character literally.
TEST(GlobPattern, Table) {
  struct Case {
    std::string_view pattern, label;
    bool matches;
  } cases[] = {
      {"haupt", "haupt", true},
      {"haupt", "haupt ", false},
      {"haupt", "", false},
      {"h*", "haupt", true},
      {"*", "", true},
      {"h?upt", "haupt", true},
      {"h?upt", "hupt", false},
      {"*t", "haupt", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"\\*", "*", true},
      {"\\*", "x", false},
  };
  for (const auto& c : cases) {
    auto g = GlobPattern::compile(c.pattern);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->matches(c.label), c.matches) << c.pattern << " / " << c.label;
  }
  // The text ends in a single backslash with nothing after it to escape, which is refused at
  // compile time of the pattern, not at matching.
  auto trailing = GlobPattern::compile("haupt\\");
  ASSERT_FALSE(trailing.has_value());
  EXPECT_EQ(trailing.error(), GlobError::TrailingEscape);
}

// For valid patterns only: the result of compile is dereferenced without a check.
std::vector<GlobPattern> globs(std::initializer_list<std::string_view> texts) {
  std::vector<GlobPattern> out;
  for (auto t : texts) out.push_back(*GlobPattern::compile(t));
  return out;
}

// Builds an entry for a remote address; the leading false is what tells it from the own-content
// entry in small_policy. The text has to be a valid pattern.
GrantEntry remote(std::string_view text, std::vector<GlobPattern> windows,
                  std::vector<GlobPattern> webviews = {}) {
  return {false, *remote_pattern(text), std::string(text), std::move(windows), std::move(webviews)};
}

// Returns an optional because that is what decide and refuse take; the address itself must parse.
std::optional<url::Url> seite(std::string_view address) {
  return *url::parse(address);
}

// Own content in windows "w*"; a remote site in any window whose web view is "panel";
// one folder of that site denied, whatever the window.
AccessPolicy small_policy() {
  // The first entry has no pattern and goes by the window label, the second has no window list and
  // goes by the web view.
  std::vector<CommandGrants> grants{
      {"lesen",
       {{true, std::nullopt, {}, globs({"w*"}), {}},
        remote("https://fremd.example/*", {}, globs({"panel"}))}},
  };
  std::vector<CommandGrants> denies{
      {"lesen", {remote("https://fremd.example/gesperrt/*", globs({"*"}))}},
  };
  return AccessPolicy(*url::parse("https://eigen.example/"), {}, std::move(grants),
                      std::move(denies));
}

// The row with "wurzel", no web view and the denied folder settles the order: no grant entry fits
// it, yet the answer is Denied and not NotGranted. With "neben" and "panel" the same folder is
// covered by a grant entry as well, and the deny entry still wins.
TEST(AccessPolicy, DenyTableBeforeGrantTable) {
  const AccessPolicy p = small_policy();
  struct Case {
    std::string_view command, window, webview, page;
    std::expected<std::size_t, Refusal> want;  // matching grant entries, or the refusal
  } cases[] = {
      {"lesen", "wurzel", "", "https://eigen.example/x", 1},
      {"lesen", "w", "panel", "https://eigen.example:443/", 1},
      {"lesen", "neben", "", "https://eigen.example/", std::unexpected(Refusal::NotGranted)},
      {"lesen", "neben", "panel", "https://fremd.example/offen", 1},
      {"lesen", "neben", "panel", "https://fremd.example/gesperrt/a",
       std::unexpected(Refusal::Denied)},
      {"lesen", "wurzel", "", "https://fremd.example/gesperrt/a", std::unexpected(Refusal::Denied)},
      {"lesen", "neben", "", "https://fremd.example/offen", std::unexpected(Refusal::NotGranted)},
      {"schreiben", "wurzel", "panel", "https://eigen.example/",
       std::unexpected(Refusal::NotGranted)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + std::string(c.window) + "/" +
                 std::string(c.webview) + " " + std::string(c.page));
    auto decision = p.decide(c.command, c.window, c.webview, seite(c.page));
    // Asked with the same arguments as decide, so the two answers cannot drift apart.
    auto refusal = p.refuse(c.command, c.window, c.webview, seite(c.page));
    if (!c.want) {
      ASSERT_FALSE(decision.has_value());
      EXPECT_EQ(decision.error(), c.want.error());
      // The sentence is the same for both kinds of refusal; only decide tells them apart.
      EXPECT_EQ(refusal, "Command " + std::string(c.command) + " not allowed by ACL");
      continue;
    }
    ASSERT_TRUE(decision.has_value());
    EXPECT_EQ(decision->size(), *c.want);
    EXPECT_EQ(refusal, std::nullopt);
  }
  // A caller without an address matches no entry, not even a deny entry.
  auto ohne = p.decide("lesen", "wurzel", "panel", std::nullopt);
  // Window and web view would each satisfy a grant entry, and the deny entry takes any window, so
  // it is the missing address alone that leads to NotGranted.
  ASSERT_FALSE(ohne.has_value());
  EXPECT_EQ(ohne.error(), Refusal::NotGranted);
}

}  // namespace
}  // namespace policy
