#include "main/kommandozeile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/konfiguration.h"

namespace {

using hauptprogramm::Auftrag;

struct Fall {
  std::vector<std::string> argumente;
  Auftrag auftrag;
};

TEST(AuftragBestimmen, Table) {
  const Fall faelle[] = {
      {{}, Auftrag::Starten},
      {{"app"}, Auftrag::Starten},
      {{"app", "--help"}, Auftrag::HilfeZeigen},
      {{"app", "-h"}, Auftrag::HilfeZeigen},
      {{"app", "--version"}, Auftrag::VersionZeigen},
      {{"app", "-V"}, Auftrag::VersionZeigen},
      // The first request decides, wherever it stands among the other arguments.
      {{"app", "--version", "--help"}, Auftrag::VersionZeigen},
      {{"app", "-h", "-V"}, Auftrag::HilfeZeigen},
      {{"app", "--adresse", "test", "--help"}, Auftrag::HilfeZeigen},
      {{"app", "unbekannt", "-V", "--adresse=lokal"}, Auftrag::VersionZeigen},
      // A launcher that passes no program name: the first element counts, as it does for
      // the address.
      {{"--version"}, Auftrag::VersionZeigen},
      // The value of the address option is the address, whatever it looks like.
      {{"app", "--adresse", "--help"}, Auftrag::Starten},
      {{"app", "--adresse", "-V", "--adresse", "-h"}, Auftrag::Starten},
      {{"app", "--adresse=--help"}, Auftrag::Starten},
      {{"app", "--adresse"}, Auftrag::Starten},
      // Exactly these spellings; anything else is left to the start, which ignores it.
      {{"app", "--HELP"}, Auftrag::Starten},
      {{"app", "-help"}, Auftrag::Starten},
      {{"app", "--help=ja"}, Auftrag::Starten},
      {{"app", "-v"}, Auftrag::Starten},
      {{"app", "-H"}, Auftrag::Starten},
      {{"app", "-hV"}, Auftrag::Starten},
      {{"app", " --help"}, Auftrag::Starten},
      {{"app", "--"}, Auftrag::Starten},
  };
  for (const auto& fall : faelle) {
    std::string name;
    for (const auto& a : fall.argumente) name += "[" + a + "]";
    EXPECT_EQ(hauptprogramm::auftrag_bestimmen(fall.argumente), fall.auftrag) << name;
  }
}

// The version the program tells is the build's; the configuration carries its own text
// of it for the window shell and the package, and the two must not drift apart.
TEST(Versionstext, IsTheBuildsVersionAndTheConfigurations) {
  EXPECT_EQ(hauptprogramm::versionstext(),
            "feldmark-studio-app-huelle " + std::string(konfiguration::VERSION) + "\n");
}

TEST(Hilfetext, NamesEveryOptionInShortLines) {
  const std::string text = hauptprogramm::hilfetext();
  for (const char* option : {"--adresse", "--help", "-h", "--version", "-V"})
    EXPECT_NE(text.find(option), std::string::npos) << option;
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  // A terminal of 80 columns shows it without wrapping.
  std::size_t anfang = 0;
  for (std::size_t ende; (ende = text.find('\n', anfang)) != std::string::npos; anfang = ende + 1)
    EXPECT_LE(ende - anfang, 79u) << text.substr(anfang, ende - anfang);
}

}  // namespace
