#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/exportordner/welt.h"

namespace {

using exportordner::ExportOrdner;
using testwelt::Optionen;
using testwelt::Path;
using testwelt::Welt;

TEST(ExportOrdnerJson, ExactlyNameThenPfadWithoutWhiteSpace) {
  struct Case {
    ExportOrdner ordner;
    std::string_view json;
  } cases[] = {
      {{"Downloads", ""}, R"({"name":"Downloads","pfad":""})"},
      {{"Kunden", "D:\\Export\\Kunden"}, R"({"name":"Kunden","pfad":"D:\\Export\\Kunden"})"},
      {{"a\"b", "/x/a\"b\n"}, R"({"name":"a\"b","pfad":"/x/a\"b\n"})"},
      {{"Gr\u00FC\uFFFD", "/Gr\u00FC\uFFFD"},
       "{\"name\":\"Gr\u00FC\uFFFD\",\"pfad\":\"/Gr\u00FC\uFFFD\"}"},
  };
  for (auto& c : cases) EXPECT_EQ(exportordner::als_json(c.ordner), c.json);
}

TEST(OrdnerAuskunft, FollowsTheFolderInForce) {
  Welt erster_lauf;
  EXPECT_EQ(exportordner::ordner_auskunft(erster_lauf.app(), *erster_lauf.zustand()),
            (ExportOrdner{"Downloads", testwelt::text(erster_lauf.downloads)}));
  Welt nur_home(Optionen{.downloads = false});
  EXPECT_EQ(exportordner::ordner_auskunft(nur_home.app(), *nur_home.zustand()),
            (ExportOrdner{"home", testwelt::text(nur_home.home)}));
  Welt nichts(Optionen{.downloads = false, .home = false});
  EXPECT_EQ(exportordner::ordner_auskunft(nichts.app(), *nichts.zustand()),
            (ExportOrdner{"Downloads", ""}));
  Welt wurzel(Optionen{.ordnerdatei = "/"});
  EXPECT_EQ(exportordner::ordner_auskunft(wurzel.app(), *wurzel.zustand()),
            (ExportOrdner{"Downloads", "/"}));
}

TEST(Befehle, LesenAnswersAtOnceAndIgnoresArguments) {
  Welt w;
  auto erwartet = "resolve " + exportordner::als_json({"Downloads", testwelt::text(w.downloads)});
  auto ohne = w.aufrufen("exportordner_lesen");
  auto mit = w.aufrufen("exportordner_lesen", R"({"ordner":"/etc"})");
  ASSERT_TRUE(ohne->ready());  // answered synchronously on the loop
  EXPECT_EQ(ohne->get(), erwartet);
  EXPECT_EQ(mit->get(), erwartet);
}

TEST(Befehle, OtherNamesAreDeclined) {
  Welt w;
  for (auto name : {"exportordner_lesen ", "Exportordner_lesen", "exportordner", ""})
    EXPECT_EQ(w.aufrufen(name)->get(), "reject Command " + std::string(name) + " not found");
}

TEST(Befehle, WaehlenStoresTheChoiceBeforeAnswering) {
  Welt w;
  w.backend().queue_dialog_answer(w.export_ordner);
  auto antwort = w.aufrufen("exportordner_waehlen", "[1,2]");
  EXPECT_EQ(antwort->get(),
            "resolve " + exportordner::als_json({"Kunden", testwelt::text(w.export_ordner)}));
  EXPECT_EQ(testwelt::lesen(w.ordnerdatei), testwelt::text(w.export_ordner));
  EXPECT_EQ(w.zustand()->eintrag()->label(), "Export-Ordner: Kunden \u2026");
  // The dialog opened where the folder in force was, allowed new folders, had no owner.
  auto dialogs = w.backend().dialogs_shown();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title, "Export-Ordner wählen");
  EXPECT_EQ(dialogs[0].start_folder, w.downloads);
  EXPECT_TRUE(dialogs[0].can_create_directories);
}

TEST(Befehle, WaehlenCancelledChangesNothing) {
  Welt w(Optionen{.downloads = false, .home = false});
  w.backend().queue_dialog_answer(std::nullopt);
  testing::internal::CaptureStderr();
  EXPECT_EQ(w.aufrufen("exportordner_waehlen")->get(),
            "resolve " + exportordner::als_json({"Downloads", ""}));
  w.h->wait_idle();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(std::filesystem::exists(w.config_dir));
  EXPECT_TRUE(w.backend().label_changes().empty());
  EXPECT_EQ(w.backend().dialogs_shown().at(0).start_folder, std::nullopt);
}

