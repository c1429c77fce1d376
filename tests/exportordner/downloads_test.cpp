#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "tests/exportordner/welt.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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
#ifdef _WIN32
      // Windows drops a dot at the end, so the name is "Bericht" to begin with.
      {"Bericht.", {"Bericht"}, "Bericht (2)"},
#else
      {"Bericht.", {"Bericht."}, "Bericht (2)."},
#endif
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
        std::filesystem::create_directories(t / testwelt::pfad(v));
      else
        schreiben(t / testwelt::pfad(v), "alt");
    }
    EXPECT_EQ(freier_name(t.path(), testwelt::pfad(c.name)), t / testwelt::pfad(c.erwartet))
        << c.name;
  }
}

#ifdef _WIN32
// The Windows counterpart of a name that is not UTF-8: UTF-16 with an unpaired surrogate.
TEST(FreierName, UnpairedSurrogateBecomesReplacementCharacter) {
  headless::TempDir t;
  std::wstring name = L"Gr";
  name += wchar_t(0xDC00);
  name += L".txt";
  EXPECT_EQ(testwelt::text(freier_name(t.path(), Path(name)).filename()), "Gr\uFFFD.txt");
}
#endif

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
  auto name = testwelt::text(freier_name(t.path(), "Bericht.pdf").filename());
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
  Path ex(std::string_view name) { return w.export_ordner / testwelt::pfad(name); }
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
  // A legal name whose full temporary name would not be, with the suffix the engine adds
  // while it writes. The copy inside the temporary name keeps 200 of the platform's units.
#ifdef _WIN32
  // 254 UTF-16 units, and in a folder deep enough that the whole path goes past MAX_PATH.
  // NOTE: ASCII, since Wine keeps its files on Linux, whose limit of 255 bytes would refuse
  // 254 umlauts; Windows takes them.
  const std::string name = std::string(250, 'a') + ".pdf";
  const std::string vorn = std::string(200, 'a');
  ASSERT_GT(w.export_ordner.native().size() + 1 + 254, 260u);  // MAX_PATH
  constexpr std::string_view engine_suffix = ".crdownload";
#else
  // 248 bytes.
  std::string name;
  for (int i = 0; i < 122; ++i) name += "\u00e4";
  name += ".pdf";
  const std::string vorn = name.substr(0, 200);
  constexpr std::string_view engine_suffix = ".wkdownload";
#endif
  auto ziel = w.anfordern(1, "u", testwelt::pfad("/tmp/" + name));
  const std::string temporaer = testwelt::text(ziel.filename());
  EXPECT_EQ(temporaer, "." + vorn + ".0.laeuft");
  // The native name counts in the platform's units: bytes, or UTF-16 code units.
  EXPECT_LE(ziel.filename().native().size() + engine_suffix.size(), 255u);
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
            "App-Hülle: " + testwelt::text(ex("Bericht.pdf")) + " nicht ersetzt (" +
                testwelt::os_fehler(testwelt::FEHLER_ORDNER_IM_WEG) +
                ") \u2014 lege daneben ab.\n");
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

