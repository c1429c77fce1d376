/*
 * Checks how the start address is taken from the command line and how an unusable value is
 * reported. bestimmen() runs adresse_bestimmen() with a stream in memory and returns the address
 * together with the text written, and meldung() builds the text expected for a rejected value, so
 * the table compares both at once. The remaining tests cover the configured addresses, a null
 * stream, and a report that reaches an unbuffered stream in a single write. The helpers rely on
 * the POSIX and GNU stream functions open_memstream() and fopencookie().
 */
#include "main/adresse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/adressen.h"

namespace {

struct Ausgang {
  std::string href;
  std::string meldung;
};

// The pointer and length given to open_memstream() are valid only after a flush or close, so the
// stream is closed before they are read. The buffer then belongs to this function, which copies it
// into the result before freeing it.
Ausgang bestimmen(std::vector<std::string> argumente) {
  char* puffer = nullptr;
  std::size_t laenge = 0;
  std::FILE* ausgabe = open_memstream(&puffer, &laenge);
  const auto adresse = hauptprogramm::adresse_bestimmen(argumente, ausgabe);
  std::fclose(ausgabe);
  Ausgang ausgang{std::string(adresse.href()), std::string(puffer, laenge)};
  std::free(puffer);
  return ausgang;
}

// The candidate goes in as it should appear in the report, so the caller passes a line break
// already written out as backslash and n.
std::string meldung(std::string_view kandidat, std::string_view fehler) {
  return "App-Hülle: «" + std::string(kandidat) + "» ist keine gültige Adresse (" +
         std::string(fehler) + ") — es gilt https://beta.orvane.app/.\n";
}

struct Fall {
  std::vector<std::string> argumente;
  std::string href;
  std::string meldung;
};

TEST(AdresseBestimmen, Table) {
  const std::string beta = "https://beta.orvane.app/";
  const std::string test = "https://test.orvane.app/";
  const std::string ohne_basis = "relative URL without a base";
  // The option takes the next element whatever it looks like, so "--adresse=test" after
  // "--adresse" is itself the value, and an invalid one. The first occurrence decides, and only
  // the first equals sign splits: --adresse=a=b gives a=b. An empty value is reported while a
  // missing one is silent, and both end at beta. localhost:8100 passes because the parser reads
  // localhost as the scheme.
  const Fall faelle[] = {
      {{}, beta, ""},
      {{"huelle"}, beta, ""},
      {{"huelle", "--adresse", "test"}, test, ""},
      {{"huelle", "--adresse=test"}, test, ""},
      {{"huelle", "--adresse", "beta"}, beta, ""},
      {{"huelle", "--adresse", "lokal"}, "http://127.0.0.1:8100/?vorschau=1", ""},
      {{"huelle", "--adresse", "http://127.0.0.1:3000"}, "http://127.0.0.1:3000/", ""},
      {{"huelle", "--adresse="}, beta, meldung("", ohne_basis)},
      {{"huelle", "--adresse", ""}, beta, meldung("", ohne_basis)},
      {{"huelle", "--adresse", "Beta"}, beta, meldung("Beta", ohne_basis)},
      {{"huelle", "--adresse", " test"}, beta, meldung(" test", ohne_basis)},
      {{"huelle", "--adresse", "127.0.0.1:8100"}, beta, meldung("127.0.0.1:8100", ohne_basis)},
      {{"huelle", "--adresse", "localhost:8100"}, "localhost:8100", ""},
      {{"huelle", "--adresse", "C:\\Daten\\index.html"}, "c:\\Daten\\index.html", ""},
      {{"huelle", "--adresse", "http://127.0.0.1:99999/"},
       beta,
       meldung("http://127.0.0.1:99999/", "invalid port number")},
      {{"huelle", "--adresse", "https://ex ample.org/"},
       beta,
       meldung("https://ex ample.org/", "invalid domain character")},
      {{"huelle", "--adresse", "https://[::1/"},
       beta,
       meldung("https://[::1/", "invalid IPv6 address")},
      {{"huelle", "--adresse", "http://1.2.3.256/"},
       beta,
       meldung("http://1.2.3.256/", "invalid IPv4 address")},
      {{"huelle", "--adresse", "https:///"}, beta, meldung("https:///", "empty host")},
      {{"huelle", "--adresse", "--adresse=test"}, beta, meldung("--adresse=test", ohne_basis)},
      {{"huelle", "--adresse", "test", "--adresse", "lokal"}, test, ""},
      {{"huelle", "--adresse=a=b"}, beta, meldung("a=b", ohne_basis)},
      {{"huelle", "--adresse"}, beta, ""},
      {{"huelle", "--ADRESSE", "test"}, beta, ""},
      {{"huelle", "-adresse", "test"}, beta, ""},
      {{"huelle", "--adressetest"}, beta, ""},
      {{"--adresse", "test"}, test, ""},
      {{"huelle", "--adresse", "HTTPS://Test.Orvane.APP:443"}, test, ""},
      // The report stays one line; a line break inside a URL is dropped by the parser.
      {{"huelle", "--adresse", "zeile\nbruch\r"}, beta, meldung("zeile\\nbruch\\r", ohne_basis)},
      {{"huelle", "--adresse", "https://test.orvane.app/\n"}, test, ""},
  };
  for (const auto& fall : faelle) {
    std::string beschreibung;
    // The brackets make empty arguments and leading blanks visible in a failure message.
    for (const auto& a : fall.argumente) beschreibung += "[" + a + "]";
    const auto ausgang = bestimmen(fall.argumente);
    EXPECT_EQ(ausgang.href, fall.href) << beschreibung;
    EXPECT_EQ(ausgang.meldung, fall.meldung) << beschreibung;
  }
}

TEST(AdresseBestimmen, BuiltInAddressesAreAlreadyCanonical) {
  for (const auto text :
       {konfiguration::ADRESSE_BETA, konfiguration::ADRESSE_TEST, konfiguration::ADRESSE_LOKAL}) {
    // Comparing href() with one of these constants as text, as the next test does, works only if
    // parsing gives the constant back unchanged, down to the closing slash.
    const auto adresse = url::parse(text);
    ASSERT_TRUE(adresse) << text;
    EXPECT_EQ(adresse->href(), text);
  }
  EXPECT_EQ(url::parse(konfiguration::ADRESSE_BETA)->hostname(), konfiguration::HOST_BETA);
  EXPECT_EQ(url::parse(konfiguration::ADRESSE_TEST)->hostname(), konfiguration::HOST_TEST);
}

TEST(AdresseBestimmen, WithoutAnErrorStreamAnInvalidValueStillGivesBeta) {
  // A null stream is allowed: there is nowhere to report to, but the fallback must still apply.
  const std::vector<std::string> argumente = {"huelle", "--adresse", "kaputt"};
  EXPECT_EQ(hauptprogramm::adresse_bestimmen(argumente, nullptr).href(),
            konfiguration::ADRESSE_BETA);
}

TEST(AdressePruefen, MessageIsWrittenInOnePiece) {
  // An unbuffered stream like stderr: each write call reaches the sink separately, so
  // a line assembled from several writes would arrive in pieces.
  std::vector<std::string> stuecke;
  cookie_io_functions_t funktionen{};
  // The C callback can only be a lambda without captures, so the vector arrives through the cookie
  // pointer. Returning n tells the stream that the whole piece was taken; less would count as an
  // incomplete write.
  funktionen.write = [](void* ziel, const char* daten, std::size_t n) -> ssize_t {
    static_cast<std::vector<std::string>*>(ziel)->emplace_back(daten, n);
    return static_cast<ssize_t>(n);
  };
  std::FILE* ausgabe = fopencookie(&stuecke, "w", funktionen);
  // Has to come before the first output, since setvbuf() may be called only on a stream that has
  // not been used yet.
  std::setvbuf(ausgabe, nullptr, _IONBF, 0);
  hauptprogramm::adresse_pruefen("x y", ausgabe);
  std::fclose(ausgabe);
  ASSERT_EQ(stuecke.size(), 1u);
  EXPECT_EQ(stuecke[0], meldung("x y", "relative URL without a base"));
}

}  // namespace
