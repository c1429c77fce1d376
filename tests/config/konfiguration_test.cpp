/*
 * Checks the built configuration as a whole, the reach of own content, and the version parser. The
 * first two tests each call konfiguration_erstellen afresh and stop at once if it fails, since
 * what follows dereferences the result. Page addresses go through seite into the optional URL that
 * the policy takes. The version test is independent of both and runs a table through semver_parse.
 */
#include "config/konfiguration.h"

#include <gtest/gtest.h>

#include "config/adressen.h"
#include "seitenskripte/seitenskripte.h"

namespace konfiguration {
namespace {

// An address that does not parse becomes nullopt, so the policy is asked about a call with no
// known page instead of the test aborting.
std::optional<url::Url> seite(std::string_view address) {
  auto parsed = url::parse(address);
  if (!parsed) return std::nullopt;
  return *std::move(parsed);
}

TEST(Konfiguration, IsBuilt) {
  auto ergebnis = konfiguration_erstellen();
  ASSERT_TRUE(ergebnis.has_value()) << ergebnis.error().text;
  const Settings& c = ergebnis->settings;
  EXPECT_EQ(c.identifier, "studio.feldmark.orvane");
  EXPECT_EQ(c.product_name, "Orvane (Beta)");
  EXPECT_EQ(c.version, "0.1.0");
  EXPECT_EQ(c.frontend_address.href(), ADRESSE_BETA);
  EXPECT_TRUE(c.global_script_bridge);
  EXPECT_EQ(c.packaging_icons,
            (std::vector<std::string>{"icons/icon.icns", "icons/icon.ico", "icons/icon.png"}));

  const PackageInfo& p = ergebnis->package;
  EXPECT_EQ(p.name, "Orvane (Beta)");
  EXPECT_EQ(p.version, (SemVer{0, 1, 0, {}, {}}));
  EXPECT_EQ(p.authors, "");
  EXPECT_EQ(p.description, "Feldmark Studio — die App-Hülle (Spec #583)");
  EXPECT_EQ(p.package_name, "feldmark-studio-app-huelle");

  EXPECT_EQ(ergebnis->page_scripts, seitenskripte::globale_skripte());
  ASSERT_EQ(ergebnis->page_scripts.size(), 3u);

  shell::Context context = ergebnis->shell_context();
  EXPECT_EQ(context.identifier, "studio.feldmark.orvane");
  EXPECT_EQ(context.product_name, "Orvane (Beta)");
  EXPECT_EQ(context.page_scripts, ergebnis->page_scripts);
  // The desktop entry the package installs, packaging/linux/studio.feldmark.orvane.desktop.
  EXPECT_EQ(context.desktop_id, "studio.feldmark.orvane");
  // Has to be an ASSERT: the checks below dereference the pointer.
  ASSERT_NE(context.access, nullptr);
  // The policy in the context is the compiled one: own content admitted, others not.
  EXPECT_EQ(context.access->refuse("exportordner_lesen", "haupt", "haupt", seite(ADRESSE_BETA)),
            std::nullopt);
  EXPECT_NE(
      context.access->refuse("exportordner_lesen", "haupt", "haupt", seite("https://x.example/")),
      std::nullopt);
}

TEST(Konfiguration, OwnContentLiesUnderTheFrontendAddress) {
  auto ergebnis = konfiguration_erstellen();
  ASSERT_TRUE(ergebnis.has_value());
  const auto& policy = *ergebnis->access;
  // True only if the first matching grant is the own-content one. A refusal gives false, but so
  // does a page admitted solely by a remote entry, so false here does not mean refused.
  auto own = [&](std::string_view page) {
    auto d = policy.decide("exportordner_lesen", "haupt", "", seite(page));
    return d && !d->empty() && d->front()->own_content;
  };
  EXPECT_TRUE(own("https://beta.orvane.app/irgendwo/tief?x=1"));
  // 443 is the default port of https, so this is the same origin as without a port; 444 below is a
  // different one.
  EXPECT_TRUE(own("https://beta.orvane.app:443/"));
  EXPECT_FALSE(own("https://test.orvane.app/"));
  EXPECT_FALSE(own("http://beta.orvane.app/"));
  EXPECT_FALSE(own("https://beta.orvane.app:444/"));
}

TEST(SemVer, Table) {
  using enum SemVerError;
  // The expected error names the part that fails. Leading zeros show the differences: "01.0.0"
  // fails in Core and "1.0.0-01" in PreRelease, while "0a" passes as it is not purely numeric, and
  // build "001" is kept as text. The twenty-digit major exceeds 64 bits and must be an error, not
  // wrap.
  struct Case {
    std::string_view text;
    std::expected<SemVer, SemVerError> want;
  } cases[] = {
      {"0.1.0", SemVer{0, 1, 0, {}, {}}},
      {"1.2.3-alpha.1+build.5", SemVer{1, 2, 3, {"alpha", "1"}, {"build", "5"}}},
      {"10.20.30-0a.x-y", SemVer{10, 20, 30, {"0a", "x-y"}, {}}},
      {"1.0.0+001", SemVer{1, 0, 0, {}, {"001"}}},
      {"", std::unexpected(Core)},
      {"1.0", std::unexpected(Core)},
      {"1.0.0.0", std::unexpected(Core)},
      {"01.0.0", std::unexpected(Core)},
      {"1.0.0-", std::unexpected(PreRelease)},
      {"1.0.0-01", std::unexpected(PreRelease)},
      {"1.0.0+", std::unexpected(Build)},
      {"1.0.0-a..b", std::unexpected(PreRelease)},
      {"1.0.0-a+b_c", std::unexpected(Build)},
      {"v1.0.0", std::unexpected(Core)},
      {"1.0.x", std::unexpected(Core)},
      {"99999999999999999999.0.0", std::unexpected(Core)},
  };
  for (const auto& c : cases) {
    auto got = semver_parse(c.text);
    // Rows expecting an error end here, because *c.want below would be undefined without a value.
    if (!c.want) {
      ASSERT_FALSE(got.has_value()) << c.text;
      EXPECT_EQ(got.error(), c.want.error()) << c.text << ": " << describe(got.error());
      continue;
    }
    // The streamed message is evaluated only on failure, so error() is not called on a result that
    // holds a value.
    ASSERT_TRUE(got.has_value()) << c.text << ": " << describe(got.error());
    EXPECT_EQ(*got, *c.want) << c.text;
  }
}

}  // namespace
}  // namespace konfiguration