// Every start is a process of its own that numbers from 0, and another one may be
// downloading into the same folder: a temporary name must never be one that is already
// taken there, by a running download of another instance or a leftover of a crashed run,
// nor one whose files beside it (WebKitGTK's "NAME.wkdownload" and its backups) exist.
TEST(ZweiInstanzen, TemporaryNameSkipsWhatIsTakenInTheFolder) {
  struct Case {
    std::vector<std::string_view> vorhanden;
    std::string_view temporaer;
  } cases[] = {
      {{}, ".Bericht.pdf.0.laeuft"},
      {{".Bericht.pdf.0.laeuft"}, ".Bericht.pdf.1.laeuft"},
      {{".Bericht.pdf.0.laeuft.wkdownload"}, ".Bericht.pdf.1.laeuft"},
      {{".Bericht.pdf.0.laeuft.wkdownload~"}, ".Bericht.pdf.1.laeuft"},
      {{".Bericht.pdf.0.laeuft~"}, ".Bericht.pdf.1.laeuft"},
      {{".Bericht.pdf.0.laeuft.crdownload"}, ".Bericht.pdf.1.laeuft"},
      {{".Bericht.pdf.0.laeuft", ".Bericht.pdf.1.laeuft.wkdownload"}, ".Bericht.pdf.2.laeuft"},
      // A folder under the name is taken as well.
      {{".Bericht.pdf.0.laeuft/"}, ".Bericht.pdf.1.laeuft"},
  };
  for (bool erfolg : {true, false}) {
    for (auto& c : cases) {
      Welt w;
      w.ordner_setzen(w.export_ordner);
      std::set<std::string> vorher;
      for (auto v : c.vorhanden) {
        if (v.ends_with('/'))
          std::filesystem::create_directories(w.export_ordner / testwelt::pfad(v));
        else
          schreiben(w.export_ordner / testwelt::pfad(v), "Rest");
        vorher.insert(std::string(v.substr(0, v.find('/'))));
      }
      auto ziel = w.anfordern(1, "u", "Bericht.pdf");
      EXPECT_EQ(ziel, w.export_ordner / testwelt::pfad(c.temporaer)) << c.vorhanden.size();
      schreiben(ziel, "neu");
      w.beenden(1, "u", erfolg);
      // What was there is left exactly as it was; the download arrived or left nothing.
      auto danach = vorher;
      if (erfolg) danach.insert("Bericht.pdf");
      EXPECT_EQ(inhalt(w.export_ordner), danach) << c.temporaer;
      for (auto v : c.vorhanden) {
        if (!v.ends_with('/')) {
          EXPECT_EQ(lesen(w.export_ordner / testwelt::pfad(v)), "Rest");
        }
      }
      if (erfolg) {
        EXPECT_EQ(lesen(w.export_ordner / "Bericht.pdf"), "neu");
      }
    }
  }
}

// A folder full of leftovers of one name: after a thousand numbers the engine is given a
// free name at once, as where the state is missing, rather than a taken one.
TEST(ZweiInstanzen, EveryNumberTakenGivesAFreeNameAtOnce) {
  Welt w;
  w.ordner_setzen(w.export_ordner);
  for (int n = 0; n < 1000; ++n)
    schreiben(w.export_ordner / (".Bericht.pdf." + std::to_string(n) + ".laeuft"), "Rest");
  schreiben(w.export_ordner / "Bericht.pdf", "alt");
  EXPECT_EQ(w.anfordern(1, "u", "Bericht.pdf"), w.export_ordner / "Bericht (2).pdf");
  EXPECT_EQ(w.zustand()->laufende_downloads(), 0u);
  EXPECT_EQ(inhalt(w.export_ordner).size(), 1001u);
}

TEST(ZweiInstanzen, OverlappingDownloadsOfOneNameBothArrive) {
  Welt a, b;
  a.ordner_setzen(a.export_ordner);
  b.ordner_setzen(a.export_ordner);
  auto von_a = a.anfordern(1, "u", "Bericht.pdf");
  auto von_b = b.anfordern(1, "u", "Bericht.pdf");
  ASSERT_NE(von_a, von_b);
  schreiben(von_a, "a");
  schreiben(von_b, "b");
  a.beenden(1, "u", true);
  EXPECT_EQ(lesen(a.export_ordner / "Bericht.pdf"), "a");
  EXPECT_EQ(lesen(von_b), "b") << "the other instance's download is untouched";
  b.beenden(1, "u", true);
  EXPECT_EQ(lesen(a.export_ordner / "Bericht.pdf"), "b");
  EXPECT_EQ(inhalt(a.export_ordner), std::set<std::string>{"Bericht.pdf"});
}

