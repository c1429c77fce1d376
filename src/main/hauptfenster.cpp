#include "main/hauptfenster.h"

#include <mutex>

#include "config/namen.h"
#include "exportordner/exportordner.h"
#include "main/adresse.h"
#include "main/fensterzustand.h"
#include "main/oberflaeche.h"
#include "main/texte.h"
#include "shell/backend.h"

namespace hauptprogramm {

namespace {

std::mutex argumente_sperre;
std::vector<std::string> gemerkte_argumente;

}  // namespace

void argumente_merken(std::vector<std::string> argumente) {
  std::lock_guard sperre(argumente_sperre);
  gemerkte_argumente = std::move(argumente);
}

void neues_fenster(shell::App& app, std::string_view adresse) {
  auto url = url::parse(adresse);
  if (!url) return;
  auto schema = url->scheme();
  if (schema == "http" || schema == "https" || schema == "mailto") {
    // A failure to open is ignored: the window is refused all the same.
    (void)app.open_url(url->href());
  }
}

std::expected<void, shell::Error> hauptfenster_erstellen(shell::App& app) {
  std::vector<std::string> argumente;
  {
    std::lock_guard sperre(argumente_sperre);
    argumente = gemerkte_argumente;
  }
  auto adresse = adresse_bestimmen(argumente);
  // One base on both systems, the Windows engine's, so that the site serves both alike;
  // the suffix tells it that the shell is asking.
  std::string ua = std::string(UA_BASIS) + " " + std::string(UA_ZUSATZ);
  // The hook lives in the window, which the application owns: it holds the application
  // weakly, or the two would keep each other alive.
  std::weak_ptr<shell::detail::AppCore> schwach = app.weak_core();
  return shell::WindowBuilder(app, std::string(konfiguration::FENSTER_HAUPT),
                              std::string(adresse.href()))
      .title(std::string(FENSTERTITEL))
      .inner_size(1440, 900)
      .min_inner_size(960, 640)
      .user_agent(std::move(ua))
      .disable_drag_drop_handler()
      .on_download(exportordner::download_hook())
      .on_new_window([schwach](std::string_view adresse, const shell::WindowFeatures&) {
        if (auto kern = schwach.lock()) {
          shell::App anwendung(std::move(kern));
          neues_fenster(anwendung, adresse);
        }
      })
      .error_page(fehlerseite_texte())
      .developer_tools(entwicklerwerkzeuge_an())
      .remember_state(fensterzustand_lesen(app), fensterzustand_merker(app))
      .find_bar(suchleiste_texte())
      .build();
}

std::expected<void, shell::Error> anwendung_einrichten(shell::App& app) {
  auto menue = exportordner::einrichten(app);
  if (!menue) return std::unexpected(menue.error());
  if (auto ueber = ueber_eintragen(app, *menue); !ueber) return std::unexpected(ueber.error());
  app.set_app_menu(std::move(*menue));
  auto fenster = hauptfenster_erstellen(app);
  if (!fenster) engine_fehler_melden(app, fenster.error());
  return fenster;
}

void engine_fehler_melden(shell::App& app, const shell::Error& fehler) {
  // The user is told before the program ends: a window that vanishes says nothing.
  if (auto text = engine_fehler_text(FENSTERTITEL, fehler))
    app.backend().show_message({std::string(FENSTERTITEL), std::move(*text), /*failure=*/true});
}

}  // namespace hauptprogramm
