// The page's two commands and the folder dialog they share with the menu entry.
#include <future>
#include <nlohmann/json.hpp>

#include "config/namen.h"
#include "exportordner/intern.h"
#include "platform/path_text.h"

namespace exportordner {

ExportOrdner ordner_auskunft(const shell::App& app, const ExportOrdnerZustand& zustand) {
  auto ordner = zustand.aktueller_ordner(app);
  ExportOrdner auskunft;
  // With no folder in force the engine saves to its own downloads folder, so that is the
  // name the page shows; the empty path tells the page that none is chosen.
  std::optional<Path> name;
  if (ordner) name = platform::last_component(*ordner);
  auskunft.name = name ? platform::path_to_text(*name) : "Downloads";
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
  // Opening at the folder in force lets the user confirm it or step to one beside it.
  shell::FolderDialog dialog;
  dialog.title = DIALOG_TITEL;
  dialog.can_create_directories = true;
  dialog.start_folder = zustand.aktueller_ordner(app);
  return dialog;
}

ExportOrdner exportordner_lesen(const shell::App& app, const ExportOrdnerZustand& zustand) {
  return ordner_auskunft(app, zustand);
}

ExportOrdner exportordner_waehlen(shell::App& app, ExportOrdnerZustand& zustand) {
  auto dialog = ordner_dialog(app, zustand);
  // This background task waits for the answer, the loop does not.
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
  // A choice takes effect before the answer, so that a download the page starts on the
  // answer already goes into the new folder; a cancel changes nothing.
  if (ordner) zustand.ordner_setzen(app, *ordner);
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
