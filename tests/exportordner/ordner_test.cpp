#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/exportordner/welt.h"

namespace {

using testwelt::Optionen;
using testwelt::Path;
using testwelt::Welt;

TEST(GemerkterOrdner, FileContentTable) {
  struct Case {
    std::string_view name;
    std::string content;
    std::optional<std::string> ordner;
  } cases[] = {
      {"editor line break", "/daten/Kunden\n", "/daten/Kunden"},
      {"white space around", " \t\r\n/daten/mit Blank\r\n\v\f ", "/daten/mit Blank"},
      {"unicode white space", "\u00A0\u3000/daten/x\u2028\u0085\u202F", "/daten/x"},
      {"zero width space is no white space", "\u200B/daten/x", "\u200B/daten/x"},
      {"byte-order mark kept", "\xEF\xBB\xBF/daten/x", "\xEF\xBB\xBF/daten/x"},
      {"two lines kept as one path", "/daten/a\n/daten/b\n", "/daten/a\n/daten/b"},
      {"relative path kept", "Export", "Export"},
      {"legacy code page", "/daten/M\xFCller", std::nullopt},
      {"empty", "", std::nullopt},
      {"only white space", " \n\t\u3000", std::nullopt},
  };
  for (auto& c : cases) {
    Welt w(Optionen{.ordnerdatei = c.content});
    auto erwartet = c.ordner ? std::optional(Path(*c.ordner)) : std::nullopt;
    EXPECT_EQ(w.gespeichert(), erwartet) << c.name;
    EXPECT_EQ(exportordner::gemerkten_ordner_lesen(w.app()), erwartet) << c.name;
  }
}

TEST(GemerkterOrdner, MissingFileOrConfigFolderGivesNone) {
  Welt ohne_datei;
  EXPECT_EQ(ohne_datei.gespeichert(), std::nullopt);
  Welt ohne_config(Optionen{.config = false, .ordnerdatei = "/daten"});
  EXPECT_EQ(ohne_config.gespeichert(), std::nullopt);
  EXPECT_FALSE(exportordner::ordnerdatei_pfad(ohne_config.app()));
}

TEST(AktuellerOrdner, Fallbacks) {
  enum Gespeichert { Keiner, Vorhanden, Geloescht, Datei };
  struct Case {
    std::string_view name;
    Gespeichert gespeichert;
    bool downloads, home;
    std::string_view erwartet;  // "export", "downloads", "home" or ""
  } cases[] = {
      {"stored folder exists", Vorhanden, true, true, "export"},
      {"nothing stored", Keiner, true, true, "downloads"},
      {"stored folder deleted", Geloescht, true, true, "downloads"},
      {"stored path is a file", Datei, true, true, "downloads"},
      {"no downloads folder", Keiner, false, true, "home"},
      {"nothing known", Geloescht, false, false, ""},
  };
  for (auto& c : cases) {
    headless::TempDir t;
    std::optional<std::string> datei;
    if (c.gespeichert == Vorhanden) datei = (t / "da").string();
    if (c.gespeichert == Geloescht) datei = (t / "weg").string();
    if (c.gespeichert == Datei) datei = (t / "datei").string();
    std::filesystem::create_directories(t / "da");
    testwelt::schreiben(t / "datei", "x");
    Welt w(Optionen{.downloads = c.downloads, .home = c.home, .ordnerdatei = datei});
    std::optional<Path> erwartet;
    if (c.erwartet == "export") erwartet = t / "da";
    if (c.erwartet == "downloads") erwartet = w.downloads;
    if (c.erwartet == "home") erwartet = w.home;
    EXPECT_EQ(w.aktueller_ordner(), erwartet) << c.name;
    // The query changes nothing.
    if (datei) {
      EXPECT_EQ(w.gespeichert(), Path(*datei)) << c.name;
    }
  }
}

TEST(AktuellerOrdner, StoredFolderCountsAgainOnceItExists) {
  Welt w;
  auto spaeter = w.tmp / "spaeter";
  w.ordner_setzen(spaeter);
  EXPECT_EQ(w.aktueller_ordner(), w.downloads);
  std::filesystem::create_directory(spaeter);
  EXPECT_EQ(w.aktueller_ordner(), spaeter);
}

TEST(OrdnerSetzen, WritesExactlyThePathAndChangesLabelAndFolder) {
  Welt w;
  ASSERT_FALSE(std::filesystem::exists(w.config_dir));
  testing::internal::CaptureStderr();
  std::thread([&] { w.ordner_setzen(w.export_ordner); }).join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(testwelt::lesen(w.ordnerdatei), w.export_ordner.string());
  EXPECT_EQ(testwelt::inhalt(w.config_dir), std::set<std::string>{"export-ordner.txt"});
  EXPECT_EQ(w.gespeichert(), w.export_ordner);
  EXPECT_EQ(w.zustand()->eintrag()->label(), "Export-Ordner: Kunden \u2026");
  auto changes = w.backend().label_changes();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].id, "export-ordner");
  EXPECT_TRUE(changes[0].on_loop_thread);
  EXPECT_EQ(exportordner::gemerkten_ordner_lesen(w.app()), w.export_ordner);
}

