// Several threads at once: downloads on the loop while folders are chosen, two choices at
// once, queries during a choice.
#include <gtest/gtest.h>

#include <condition_variable>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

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
    EXPECT_EQ(testwelt::lesen(w.ordnerdatei), testwelt::text(*gespeichert)) << runde;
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
            "resolve " + exportordner::als_json({"Kunden", testwelt::text(w.export_ordner)}));
  w.h->wait_idle();
  EXPECT_EQ(gesehen, std::vector<std::string>{testwelt::text(w.export_ordner)});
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
      EXPECT_TRUE(a.pfad == testwelt::text(ordner[0]) || a.pfad == testwelt::text(ordner[1]) ||
                  a.pfad == testwelt::text(w.downloads));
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

// Two instances finish downloads of one name at the same moment, where the final name
// cannot be replaced: each takes a name beside it, and none replaces the other's.
TEST(Nebenlaeufig, TwoInstancesBesideOneNameLoseNothing) {
  Welt a, b;
  a.ordner_setzen(a.export_ordner);
  b.ordner_setzen(a.export_ordner);
  // A folder in the final name's place cannot be replaced by a file, also not as root.
  std::filesystem::create_directories(a.export_ordner / "Bericht.pdf" / "inhalt");
  constexpr int N = 40;
  std::set<std::string> inhalte;
  for (Welt* w : {&a, &b})
    for (int i = 0; i < N; ++i) {
      std::string inhalt(w == &a ? "a" : "b");
      inhalt += std::to_string(i);
      testwelt::schreiben(w->anfordern(i, "u", "Bericht.pdf"), inhalt);
      inhalte.insert(inhalt);
    }
  testing::internal::CaptureStderr();
  std::mutex start_sperre;
  std::condition_variable start;
  bool los = false;
  auto beenden = [&](Welt& w) {
    {
      std::unique_lock sperre(start_sperre);
      start.wait(sperre, [&] { return los; });
    }
    for (int i = 0; i < N; ++i) w.beenden(i, "u", true);
  };
  std::thread ta(beenden, std::ref(a)), tb(beenden, std::ref(b));
  {
    std::lock_guard sperre(start_sperre);
    los = true;
  }
  start.notify_all();
  ta.join();
  tb.join();
  (void)testing::internal::GetCapturedStderr();
  std::set<std::string> angekommen;
  for (const auto& name : testwelt::inhalt(a.export_ordner))
    if (name != "Bericht.pdf") angekommen.insert(testwelt::lesen(a.export_ordner / name));
  EXPECT_EQ(angekommen, inhalte);
}

}  // namespace
