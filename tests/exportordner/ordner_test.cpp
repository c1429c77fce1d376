#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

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
#ifdef _WIN32
      // No Windows path holds a control character.
      {"two lines", "C:\\daten\\a\nC:\\daten\\b\n", std::nullopt},
#else
      {"two lines kept as one path", "/daten/a\n/daten/b\n", "/daten/a\n/daten/b"},
#endif
      // The system would name another folder, and the page be told this one.
      {"NUL", std::string("/tmp\0/daten", 11), std::nullopt},
      {"relative path kept", "Export", "Export"},
      {"legacy code page", "/daten/M\xFCller", std::nullopt},
      {"empty", "", std::nullopt},
      {"only white space", " \n\t\u3000", std::nullopt},
  };
  for (auto& c : cases) {
    Welt w(Optionen{.ordnerdatei = c.content});
    auto erwartet = c.ordner ? std::optional(testwelt::pfad(*c.ordner)) : std::nullopt;
    EXPECT_EQ(w.gespeichert(), erwartet) << c.name;
    EXPECT_EQ(exportordner::gemerkten_ordner_lesen(w.app()), erwartet) << c.name;
  }
}

// A folder whose name begins or ends with white space: the file holds it exactly, and it is
// read back so when the text, whole or without the line break of an editor, names a
// folder; otherwise the text is trimmed as before.
TEST(GemerkterOrdner, UntrimmedTextWhenItNamesAFolder) {
  struct Case {
    std::string_view name;
    std::vector<std::string> ordner;  // folders that exist, below the world's own
    std::string inhalt;               // the file, with "@" for the world's folder
    std::string erwartet;
  } cases[] = {
      {"blank at the end", {"Projekt "}, "@/Projekt ", "@/Projekt "},
      {"blank at the start", {" Projekt"}, "@/ Projekt", "@/ Projekt"},
      {"and an editor's line break", {"Projekt "}, "@/Projekt \n", "@/Projekt "},
      {"and a Windows editor's", {"Projekt "}, "@/Projekt \r\n", "@/Projekt "},
      {"neither exists", {}, "@/Projekt \n", "@/Projekt"},
#ifndef _WIN32
      // Win32 drops blanks at the end of a name: "Projekt " is the folder "Projekt" there.
      {"trimmed one exists", {"Projekt"}, "@/Projekt \n", "@/Projekt"},
      {"line break in the name", {"Zeile\n"}, "@/Zeile\n", "@/Zeile\n"},
#endif
  };
  for (auto& c : cases) {
    headless::TempDir t;
    auto mit_ort = [&](std::string text) { return text.replace(0, 1, testwelt::text(t.path())); };
    for (auto& o : c.ordner) std::filesystem::create_directories(t / testwelt::pfad(o));
    Welt w(Optionen{.ordnerdatei = mit_ort(c.inhalt)});
    EXPECT_EQ(w.gespeichert(), testwelt::pfad(mit_ort(c.erwartet))) << c.name;
  }
  // What a choice writes, the next start reads back.
  Welt w;
  const Path ordner = w.tmp / " Projekt ";
  std::filesystem::create_directories(ordner);
  w.ordner_setzen(ordner);
  EXPECT_EQ(exportordner::gemerkten_ordner_lesen(w.app()), ordner);
}