TEST(OrdnerSetzen, InvalidBytesAreWrittenAsReplacementCharacter) {
  Welt w;
  w.ordner_setzen(w.tmp / "Gr\xFC\xDF");
  EXPECT_EQ(testwelt::lesen(w.ordnerdatei), (w.tmp / "Gr\uFFFD\uFFFD").string());
  // The stored folder is the one handed over, unchanged.
  EXPECT_EQ(w.gespeichert(), w.tmp / "Gr\xFC\xDF");
}

// The file is replaced, never cut and rewritten: a reader of the old file (or a crash
// half-way) never sees a truncated file.
TEST(OrdnerSetzen, ReplacesTheFileInsteadOfTruncatingIt) {
  Welt w(Optionen{.ordnerdatei = "/alt/Ordner"});
  int alt = ::open(w.ordnerdatei.c_str(), O_RDONLY);
  ASSERT_GE(alt, 0);
  w.ordner_setzen(w.export_ordner);
  char buffer[64] = {};
  ASSERT_EQ(::pread(alt, buffer, sizeof buffer - 1, 0), 11);
  EXPECT_STREQ(buffer, "/alt/Ordner");
  ::close(alt);
  EXPECT_EQ(testwelt::lesen(w.ordnerdatei), w.export_ordner.string());
  EXPECT_EQ(testwelt::inhalt(w.config_dir), std::set<std::string>{"export-ordner.txt"});
}

TEST(OrdnerSetzen, FailedWriteIsSaidAndTheChoiceStillTakesEffect) {
  Welt w;
  // Permissions do not stop root: a folder in the file's place does.
  std::filesystem::create_directories(w.ordnerdatei / "belegt");
  testing::internal::CaptureStderr();
  w.ordner_setzen(w.export_ordner);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "App-Hülle: Export-Ordner nicht gemerkt (Is a directory (os error 21))\n");
  EXPECT_TRUE(std::filesystem::is_directory(w.ordnerdatei / "belegt"));
  EXPECT_EQ(testwelt::inhalt(w.config_dir), std::set<std::string>{"export-ordner.txt"});
  EXPECT_EQ(w.gespeichert(), w.export_ordner);
  EXPECT_EQ(w.zustand()->eintrag()->label(), "Export-Ordner: Kunden \u2026");
}

TEST(OrdnerSetzen, WithoutConfigFolderOnlyLabelAndFolderChange) {
  Welt w(Optionen{.config = false});
  testing::internal::CaptureStderr();
  w.ordner_setzen(w.export_ordner);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(std::filesystem::exists(w.config_base));
  EXPECT_EQ(w.gespeichert(), w.export_ordner);
  EXPECT_EQ(w.zustand()->eintrag()->label(), "Export-Ordner: Kunden \u2026");
}

// A read-only file stays as it is: a rename would replace it whatever its permissions.
// Root may write into any file, so what counts is the file's own permission bits.
TEST(OrdnerSetzen, ReadOnlyFileIsSaidAndKeepsItsContent) {
  Welt w(Optionen{.ordnerdatei = "/alt/Ordner"});
  std::filesystem::permissions(w.ordnerdatei, std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::group_read |
                                                  std::filesystem::perms::others_read);
  testing::internal::CaptureStderr();
  w.ordner_setzen(w.export_ordner);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "App-Hülle: Export-Ordner nicht gemerkt (Permission denied (os error 13))\n");
  EXPECT_EQ(testwelt::lesen(w.ordnerdatei), "/alt/Ordner");
  EXPECT_EQ(testwelt::inhalt(w.config_dir), std::set<std::string>{"export-ordner.txt"});
  // In force for the rest of the run all the same.
  EXPECT_EQ(w.gespeichert(), w.export_ordner);
  EXPECT_EQ(w.zustand()->eintrag()->label(), "Export-Ordner: Kunden \u2026");
}

TEST(OrdnerSetzen, ReplacedFileKeepsItsPermissions) {
  Welt w(Optionen{.ordnerdatei = "/alt/Ordner"});
  const auto nur_eigner = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  std::filesystem::permissions(w.ordnerdatei, nur_eigner);
  w.ordner_setzen(w.export_ordner);
  EXPECT_EQ(testwelt::lesen(w.ordnerdatei), w.export_ordner.string());
  EXPECT_EQ(std::filesystem::status(w.ordnerdatei).permissions(), nur_eigner);
}

}  // namespace