TEST(Befehle, WaehlenAnswersAlsoWhenTheDialogNeverShows) {
  Welt w;
  auto antwort = w.aufrufen("exportordner_waehlen");
  w.backend().wait_for_open_dialogs(1);
  w.backend().dismiss_open_dialogs();
  EXPECT_EQ(antwort->get(),
            "resolve " + exportordner::als_json({"Downloads", testwelt::text(w.downloads)}));
}

TEST(Befehle, TwoWaehlenCallsEachAnswerWhenTheirDialogCloses) {
  Welt w;
  auto erste = w.aufrufen("exportordner_waehlen");
  auto zweite = w.aufrufen("exportordner_waehlen");
  w.backend().wait_for_open_dialogs(2);
  EXPECT_FALSE(erste->ready());
  EXPECT_FALSE(zweite->ready());
  // While both dialogs are open the loop keeps answering.
  EXPECT_TRUE(w.aufrufen("exportordner_lesen")->ready());
  // The two tasks open their dialogs in either order, so the first answer may be either's.
  w.backend().answer_open_dialogs({std::nullopt});
  auto bis = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!erste->ready() && !zweite->ready() && std::chrono::steady_clock::now() < bis)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_NE(erste->ready(), zweite->ready());
  auto& abgebrochen = erste->ready() ? erste : zweite;
  auto& gewaehlt = erste->ready() ? zweite : erste;
  EXPECT_EQ(abgebrochen->get(),
            "resolve " + exportordner::als_json({"Downloads", testwelt::text(w.downloads)}));
  w.backend().answer_open_dialogs({w.export_ordner});
  EXPECT_EQ(gewaehlt->get(),
            "resolve " + exportordner::als_json({"Kunden", testwelt::text(w.export_ordner)}));
}

// A page that calls a thousand times: a few dialogs, every further call refused at once
// with a text that says why, none left waiting; and a call from a document being
// unloaded opens none and answers as a cancel.
TEST(Befehle, WaehlenBeyondTheOpenDialogsIsRefusedAtOnce) {
  Welt w;
  std::vector<std::shared_ptr<testwelt::RecordingResponder>> antworten;
  for (int i = 0; i < 1000; ++i) antworten.push_back(w.aufrufen("exportordner_waehlen"));
  w.backend().wait_for_open_dialogs(shell::MAX_OPEN_FOLDER_DIALOGS);
  std::size_t offen = 0;
  for (const auto& antwort : antworten) {
    if (!antwort->ready()) {
      ++offen;
      continue;
    }
    EXPECT_EQ(antwort->get(), "reject " + std::string(exportordner::ZU_VIELE_DIALOGE));
  }
  EXPECT_EQ(offen, shell::MAX_OPEN_FOLDER_DIALOGS);
  EXPECT_EQ(w.backend().dialogs_shown().size(), shell::MAX_OPEN_FOLDER_DIALOGS);

  w.backend().answer_open_dialogs({std::nullopt});
  w.h->wait_idle();
  auto danach = w.aufrufen("exportordner_waehlen");
  w.backend().wait_for_open_dialogs(shell::MAX_OPEN_FOLDER_DIALOGS);
  EXPECT_FALSE(danach->ready());
  // Dialogs left open would keep their answers, and with them the application, past the
  // test's end.
  w.backend().dismiss_open_dialogs();
  w.h->wait_idle();
}

TEST(Befehle, WaehlenWhileTheDocumentIsUnloadedOpensNoDialog) {
  Welt w;
  EXPECT_EQ(w.aufrufen("exportordner_waehlen", "{}", true)->get(),
            "resolve " + exportordner::als_json({"Downloads", testwelt::text(w.downloads)}));
  w.h->wait_idle();
  EXPECT_TRUE(w.backend().dialogs_shown().empty());
}

TEST(Einrichten, EntryAtTheTopOfFileWithLabelOfTheRememberedFolder) {
  Welt w(Optionen{.ordnerdatei = "/gibt/es/nicht/Kunden\n"});
  auto menus = w.backend().menus();
  ASSERT_EQ(menus.size(), 1u);
  auto& file = std::get<std::shared_ptr<shell::Submenu>>(menus[0].items.at(0));
  ASSERT_EQ(file->text(), "File");
  ASSERT_EQ(file->items().size(), 4u);
  auto& eintrag = std::get<std::shared_ptr<shell::MenuItem>>(file->items()[0]);
  EXPECT_TRUE(std::holds_alternative<std::shared_ptr<shell::Separator>>(file->items()[1]));
  EXPECT_EQ(file->items()[2], shell::MenuEntry(shell::StandardItem::CloseWindow));
  EXPECT_EQ(file->items()[3], shell::MenuEntry(shell::StandardItem::Quit));
  EXPECT_EQ(eintrag->id(), "export-ordner");
  EXPECT_TRUE(eintrag->enabled());
  // The stored folder does not exist: downloads go to the Downloads folder, and so says
  // the label.
  EXPECT_EQ(eintrag->label(), "Export-Ordner: Downloads \u2026");
  EXPECT_EQ(w.zustand()->eintrag(), eintrag);
  EXPECT_EQ(w.zustand()->vergebene_nummern(), 0u);
  EXPECT_EQ(w.zustand()->laufende_downloads(), 0u);
  // Every other submenu is left as the shell made it.
  EXPECT_EQ(std::get<std::shared_ptr<shell::Submenu>>(menus[0].items.at(1))->items().size(), 7u);
}