// The engine may remove its file itself when a download fails (WebKitGTK does) before the
// shell hears of it; the name is then free, and another instance may already have taken
// it. The shell removes only the file it created itself.
TEST(ZweiInstanzen, FailedDownloadRemovesOnlyItsOwnFile) {
#ifdef _WIN32
  // Wine's file index is the Linux inode number, which a removed file hands to the next new
  // one at once; an NTFS file identity carries a sequence number and is never given again.
  if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
      ntdll && GetProcAddress(ntdll, "wine_get_version"))
    GTEST_SKIP() << "Wine gives a removed file's identity to the next file";
#endif
  Welt a, b;
  a.ordner_setzen(a.export_ordner);
  b.ordner_setzen(a.export_ordner);
  auto von_a = a.anfordern(1, "u", "Bericht.pdf");
  std::filesystem::remove(von_a);  // the engine, on its failure
  auto von_b = b.anfordern(1, "u", "Bericht.pdf");
  schreiben(von_b, "b");
  a.beenden(1, "u", false);
  EXPECT_EQ(lesen(von_b), "b");
  b.beenden(1, "u", true);
  EXPECT_EQ(inhalt(a.export_ordner), std::set<std::string>{"Bericht.pdf"});
  EXPECT_EQ(lesen(a.export_ordner / "Bericht.pdf"), "b");
}

// Many requests of two instances at once, each on its own event loop: no temporary name is
// handed out twice.
TEST(ZweiInstanzen, AtOnceNoTemporaryNameTwice) {
  Welt a, b;
  a.ordner_setzen(a.export_ordner);
  b.ordner_setzen(a.export_ordner);
  constexpr int N = 200;
  std::vector<Path> von_a, von_b;
  auto anfordern = [](Welt& w, std::vector<Path>& ziele) {
    for (int i = 0; i < N; ++i) ziele.push_back(w.anfordern(i, "u", "Bericht.pdf"));
  };
  std::thread ta(anfordern, std::ref(a), std::ref(von_a));
  std::thread tb(anfordern, std::ref(b), std::ref(von_b));
  ta.join();
  tb.join();
  std::set<Path> alle(von_a.begin(), von_a.end());
  alle.insert(von_b.begin(), von_b.end());
  EXPECT_EQ(alle.size(), 2u * N);
}

// A page could name its download after a running download's temporary file, or a file the
// engine writes beside one, and so have it replaced when its own download finishes. Such a
// name gets "_" in front, as a name the file system keeps for itself does.
TEST_F(Download, NameOfATemporaryFileIsNeverAFinalName) {
  struct Case {
    std::string_view name;
    std::string_view endgueltig;
  } cases[] = {
      {".Bericht.pdf.0.laeuft", "_.Bericht.pdf.0.laeuft"},
      {".Bericht.pdf.17.laeuft.wkdownload", "_.Bericht.pdf.17.laeuft.wkdownload"},
      {".Bericht.pdf.3.laeuft~", "_.Bericht.pdf.3.laeuft~"},
      {".Bericht.pdf.2.laeuft.crdownload", "_.Bericht.pdf.2.laeuft.crdownload"},
      {".a.b.0.laeuft", "_.a.b.0.laeuft"},
      // Not the form of a temporary name.
      {".profile", ".profile"},
      {"Bericht.pdf.0.laeuft", "Bericht.pdf.0.laeuft"},
      {".Bericht.laeuft", ".Bericht.laeuft"},
      {".Bericht.x1.laeuft", ".Bericht.x1.laeuft"},
      {".Bericht.0.laeuftnicht", ".Bericht.0.laeuftnicht"},
  };
  shell::DownloadId id = 0;
  for (auto& c : cases) {
    w.vorschlagen(++id, "u", c.name);
    auto eintrag = w.zustand()->laufender_download(id);
    ASSERT_TRUE(eintrag) << c.name;
    EXPECT_EQ(eintrag->endgueltig, ex(c.endgueltig)) << c.name;
  }
  // A running download keeps its file when another one aims at its name.
  Welt andere;
  andere.ordner_setzen(w.export_ordner);
  auto laufend = andere.anfordern(1, "u", "Bericht.pdf");
  schreiben(laufend, "halb");
  auto ziel = w.vorschlagen(99, "u", testwelt::text(laufend.filename()));
  ASSERT_TRUE(ziel);
  schreiben(*ziel, "fremd");
  w.beenden(99, "u", true);
  EXPECT_EQ(lesen(laufend), "halb");
  EXPECT_EQ(lesen(ex(std::string("_") + testwelt::text(laufend.filename()))), "fremd");
}