// Only a regular file of a sensible size is read; anything else is no remembered folder,
// said in one line, and the start does not wait for it.
TEST(GemerkterOrdner, NoRegularFileOrTooLargeIsNoneWithOneLine) {
  struct Case {
    std::string_view name;
    std::function<void(const Path&)> anlegen;
    std::string_view grund;
  };
  std::vector<Case> cases = {
      {"50 MiB",
       [](const Path& p) {
         testwelt::schreiben(p, "/daten/x");
         std::filesystem::resize_file(p, 50u << 20);
       },
       "gr\u00f6\u00dfer als 1 MiB"},
      {"folder", [](const Path& p) { std::filesystem::create_directories(p); },
       "keine gew\u00f6hnliche Datei"},
#ifndef _WIN32
      {"FIFO", [](const Path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "keine gew\u00f6hnliche Datei"},
      {"link to /dev/zero", [](const Path& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "keine gew\u00f6hnliche Datei"},
#endif
  };
  for (auto& c : cases) {
    Welt w(Optionen{.einrichten = false});
    std::filesystem::create_directories(w.config_dir);
    c.anlegen(w.ordnerdatei);
#ifndef _WIN32
    // A reader that waits on the FIFO gets its end of file after a while, and the test
    // sees that it waited.
    std::atomic<bool> gewartet{false}, fertig{false};
    std::thread schreiber([&] {
      for (int i = 0; i < 200 && !fertig; ++i) {
        int fd = ::open(w.ordnerdatei.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          gewartet = std::filesystem::is_fifo(w.ordnerdatei);
          ::close(fd);
          if (gewartet) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
#endif
    testing::internal::CaptureStderr();
    // Not EXPECT_EQ: a failure would print 50 MiB.
    EXPECT_FALSE(exportordner::gemerkten_ordner_lesen(w.app())) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "App-H\u00fclle: " + testwelt::text(w.ordnerdatei) + " wird nicht gelesen (" +
                  std::string(c.grund) + ")\n")
        << c.name;
#ifndef _WIN32
    fertig = true;
    schreiber.join();
    EXPECT_FALSE(gewartet) << c.name;
#endif
  }
  // Up to the limit a file is read; its name is far from any path's length.
  Welt w(Optionen{.ordnerdatei = std::string(1u << 20, 'x')});
  EXPECT_TRUE(w.gespeichert() == testwelt::pfad(std::string(1u << 20, 'x')));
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
    if (c.gespeichert == Vorhanden) datei = testwelt::text(t / "da");
    if (c.gespeichert == Geloescht) datei = testwelt::text(t / "weg");
    if (c.gespeichert == Datei) datei = testwelt::text(t / "datei");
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
      EXPECT_EQ(w.gespeichert(), testwelt::pfad(*datei)) << c.name;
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
  EXPECT_EQ(testwelt::lesen(w.ordnerdatei), testwelt::text(w.export_ordner));
  EXPECT_EQ(testwelt::inhalt(w.config_dir), std::set<std::string>{"export-ordner.txt"});
  EXPECT_EQ(w.gespeichert(), w.export_ordner);
  EXPECT_EQ(w.zustand()->eintrag()->label(), "Export-Ordner: Kunden \u2026");
  auto changes = w.backend().label_changes();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].id, "export-ordner");
  EXPECT_TRUE(changes[0].on_loop_thread);
  EXPECT_EQ(exportordner::gemerkten_ordner_lesen(w.app()), w.export_ordner);
}

TEST(OrdnerSetzen, InvalidPartsAreWrittenAsReplacementCharacter) {
  Welt w;
  // Bytes that are not UTF-8 on Linux, an unpaired surrogate in UTF-16 on Windows.
#ifdef _WIN32
  std::wstring name = L"Gr";
  name += wchar_t(0xD800);
  name += wchar_t(0xD800);
  const Path ordner = w.tmp / name;
#else
  const Path ordner = w.tmp / "Gr\xFC\xDF";
#endif
  w.ordner_setzen(ordner);
  EXPECT_EQ(testwelt::lesen(w.ordnerdatei),
            testwelt::text(w.tmp / testwelt::pfad("Gr\uFFFD\uFFFD")));
  // The stored folder is the one handed over, unchanged.
  EXPECT_EQ(w.gespeichert(), ordner);
}

// The file is replaced, never cut and rewritten: a reader of the old file (or a crash
// half-way) never sees a truncated file.
#ifdef _WIN32
// A reader that shares everything, deletion too. Windows 10 replaces the file under it
// (POSIX semantics); Wine refuses, and then the line says so. Either way the reader's file
// stays whole.
TEST(OrdnerSetzen, ReplacesTheFileInsteadOfTruncatingIt) {
  Welt w(Optionen{.ordnerdatei = "/alt/Ordner"});
  HANDLE alt = CreateFileW(w.ordnerdatei.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(alt, INVALID_HANDLE_VALUE);
  testing::internal::CaptureStderr();
  w.ordner_setzen(w.export_ordner);
  const std::string meldung = testing::internal::GetCapturedStderr();
  char buffer[64] = {};
  DWORD gelesen = 0;
  ASSERT_TRUE(ReadFile(alt, buffer, sizeof buffer - 1, &gelesen, nullptr));
  EXPECT_EQ(gelesen, 11u);
  EXPECT_STREQ(buffer, "/alt/Ordner");
  CloseHandle(alt);
  if (meldung.empty())
    EXPECT_EQ(testwelt::lesen(w.ordnerdatei), testwelt::text(w.export_ordner));
  else
    EXPECT_EQ(meldung,
              "App-H\u00fclle: Export-Ordner nicht gemerkt (" + testwelt::os_fehler(5) + ")\n");
  EXPECT_EQ(testwelt::inhalt(w.config_dir), std::set<std::string>{"export-ordner.txt"});
}
#else
TEST(OrdnerSetzen, ReplacesTheFileInsteadOfTruncatingIt) {
  Welt w(Optionen{.ordnerdatei = "/alt/Ordner"});
  int alt = ::open(w.ordnerdatei.c_str(), O_RDONLY);
  ASSERT_GE(alt, 0);
  w.ordner_setzen(w.export_ordner);
  char buffer[64] = {};
  ASSERT_EQ(::pread(alt, buffer, sizeof buffer - 1, 0), 11);
  EXPECT_STREQ(buffer, "/alt/Ordner");
  ::close(alt);
  EXPECT_EQ(testwelt::lesen(w.ordnerdatei), testwelt::text(w.export_ordner));
  EXPECT_EQ(testwelt::inhalt(w.config_dir), std::set<std::string>{"export-ordner.txt"});
}
#endif

// Quitting while choices are being stored: the end lets the store in progress finish and
// no new one begin, so the file names one of the folders whole and nothing is left beside
// it. Without that the end cuts a store short nearly every time.
TEST(OrdnerSetzen, EndOfTheProcessLetsTheStoreFinish) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs the test anew and says here where its world is.
  const Path ort = testing::TempDir() + "ordner-setzen-ende";
  std::filesystem::remove(ort);
  EXPECT_EXIT(
      {
        Welt w;
        testwelt::schreiben(ort, testwelt::text(w.tmp.path()));
        // Several at once, so that one is nearly always in the middle of the file.
        for (int faden = 0; faden < 4; ++faden)
          std::thread([&w] {
            for (int i = 0;; ++i) w.ordner_setzen(w.tmp / ("Ordner" + std::to_string(i)));
          }).detach();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        shell::end_process(w.app(), 3);
      },
      testing::ExitedWithCode(3), "");
  // The child's world outlives it: the end runs no destructor.
  const Path tmp = testwelt::pfad(testwelt::lesen(ort));
  std::filesystem::remove(ort);
  ASSERT_FALSE(tmp.empty());
  const Path config_dir = tmp / "config" / "test.app-huelle";
  EXPECT_EQ(testwelt::inhalt(config_dir), std::set<std::string>{"export-ordner.txt"});
  EXPECT_TRUE(testwelt::lesen(config_dir / "export-ordner.txt")
                  .starts_with(testwelt::text(tmp / "Ordner")));
  std::filesystem::remove_all(tmp);
}

TEST(OrdnerSetzen, FailedWriteIsSaidAndTheChoiceStillTakesEffect) {
  Welt w;
  // Permissions do not stop root: a folder in the file's place does.
  std::filesystem::create_directories(w.ordnerdatei / "belegt");
  testing::internal::CaptureStderr();
  w.ordner_setzen(w.export_ordner);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "App-Hülle: Export-Ordner nicht gemerkt (" +
                testwelt::os_fehler(testwelt::FEHLER_ORDNER_IM_WEG) + ")\n");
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
            "App-Hülle: Export-Ordner nicht gemerkt (" +
                testwelt::os_fehler(testwelt::FEHLER_SCHREIBGESCHUETZT) + ")\n");
  EXPECT_EQ(testwelt::lesen(w.ordnerdatei), "/alt/Ordner");
  EXPECT_EQ(testwelt::inhalt(w.config_dir), std::set<std::string>{"export-ordner.txt"});
  // In force for the rest of the run all the same.
  EXPECT_EQ(w.gespeichert(), w.export_ordner);
  EXPECT_EQ(w.zustand()->eintrag()->label(), "Export-Ordner: Kunden \u2026");
}

#ifdef _WIN32
// Windows keeps no permission bits in the file; its attributes (hidden, here) carry over.
TEST(OrdnerSetzen, ReplacedFileKeepsItsAttributes) {
  Welt w(Optionen{.ordnerdatei = "/alt/Ordner"});
  ASSERT_TRUE(SetFileAttributesW(w.ordnerdatei.c_str(), FILE_ATTRIBUTE_HIDDEN));
  w.ordner_setzen(w.export_ordner);
  EXPECT_EQ(testwelt::lesen(w.ordnerdatei), testwelt::text(w.export_ordner));
  EXPECT_TRUE(GetFileAttributesW(w.ordnerdatei.c_str()) & FILE_ATTRIBUTE_HIDDEN);
}
#else
TEST(OrdnerSetzen, ReplacedFileKeepsItsPermissions) {
  Welt w(Optionen{.ordnerdatei = "/alt/Ordner"});
  const auto nur_eigner = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  std::filesystem::permissions(w.ordnerdatei, nur_eigner);
  w.ordner_setzen(w.export_ordner);
  EXPECT_EQ(testwelt::lesen(w.ordnerdatei), testwelt::text(w.export_ordner));
  EXPECT_EQ(std::filesystem::status(w.ordnerdatei).permissions(), nur_eigner);
}
#endif

}  // namespace