// The label names the folder that downloads go to, from the start and whenever the folder
// in force is asked for: a remembered folder that is away gives way to the fallback.
TEST(Eintrag, NamesTheFolderInForce) {
  Welt da(Optionen{.downloads = false});
  Welt weg(Optionen{.downloads = false, .ordnerdatei = "/gibt/es/nicht/Kunden"});
  EXPECT_EQ(weg.zustand()->eintrag()->label(), "Export-Ordner: home \u2026");

  Welt w(Optionen{.downloads = false, .ordnerdatei = testwelt::text(da.export_ordner)});
  auto label = [&] { return w.zustand()->eintrag()->label(); };
  EXPECT_EQ(label(), "Export-Ordner: Kunden \u2026");
  std::filesystem::remove_all(da.export_ordner);
  EXPECT_EQ(w.aufrufen("exportordner_lesen")->get(),
            "resolve " + exportordner::als_json({"home", testwelt::text(w.home)}));
  EXPECT_EQ(label(), "Export-Ordner: home \u2026");
  std::filesystem::create_directories(da.export_ordner);
  (void)w.vorschlagen(1, "https://example.test/a", "a.txt");
  EXPECT_EQ(label(), "Export-Ordner: Kunden \u2026");
  // A change only when the text changes.
  EXPECT_EQ(w.backend().label_changes().size(), 2u);
  w.aufrufen("exportordner_lesen")->get();
  EXPECT_EQ(w.backend().label_changes().size(), 2u);
}

TEST(Einrichten, OnlyOnce) {
  Welt w;
  std::expected<shell::Menu, shell::Error> zweites;
  w.h->on_loop([&] { zweites = exportordner::einrichten(w.app()); });
  EXPECT_FALSE(zweites);
}

// Pages and the menu entry exist only after set-up; should an event come without the
// state, it changes nothing and the engine keeps its own choice of destination.
TEST(ExportOrdnerZustand, EventsWithoutItChangeNothing) {
  Welt w(Optionen{.einrichten = false});
  EXPECT_EQ(w.aufrufen("exportordner_lesen")->get(), "reject Command exportordner_lesen not found");
  w.h->on_loop([&] { shell::dispatch_menu_event(w.app(), "export-ordner"); });
  w.h->wait_idle();
  EXPECT_TRUE(w.backend().dialogs_shown().empty());
  EXPECT_EQ(w.vorschlagen(1, "u", "a.txt"), std::nullopt);
  w.beenden(1, "u", true);
  EXPECT_TRUE(testwelt::inhalt(w.downloads).empty());
}

TEST(MenueEreignis, EachActivationOpensADialogAndAChoiceChangesTheLabel) {
  Welt w;
  EXPECT_EQ(w.zustand()->eintrag()->label(), "Export-Ordner: Downloads \u2026");
  w.h->on_loop([&] { shell::dispatch_menu_event(w.app(), "export-ordner"); });
  w.h->on_loop([&] { shell::dispatch_menu_event(w.app(), "export-ordner"); });
  w.h->on_loop([&] { shell::dispatch_menu_event(w.app(), "quit"); });
  w.backend().wait_for_open_dialogs(2);
  w.h->wait_idle();
  EXPECT_EQ(w.backend().dialogs_shown().size(), 2u);
  w.backend().answer_open_dialogs({std::nullopt});
  w.h->wait_idle();
  EXPECT_TRUE(w.backend().label_changes().empty());
  w.backend().answer_open_dialogs({w.export_ordner});
  w.h->wait_idle();
  EXPECT_EQ(w.zustand()->eintrag()->label(), "Export-Ordner: Kunden \u2026");
  EXPECT_EQ(w.gespeichert(), w.export_ordner);
  EXPECT_EQ(testwelt::lesen(w.ordnerdatei), testwelt::text(w.export_ordner));
}

}  // namespace