// A relative folder in the file is found against the current directory; the engine
// must be given it whole, or it writes elsewhere and the file never arrives.
TEST(DownloadZiel, RelativeFolderIsHandedOverWhole) {
  headless::TempDir t;
  std::filesystem::create_directories(t / "Relativ");
#ifdef _WIN32
  // The temporary folder may lie on another drive than the current directory, which no
  // relative path crosses.
  const Path vorher = std::filesystem::current_path();
  std::filesystem::current_path(t.path());
  struct Zurueck {
    Path ordner;
    ~Zurueck() { std::filesystem::current_path(ordner); }
  } zurueck{vorher};
#endif
  auto relativ = std::filesystem::relative(t / "Relativ", std::filesystem::current_path());
  ASSERT_TRUE(relativ.is_relative());
  Welt w(Optionen{.ordnerdatei = testwelt::text(relativ)});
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

#ifndef _WIN32
// Runs the body as a user without privileges, since root passes every permission check: in
// a child process when the test runs as root, whose exit status says whether it passed.
void ohne_vorrechte(const std::function<void()>& body) {
  if (::geteuid() != 0) return body();
  std::fflush(nullptr);
  const pid_t kind = ::fork();
  ASSERT_GE(kind, 0);
  if (kind == 0) {
    constexpr uid_t NOBODY = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) ::_exit(2);
    body();
    std::fflush(nullptr);
    ::_exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(kind, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "failed as user nobody";
}

constexpr auto NUR_LESEN = std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec;
#endif

// A folder in force that takes no file would have the engine fail at once, and the download
// arrive nowhere without a word.
TEST(DownloadZiel, FolderThatTakesNoFileHandsTheDownloadOn) {
#ifdef _WIN32
  GTEST_SKIP() << "no folder refuses a new file to these tests under Wine, which run as root";
#else
  ohne_vorrechte([] {
    Welt w;
    w.ordner_setzen(w.export_ordner);
    std::filesystem::permissions(w.export_ordner, NUR_LESEN);
    testing::internal::CaptureStderr();
    auto ziel = w.vorschlagen(1, "u", "Bericht.pdf");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "App-Hülle: " + testwelt::text(w.export_ordner) + " nimmt keine Datei an (" +
                  testwelt::os_fehler(EACCES) + ") \u2014 lege Bericht.pdf in " +
                  testwelt::text(w.downloads) + " ab.\n");
    ASSERT_TRUE(ziel);
    EXPECT_EQ(ziel->parent_path(), w.downloads);
    schreiben(*ziel, "neu");
    w.beenden(1, "u", true);
    EXPECT_EQ(lesen(w.downloads / "Bericht.pdf"), "neu");

    // No folder of the order takes it: cancelled, and said.
    std::filesystem::permissions(w.downloads, NUR_LESEN);
    std::filesystem::permissions(w.home, NUR_LESEN);
    testing::internal::CaptureStderr();
    auto entscheidung = w.entscheiden({2, "u", "Bericht.pdf", {}, Welt::SEITE});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "App-Hülle: Download Bericht.pdf abgebrochen: kein Ordner nimmt ihn an (" +
                  testwelt::os_fehler(EACCES) + ").\n");
    EXPECT_EQ(entscheidung, (shell::DownloadDecision{std::nullopt, /*cancel=*/true}));
    EXPECT_EQ(w.zustand()->laufende_downloads(), 0u);
    for (const Path& ordner : {w.export_ordner, w.downloads, w.home})
      std::filesystem::permissions(ordner, std::filesystem::perms::owner_all);
  });
#endif
}

