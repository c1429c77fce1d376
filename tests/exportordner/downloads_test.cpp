#include <gtest/gtest.h>

#include <chrono>

#include "tests/exportordner/welt.h"

namespace {

using exportordner::freier_name;
using testwelt::inhalt;
using testwelt::lesen;
using testwelt::Optionen;
using testwelt::Path;
using testwelt::schreiben;
using testwelt::Welt;

TEST(FreierName, Table) {
  struct Case {
    std::string_view name;
    std::vector<std::string_view> vorhanden;
    std::string_view erwartet;
  } cases[] = {
      {"Bericht.pdf", {}, "Bericht.pdf"},
      {"Bericht.pdf", {"Bericht.pdf"}, "Bericht (2).pdf"},
      {"Bericht.pdf", {"Bericht.pdf", "Bericht (2).pdf"}, "Bericht (3).pdf"},
      {"Bericht.pdf", {"Bericht.pdf", "Bericht (3).pdf"}, "Bericht (2).pdf"},
      {"archiv.tar.gz", {"archiv.tar.gz"}, "archiv.tar (2).gz"},
      {".profile", {".profile"}, ".profile (2)"},
      {"Bericht.", {"Bericht."}, "Bericht (2)."},
      {"Bericht", {"Bericht"}, "Bericht (2)"},
      {"", {}, "export"},
      {".", {"export"}, "export (2)"},
      {"..", {}, "export"},
      {"Gr\xFC\xDF.txt", {}, "Gr\uFFFD\uFFFD.txt"},
      // Never out of the folder.
      {"../a/b.txt", {"b.txt"}, "b (2).txt"},
      // Any failed query counts as free, also one that fails for another reason.
      {"Bericht.pdf", {"Bericht.pdf/"}, "Bericht (2).pdf"},
  };
  for (auto& c : cases) {
    headless::TempDir t;
    for (auto v : c.vorhanden) {
      if (v.ends_with('/'))
        std::filesystem::create_directories(t / std::string(v));
      else
        schreiben(t / std::string(v), "alt");
    }
    EXPECT_EQ(freier_name(t.path(), std::string(c.name)), t / std::string(c.erwartet)) << c.name;
  }
}

TEST(FreierName, AllNineHundredNinetyNineTakenGivesTheSeconds) {
  headless::TempDir t;
  schreiben(t / "Bericht.pdf", "");
  for (int n = 2; n <= 999; ++n) schreiben(t / ("Bericht (" + std::to_string(n) + ").pdf"), "");
  auto sekunden = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  auto vorher = sekunden();
  auto name = freier_name(t.path(), "Bericht.pdf").filename().string();
  auto nachher = sekunden();
  ASSERT_TRUE(name.starts_with("Bericht (") && name.ends_with(").pdf")) << name;
  auto zahl = std::stoll(name.substr(9, name.size() - 9 - 5));
  EXPECT_GE(zahl, vorher);
  EXPECT_LE(zahl, nachher);
}

class Download : public testing::Test {
 protected:
  Welt w;
  void SetUp() override { w.ordner_setzen(w.export_ordner); }
  Path ex(std::string_view name) { return w.export_ordner / std::string(name); }
  // The engine writing its file where it was told to.
  static void schreibt(const Path& ziel, std::string_view inhalt) { schreiben(ziel, inhalt); }
};

TEST_F(Download, TemporaryNameUntilFinishedThenFinalName) {
  auto ziel = w.anfordern(7, "https://x.test/a?id=1", w.downloads / "Bericht.pdf");
  EXPECT_EQ(ziel, ex(".Bericht.pdf.0.laeuft"));
  schreibt(ziel, "neu");
  EXPECT_EQ(inhalt(w.export_ordner), std::set<std::string>{".Bericht.pdf.0.laeuft"});
  w.beenden(7, "https://x.test/a?id=1", true);
  EXPECT_EQ(inhalt(w.export_ordner), std::set<std::string>{"Bericht.pdf"});
  EXPECT_EQ(lesen(ex("Bericht.pdf")), "neu");
  EXPECT_EQ(w.zustand()->laufende_downloads(), 0u);
}

TEST_F(Download, NamesAndNumbers) {
  struct Case {
    Path vorschlag;
    std::string_view temporaer;
  } cases[] = {
      {"/tmp/Bericht.pdf", ".Bericht.pdf.0.laeuft"},
      {"/tmp/Bericht", ".Bericht.1.laeuft"},
      {"/tmp/ordner/", ".export.2.laeuft"},
      {"", ".export.3.laeuft"},
      // Would make the final path the folder itself or its parent.
      {"/tmp/.", ".export.4.laeuft"},
      {"/tmp/..", ".export.5.laeuft"},
      {"/tmp/archiv.tar.gz", ".archiv.tar.gz.6.laeuft"},
  };
  shell::DownloadId id = 100;
  for (auto& c : cases) {
    auto ziel = w.anfordern(++id, "https://x.test/", c.vorschlag);
    EXPECT_EQ(ziel, ex(c.temporaer)) << c.vorschlag;
  }
  for (shell::DownloadId ohne_namen : {103, 104, 105, 106})
    EXPECT_EQ(w.zustand()->laufender_download(ohne_namen)->endgueltig, ex("export")) << ohne_namen;
  EXPECT_EQ(w.zustand()->laufender_download(107)->endgueltig, ex("archiv.tar.gz"));
  // A proposed destination names the file; a suggestion counts only without one.
  EXPECT_EQ(w.vorschlagen(108, "u", "anders.txt", "/tmp/Bericht.pdf"), ex(".Bericht.pdf.7.laeuft"));
  EXPECT_EQ(w.vorschlagen(109, "u", "../../etc/Bericht.pdf"), ex(".Bericht.pdf.8.laeuft"));
}

TEST_F(Download, NameNearTheLengthLimitStillArrivesWhole) {
  // 248 bytes of two-byte characters: a legal name whose full temporary name would not be.
  std::string name;
  for (int i = 0; i < 122; ++i) name += "\u00e4";
  name += ".pdf";
  auto ziel = w.anfordern(1, "u", "/tmp/" + name);
  const std::string temporaer = ziel.filename().native();
  EXPECT_LE(temporaer.size() + std::string_view(".wkdownload").size(), 255u);
  EXPECT_EQ(temporaer, std::string(".").append(name, 0, 200).append(".0.laeuft"));
  schreibt(ziel, "lang");
  w.beenden(1, "u", true);
  EXPECT_EQ(inhalt(w.export_ordner), std::set<std::string>{name});
  EXPECT_EQ(lesen(ex(name)), "lang");
}

// A suggested name longer than the file system takes could be stored neither under its
// final name nor beside it; the whole download stayed under its temporary name.
TEST_F(Download, OverlongNameArrivesShortenedWithItsExtension) {
  const std::string lang = std::string(300, 'L') + ".csv";
  const std::string gekuerzt = std::string(251, 'L') + ".csv";
  auto ziel = w.vorschlagen(1, "u", lang);
  ASSERT_TRUE(ziel);
  schreibt(*ziel, "a;b");
  w.beenden(1, "u", true);
  EXPECT_EQ(inhalt(w.export_ordner), std::set<std::string>{gekuerzt});
  EXPECT_EQ(lesen(ex(gekuerzt)), "a;b");
}

// Beside a name at the limit, "name (2)" would be too long: its stem gives way.
TEST_F(Download, NameAtTheLimitStillFindsAFreeNameBeside) {
  const std::string name = std::string(251, 'L') + ".csv";
  std::filesystem::create_directories(ex(name) / "innen");
  auto ziel = w.vorschlagen(1, "u", name);
  ASSERT_TRUE(ziel);
  schreibt(*ziel, "neu");
  testing::internal::CaptureStderr();
  w.beenden(1, "u", true);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  const std::string daneben = std::string(247, 'L') + " (2).csv";
  EXPECT_EQ(inhalt(w.export_ordner), (std::set<std::string>{name, daneben}));
  EXPECT_EQ(lesen(ex(daneben)), "neu");
}

TEST_F(Download, ReplacesAnOlderFileSilently) {
  schreiben(ex("Bericht.pdf"), "alt");
  auto ziel = w.anfordern(1, "u", "Bericht.pdf");
  schreibt(ziel, "neu");
  testing::internal::CaptureStderr();
  w.beenden(1, "u", true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(lesen(ex("Bericht.pdf")), "neu");
  EXPECT_EQ(inhalt(w.export_ordner), std::set<std::string>{"Bericht.pdf"});
}

TEST_F(Download, UnreplaceableFinalPathPutsTheFileBeside) {
  // A folder in the final path's place cannot be replaced by a file, also not as root.
  std::filesystem::create_directories(ex("Bericht.pdf") / "inhalt");
  schreiben(ex("Bericht (2).pdf"), "zwei");
  auto ziel = w.anfordern(1, "u", "Bericht.pdf");
  schreibt(ziel, "neu");
  testing::internal::CaptureStderr();
  w.beenden(1, "u", true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "App-Hülle: " + ex("Bericht.pdf").string() +
                " nicht ersetzt (Is a directory (os error 21)) \u2014 lege daneben ab.\n");
  EXPECT_EQ(lesen(ex("Bericht (3).pdf")), "neu");
  EXPECT_EQ(lesen(ex("Bericht (2).pdf")), "zwei");
  EXPECT_EQ(inhalt(w.export_ordner),
            (std::set<std::string>{"Bericht.pdf", "Bericht (2).pdf", "Bericht (3).pdf"}));
}

TEST_F(Download, FailedDownloadLeavesNothingAndTheOlderFileAlone) {
  schreiben(ex("Bericht.pdf"), "alt");
  auto ziel = w.anfordern(1, "u", "Bericht.pdf");
  schreibt(ziel, "halb");
  testing::internal::CaptureStderr();
  w.beenden(1, "u", false);
  // A finished event without entry, and a second one, do nothing.
  w.beenden(1, "u", true);
  w.beenden(99, "u", true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(inhalt(w.export_ordner), std::set<std::string>{"Bericht.pdf"});
  EXPECT_EQ(lesen(ex("Bericht.pdf")), "alt");
  EXPECT_EQ(w.zustand()->laufende_downloads(), 0u);
}

// Both downloads of one URL at once must end complete under the final name, neither
// stranded under its temporary name nor moved while still being written.
TEST_F(Download, SameUrlTwiceAtOnceKeepsBothApart) {
  auto erste = w.anfordern(1, "https://x.test/bericht", "Bericht.pdf");
  auto zweite = w.anfordern(2, "https://x.test/bericht", "Bericht.pdf");
  ASSERT_NE(erste, zweite);
  schreibt(erste, "erste");
  schreibt(zweite, "zweite, halb");
  w.beenden(1, "https://x.test/bericht", true);
  EXPECT_EQ(lesen(ex("Bericht.pdf")), "erste");
  EXPECT_TRUE(std::filesystem::exists(zweite)) << "still being written";
  schreibt(zweite, "zweite");
  w.beenden(2, "https://x.test/bericht", true);
  EXPECT_EQ(lesen(ex("Bericht.pdf")), "zweite");
  EXPECT_EQ(inhalt(w.export_ordner), std::set<std::string>{"Bericht.pdf"});
}

TEST_F(Download, DifferentUrlsSameNameTheLaterFinishWins) {
  auto a = w.anfordern(1, "https://x.test/a", "Bericht.pdf");
  auto b = w.anfordern(2, "https://x.test/b", "Bericht.pdf");
  schreibt(a, "a");
  schreibt(b, "b");
  w.beenden(2, "https://x.test/b", true);
  w.beenden(1, "https://x.test/a", true);
  EXPECT_EQ(lesen(ex("Bericht.pdf")), "a");
  EXPECT_EQ(inhalt(w.export_ordner), std::set<std::string>{"Bericht.pdf"});
}

// A relative folder in the file is found against the current directory; the engine
// must be given it whole, or it writes elsewhere and the file never arrives.
TEST(DownloadZiel, RelativeFolderIsHandedOverWhole) {
  headless::TempDir t;
  std::filesystem::create_directories(t / "Relativ");
  auto relativ = std::filesystem::relative(t / "Relativ", std::filesystem::current_path());
  ASSERT_TRUE(relativ.is_relative());
  Welt w(Optionen{.ordnerdatei = relativ.string()});
  EXPECT_EQ(w.anfordern(1, "u", "/x/a.txt"),
            std::filesystem::absolute(relativ) / ".a.txt.0.laeuft");
}

TEST(DownloadZiel, FallbacksAndNoTarget) {
  // Stored folder gone: into Downloads.
  Welt weg(Optionen{.ordnerdatei = "/gibt/es/nicht"});
  EXPECT_EQ(weg.anfordern(1, "u", "/x/a.txt"), weg.downloads / ".a.txt.0.laeuft");
  // Only the profile folder.
  Welt home(Optionen{.downloads = false});
  EXPECT_EQ(home.anfordern(1, "u", "/x/a.txt"), home.home / ".a.txt.0.laeuft");
  // Nothing: the engine's proposal stands, nothing recorded, no number used.
  Welt nichts(Optionen{.downloads = false, .home = false});
  EXPECT_EQ(nichts.anfordern(1, "u", "/x/a.txt"), Path("/x/a.txt"));
  EXPECT_EQ(nichts.zustand()->vergebene_nummern(), 0u);
  EXPECT_EQ(nichts.zustand()->laufende_downloads(), 0u);
}

}  // namespace
