// The page's two commands and the folder dialog they share with the menu entry.
#include <future>
#include <nlohmann/json.hpp>

#include "config/namen.h"
#include "exportordner/intern.h"
#include "platform/path_text.h"

namespace exportordner {

ExportOrdner ordner_auskunft(const shell::App& app, const ExportOrdnerZustand& zustand) {
  // The folder in force.
  auto ordner = zustand.aktueller_ordner(app);
  ExportOrdner auskunft;
  // Its last component, or "Downloads".
  std::optional<Path> name;
  if (ordner) name = platform::last_component(*ordner);
  auskunft.name = name ? platform::path_to_text(*name) : "Downloads";
  // Its whole path, or the empty text.
  auskunft.pfad = ordner ? platform::path_to_text(*ordner) : "";
  return auskunft;
}

std::string als_json(const ExportOrdner& ordner) {
  // ordered_json keeps "name" before "pfad"; dump() without indent writes no white space.
  nlohmann::ordered_json objekt;
  objekt["name"] = ordner.name;
  objekt["pfad"] = ordner.pfad;
  return objekt.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

shell::FolderDialog ordner_dialog(const shell::App& app, const ExportOrdnerZustand& zustand) {
  // An empty description: no start folder, no title, no owner.
  shell::FolderDialog dialog;
  // Title, and new folders allowed.
  dialog.title = DIALOG_TITEL;
  dialog.can_create_directories = true;
  // The folder in force, when there is one, is where it opens.
  dialog.start_folder = zustand.aktueller_ordner(app);
  return dialog;
}

ExportOrdner exportordner_lesen(const shell::App& app, const ExportOrdnerZustand& zustand) {
  return ordner_auskunft(app, zustand);
}

ExportOrdner exportordner_waehlen(shell::App& app, ExportOrdnerZustand& zustand) {
  // The dialog.
  auto dialog = ordner_dialog(app, zustand);
  // Shown by the facility; this background task waits for the answer, the loop does not.
  // Only the answer owns the promise: a facility that drops it unanswered breaks the
  // promise, and the page still gets its record instead of waiting for good.
  auto antwort = std::make_shared<std::promise<std::optional<Path>>>();
  auto gewaehlt = antwort->get_future();
  app.pick_folder(std::move(dialog), [antwort = std::move(antwort)](std::optional<Path> ordner) {
    antwort->set_value(std::move(ordner));
  });
  std::optional<Path> ordner;
  try {
    ordner = gewaehlt.get();
  } catch (const std::future_error&) {
    // Never shown: as a cancel.
  }
  // A choice takes effect before the answer; a cancel changes nothing.
  if (ordner) zustand.ordner_setzen(app, *ordner);
  // The folder in force now.
  return ordner_auskunft(app, zustand);
}

bool befehle_verteilen(shell::App& app, shell::Invocation& aufruf) {
  // Pages exist only after set-up, which registered the state.
  auto zustand = app.state<ExportOrdnerZustand>();
  if (!zustand) return false;
  // The page's arguments are never looked at.
  if (aufruf.command == konfiguration::BEFEHL_LESEN) {
    aufruf.responder->resolve(als_json(exportordner_lesen(app, *zustand)));
    return true;
  }
  if (aufruf.command == konfiguration::BEFEHL_WAEHLEN) {
    app.spawn([app, zustand, antwort = aufruf.responder]() mutable {
      antwort->resolve(als_json(exportordner_waehlen(app, *zustand)));
    });
    return true;
  }
  return false;
}

}  // namespace exportordner