// Where neither the final name nor a name beside it can be taken, the bytes stay under the
// temporary name, and the user is told where.
TEST(DownloadZiel, FileThatCannotBeStoredAnywhereIsSaid) {
#ifdef _WIN32
  GTEST_SKIP() << "no folder refuses a rename to these tests under Wine, which run as root";
#else
  ohne_vorrechte([] {
    Welt w;
    w.ordner_setzen(w.export_ordner);
    auto ziel = w.anfordern(1, "u", "Bericht.pdf");
    schreiben(ziel, "neu");
    std::filesystem::permissions(w.export_ordner, NUR_LESEN);
    testing::internal::CaptureStderr();
    w.beenden(1, "u", true);
    const std::string endgueltig = testwelt::text(w.export_ordner / "Bericht.pdf");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "App-Hülle: " + endgueltig + " nicht ersetzt (" + testwelt::os_fehler(EACCES) +
                  ") \u2014 lege daneben ab.\nApp-Hülle: " + endgueltig + " nicht abgelegt (" +
                  testwelt::os_fehler(EACCES) + ") \u2014 die Datei bleibt als " +
                  testwelt::text(ziel) + ".\n");
    EXPECT_EQ(lesen(ziel), "neu");
    std::filesystem::permissions(w.export_ordner, std::filesystem::perms::owner_all);
  });
#endif
}

// Between the test that a name beside is free and the move onto it, another instance may
// take that name. A link that leads nowhere stands for such a name: the free-name rule sees
// no file under it, yet the name is taken, and the move must not replace it.
TEST_F(Download, BesideNameTakenMeanwhileIsNeverReplaced) {
#ifdef _WIN32
  GTEST_SKIP() << "a symbolic link needs a privilege on Windows";
#else
  std::filesystem::create_directories(ex("Bericht.pdf") / "inhalt");
  std::filesystem::create_symlink("nirgends", ex("Bericht (2).pdf"));
  auto ziel = w.anfordern(1, "u", "Bericht.pdf");
  schreibt(ziel, "neu");
  testing::internal::CaptureStderr();
  w.beenden(1, "u", true);
  EXPECT_TRUE(testing::internal::GetCapturedStderr().ends_with("lege daneben ab.\n"));
  EXPECT_TRUE(std::filesystem::is_symlink(ex("Bericht (2).pdf")));
  EXPECT_EQ(lesen(ex("Bericht (3).pdf")), "neu");
#endif
}

