// The page's two commands and the folder dialog they share with the menu entry.
#include <nlohmann/json.hpp>
#include <utility>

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

namespace {

// The page's one answer to its choice: the record after its dialog's answer, or the record
// as after a cancel when the facility drops the dialog unshown.
class Wahl {
 public:
  Wahl(shell::App app, std::shared_ptr<ExportOrdnerZustand> zustand,
       std::shared_ptr<shell::Responder> antwort)
      : app_(std::move(app)), zustand_(std::move(zustand)), antwort_(std::move(antwort)) {}
  Wahl(const Wahl&) = delete;
  Wahl& operator=(const Wahl&) = delete;
  ~Wahl() { beantworten(std::nullopt); }

  void beantworten(const std::optional<Path>& ordner) {
    auto antwort = std::exchange(antwort_, nullptr);
    if (!antwort) return;
    // A choice takes effect before the answer, so that a download the page starts on the
    // answer already goes into the new folder; a cancel changes nothing.
    if (ordner) zustand_->ordner_setzen(app_, *ordner);
    antwort->resolve(als_json(ordner_auskunft(app_, *zustand_)));
  }
  void ablehnen(std::string_view text) {
    if (auto antwort = std::exchange(antwort_, nullptr)) antwort->reject(std::string(text));
  }

 private:
  shell::App app_;
  std::shared_ptr<ExportOrdnerZustand> zustand_;
  std::shared_ptr<shell::Responder> antwort_;
};

}  // namespace

void exportordner_waehlen(shell::App& app, const std::shared_ptr<ExportOrdnerZustand>& zustand,
                          const shell::Invocation& aufruf) {
  // A document that is going away would leave the dialog to whoever comes next.
  if (aufruf.document_unloading) {
    aufruf.responder->resolve(als_json(ordner_auskunft(app, *zustand)));
    return;
  }
  auto wahl = std::make_shared<Wahl>(app, zustand, aufruf.responder);
  if (!app.pick_folder(ordner_dialog(app, *zustand),
                       [wahl](const std::optional<Path>& ordner) { wahl->beantworten(ordner); }))
    wahl->ablehnen(ZU_VIELE_DIALOGE);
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
    exportordner_waehlen(app, zustand, aufruf);
    return true;
  }
  return false;
}

}  // namespace exportordner
