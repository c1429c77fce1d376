// Several threads at once: downloads on the loop while folders are chosen, two choices at
// once, queries during a choice.
#include <gtest/gtest.h>

#include <latch>

#include "tests/exportordner/welt.h"

namespace {

using testwelt::Path;
using testwelt::Welt;

// After two choices at once, file, label and stored folder name the same folder.
TEST(Nebenlaeufig, TwoChoicesAtOnceAgreeInTheEnd) {
  Welt w;
  std::vector<Path> ordner;
  for (int i = 0; i < 2; ++i) {
    ordner.push_back(w.tmp / ("Ordner" + std::to_string(i)));
    std::filesystem::create_directories(ordner.back());
  }
  for (int runde = 0; runde < 25; ++runde) {
    w.h->on_loop([&] { shell::dispatch_menu_event(w.app(), "export-ordner"); });
    auto antwort = w.aufrufen("exportordner_waehlen");
    w.backend().wait_for_open_dialogs(2);
    w.backend().answer_open_dialogs({ordner[0], ordner[1]});
    antwort->get();
    w.h->wait_idle();
    auto gespeichert = w.gespeichert();
    ASSERT_TRUE(gespeichert);
    EXPECT_EQ(testwelt::lesen(w.ordnerdatei), gespeichert->string()) << runde;
    EXPECT_EQ(w.zustand()->eintrag()->label(), exportordner::eintragstext(gespeichert)) << runde;
  }
}

// The loop looks at the folder while a choice is waiting for it to change the label: the
// choice must hold nothing the loop needs.
TEST(Nebenlaeufig, LoopQueriesTheFolderDuringTheLabelChange) {
  Welt w;
  std::vector<std::string> gesehen;
  w.backend().on_label_change([&](const shell::MenuItem&) {
    gesehen.push_back(exportordner::ordner_auskunft(w.app(), *w.zustand()).pfad);
    (void)w.hook.requested(w.app(), shell::DownloadRequested{1, "u", "Bericht.pdf", {}});
  });
  w.backend().queue_dialog_answer(w.export_ordner);
  EXPECT_EQ(w.aufrufen("exportordner_waehlen")->get(),
            "resolve " + exportordner::als_json({"Kunden", w.export_ordner.string()}));
  w.h->wait_idle();
  EXPECT_EQ(gesehen, std::vector<std::string>{w.export_ordner.string()});
}

// Many downloads on the loop while other threads keep choosing folders and asking for
// the folder: every download ends complete under its final name in one of the folders.
TEST(Nebenlaeufig, ManyDownloadsWhileChoosing) {
  Welt w;
  std::vector<Path> ordner{w.export_ordner, w.tmp / "Zweiter"};
  std::filesystem::create_directories(ordner[1]);
  constexpr int kDownloads = 200;
  std::atomic<bool> fertig{false};
  std::thread waehler([&] {
    for (int i = 0; !fertig; ++i) w.ordner_setzen(ordner[i % 2]);
  });
  std::thread frager([&] {
    while (!fertig) {
      auto a = exportordner::ordner_auskunft(w.app(), *w.zustand());
      EXPECT_TRUE(a.pfad == ordner[0].string() || a.pfad == ordner[1].string() ||
                  a.pfad == w.downloads.string());
    }
  });
  // Requests and finishes interleaved, several downloads in flight at any time.
  std::vector<Path> ziele(kDownloads);
  std::vector<std::thread> engine;
  for (int i = 0; i < kDownloads; ++i) {
    engine.emplace_back([&, i] {
      std::string name = "Datei" + std::to_string(i) + ".txt";
      ziele[i] = w.anfordern(i, "https://x.test/same", name);
      testwelt::schreiben(ziele[i], name);
      w.beenden(i, "https://x.test/same", true);
    });
  }
  for (auto& t : engine) t.join();
  fertig = true;
  waehler.join();
  frager.join();
  w.h->wait_idle();
  // Those requested before the first choice went to the Downloads folder.
  ordner.push_back(w.downloads);
  std::set<std::string> alle;
  for (auto& o : ordner)
    for (auto& n : testwelt::inhalt(o)) {
      EXPECT_FALSE(n.ends_with(".laeuft")) << n;
      EXPECT_EQ(testwelt::lesen(o / n), n);
      alle.insert(n);
    }
  EXPECT_EQ(alle.size(), std::size_t(kDownloads));
  EXPECT_EQ(w.zustand()->vergebene_nummern(), std::uint64_t(kDownloads));
  EXPECT_EQ(w.zustand()->laufende_downloads(), 0u);
}

}  // namespace