// The home folder holds the user's own files: a download never replaces one there.
TEST(DownloadZiel, InTheProfileFolderNothingIsReplaced) {
  Welt w(Optionen{.downloads = false});
  schreiben(w.home / "Makefile", "eigen");
  for (auto [id, name] : {std::pair{1, "Makefile"}, {2, "neu.txt"}}) {
    auto ziel = w.anfordern(id, "u", testwelt::pfad(std::string("/x/") + name));
    schreiben(ziel, name);
    testing::internal::CaptureStderr();
    w.beenden(id, "u", true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  EXPECT_EQ(lesen(w.home / "Makefile"), "eigen");
  EXPECT_EQ(lesen(w.home / "Makefile (2)"), "Makefile");
  EXPECT_EQ(lesen(w.home / "neu.txt"), "neu.txt");
}

// The web app's own exports replace an older file of their name; a download that a page of
// another origin started goes beside it. Where the engine names no initiator, the
// download's own address stands in.
TEST(DownloadZiel, OnlyTheAdmittedPagesReplace) {
  class NurApp final : public shell::AccessCheck {
   public:
    std::optional<std::string> refuse(std::string_view, std::string_view, std::string_view,
                                      const std::optional<url::Url>& page) const override {
      if (page && page->origin() == "https://app.test") return std::nullopt;
      return "nein";
    }
  };
  struct Case {
    std::string_view initiator, url;
    bool export_ordner;
    bool ersetzt;
  } cases[] = {
      {"https://app.test/seite", "https://cdn.test/bericht", true, true},
      {"https://app.test/seite", "https://app.test/bericht", false, true},  // Downloads folder
      {"https://fremd.test/", "https://app.test/bericht", true, false},
      {"https://fremd.test/", "blob:https://app.test/0b1c", true, false},
      {"", "https://app.test/bericht", true, true},
      {"", "blob:https://app.test/0b1c", true, true},
      {"", "blob:https://fremd.test/0b1c", true, false},
      {"", "https://fremd.test/bericht", true, false},
      {"", "data:text/plain,neu", true, false},
      {"", "kein Url", true, false},
  };
  for (const auto& c : cases) {
    Welt w(Optionen{.zugriff = std::make_shared<NurApp>()});
    if (c.export_ordner) w.ordner_setzen(w.export_ordner);
    const Path ordner = c.export_ordner ? w.export_ordner : w.downloads;
    schreiben(ordner / "Bericht.pdf", "alt");
    auto ziel = w.entscheiden({1, c.url, "Bericht.pdf", {}, c.initiator}).destination;
    ASSERT_TRUE(ziel);
    schreiben(*ziel, "neu");
    w.beenden(1, c.url, true);
    const std::string wo = std::string(c.initiator) + " " + std::string(c.url);
    EXPECT_EQ(lesen(ordner / "Bericht.pdf"), c.ersetzt ? "neu" : "alt") << wo;
    EXPECT_EQ(std::filesystem::exists(ordner / "Bericht (2).pdf"), !c.ersetzt) << wo;
  }
}

// A killed run leaves its empty temporary files and the engine's partial files beside them
// for good; a later start removes them, but nothing a running instance holds and nothing
// that may be a download.
TEST(ZweiInstanzen, LaterStartRemovesWhatKilledRunsLeft) {
#ifdef _WIN32
  GTEST_SKIP() << "a running download holds no lock on Windows, whose engine replaces the file";
#else
  Welt laufend;
  laufend.ordner_setzen(laufend.export_ordner);
  const Path ordner = laufend.export_ordner;
  // Two running downloads: one in the shell's own empty file, one in the empty file the
  // engine made in its place (as WebKitGTK does), each with the engine's file beside it.
  std::vector<std::string> laufende;
  for (shell::DownloadId id : {1, 2}) {
    const Path haelt = laufend.anfordern(id, "u", "Bericht.pdf");
    if (id == 2) {
      std::filesystem::remove(haelt);
      schreiben(haelt, "");
      laufend.angelegt(id, haelt);
    }
    Path daneben = haelt;
    daneben += ".wkdownload";
    schreiben(daneben, "halb");
    laufende.push_back(testwelt::text(haelt.filename()));
    laufende.push_back(testwelt::text(daneben.filename()));
  }
  for (std::string_view rest : {".alt.txt.0.laeuft", ".leer.7.laeuft"})
    schreiben(ordner / rest, "");
  schreiben(ordner / ".alt.txt.0.laeuft.wkdownload", "halb");
  schreiben(ordner / ".alt.txt.0.laeuft.wkdownload~", "älter");
  // A finished download about to take its name, a partial file whose temporary file is
  // gone, a name of another form.
  schreiben(ordner / ".fertig.pdf.3.laeuft", "Inhalt");
  schreiben(ordner / ".rest.bin.1.laeuft.wkdownload", "Rest");
  schreiben(ordner / ".profile", "");
  // Left a while ago, so that only the locks tell the running ones apart.
  const auto vorher = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& eintrag : std::filesystem::directory_iterator(ordner))
    std::filesystem::last_write_time(eintrag.path(), vorher);
  // An empty file the engine has only just made is no leftover yet.
  schreiben(ordner / ".frisch.pdf.5.laeuft", "");

  Welt spaeter(Optionen{.ordnerdatei = testwelt::text(ordner)});
  std::set<std::string> bleiben(laufende.begin(), laufende.end());
  bleiben.insert({".fertig.pdf.3.laeuft", ".rest.bin.1.laeuft.wkdownload", ".profile",
                  ".frisch.pdf.5.laeuft"});
  EXPECT_EQ(inhalt(ordner), bleiben);
#endif
}

}  // namespace
