// What the user meets beside the web app, on the headless backend: the entry and message
// "Über Orvane …", the switch for the developer tools, the texts of the error page.
#include "main/oberflaeche.h"

#include <gtest/gtest.h>

#include "tests/headless/headless.h"

namespace {

using hauptprogramm::EINTRAG_UEBER;

// Runs on the menu that the app builds by default: the lambda hands it out through menue, and the
// submenus are then walked one after the other. ASSERT_TRUE inside the lambda leaves only the
// lambda, not the test.
TEST(UeberEintragen, PutsTheEntryIntoTheHelpSubmenuOnly) {
  headless::Harness h({});
  shell::Menu menue;
  h.on_loop([&] {
    menue = h.app().default_menu();
    ASSERT_TRUE(hauptprogramm::ueber_eintragen(h.app(), menue));
  });
  for (const auto& eintrag : menue.items) {
    // std::get throws on any other alternative, so a top-level entry that is not a submenu fails
    // the test as well.
    const auto& untermenue = std::get<std::shared_ptr<shell::Submenu>>(eintrag);
    std::size_t gefunden = 0;
    for (const auto& kind : untermenue->items())
      if (auto* item = std::get_if<std::shared_ptr<shell::MenuItem>>(&kind)) {
        EXPECT_EQ((*item)->id(), EINTRAG_UEBER);
        EXPECT_EQ((*item)->label(), "Über Orvane …");
        ++gefunden;
      }
    // The count catches a duplicate too: a second entry under Help gives 2 instead of 1, and one
    // in any other submenu gives 1 instead of 0.
    EXPECT_EQ(gefunden, untermenue->id() == shell::SUBMENU_HELP ? 1u : 0u) << untermenue->id();
  }
}

TEST(MenueEreignis, UeberShowsProductVersionEngineAndIdentifier) {
  shell::Builder builder;
  // The handler has to be registered before the builder is moved into the harness.
  builder.on_menu_event(&hauptprogramm::menue_ereignis);
  headless::Harness h({}, std::move(builder));
  h.on_loop([&] {
    // "quit" takes the same way through the handler first. That exactly one message arrives shows
    // that the handler reacts to its own entry and stays silent on a foreign id.
    shell::dispatch_menu_event(h.app(), "quit");
    shell::dispatch_menu_event(h.app(), EINTRAG_UEBER);
  });
  h.wait_idle();
  auto meldungen = h.backend().messages();
  // An ASSERT, because meldungen[0] below must not be reached with an empty list.
  ASSERT_EQ(meldungen.size(), 1u);
  EXPECT_EQ(meldungen[0].title, "Über Orvane");
  EXPECT_EQ(meldungen[0].text,
            "App-Hülle Test\nVersion 0.1.0\nWeb-Engine: Headless 1.0\nKennung: test.app-huelle");
}

TEST(EntwicklerwerkzeugeGewuenscht, OnlyTheValueOne) {
  // The comparison is exact: "1 " with its trailing blank stays off, and so does a null pointer,
  // which the function has to accept.
  const std::pair<const char*, bool> faelle[] = {{nullptr, false}, {"", false},   {"0", false},
                                                 {"1", true},      {"ja", false}, {"1 ", false}};
  for (auto [wert, an] : faelle)
    EXPECT_EQ(hauptprogramm::entwicklerwerkzeuge_gewuenscht(wert), an) << (wert ? wert : "(null)");
}

TEST(FehlerseiteTexte, GermanPageWithAddressReasonAndButton) {
  auto texte = hauptprogramm::fehlerseite_texte();
  for (const auto& grund : texte.reasons) EXPECT_FALSE(grund.empty());
  shell::ErrorPageState zustand(texte, "https://beta.example/");
  auto seite = zustand.failed("https://beta.example/", shell::LoadFailure::HostNotFound, false);
  ASSERT_TRUE(seite);
  // The parts are looked for one by one, so the markup around them may change without touching
  // this test.
  for (std::string_view teil :
       {"<html lang=\"de\">", "https://beta.example/", "Erneut versuchen",
        "Dieser Rechner ist nicht mit dem Netzwerk verbunden.", "spätestens in 5 Sekunden."})
    EXPECT_NE(seite->html.find(teil), std::string::npos) << teil;
}

}  // namespace
