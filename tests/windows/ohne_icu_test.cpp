// A Windows without icu.dll (before Windows 10 version 1903): international domain names
// do not parse, and everything else works, start-up included. Runs in a Wine prefix of its
// own that has no icu.dll.
#include <gtest/gtest.h>

#include "config/konfiguration.h"
#include "url/url.h"

namespace {

TEST(OhneIcu, NurInternationaleNamenScheitern) {
  auto idn = url::parse("https://bücher.example/");
  ASSERT_FALSE(idn);
  EXPECT_EQ(idn.error(), url::ParseError::InvalidInternationalDomainName);
  // Punycode needs nothing of ICU, nor do ASCII names, which ICU would only lowercase.
  for (auto [eingabe, erwartet] :
       {std::pair{"https://xn--bcher-kva.example/a?b#c", "https://xn--bcher-kva.example/a?b#c"},
        {"HTTP://Example.COM:80/x", "http://example.com/x"},
        {"http://127.0.0.1:8100/?vorschau=1", "http://127.0.0.1:8100/?vorschau=1"},
        {"mailto:anna@example.com", "mailto:anna@example.com"}}) {
    auto geparst = url::parse(eingabe);
    ASSERT_TRUE(geparst) << eingabe;
    EXPECT_EQ(geparst->href(), erwartet);
  }
}

TEST(OhneIcu, KonfigurationUndZugriffsregelnEntstehen) {
  // The policy's patterns name their groups in ASCII, which needs no ICU tables.
  EXPECT_TRUE(konfiguration::konfiguration_erstellen());
}

}  // namespace
