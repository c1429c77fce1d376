/*
 * Gives the shell the product's wording for its failure page, reads the switch for the developer
 * tools, and adds the help entry with its message. The entry is created under EINTRAG_UEBER, and
 * menue_ereignis recognises the click by that same id. Any other id goes on to the export folder's
 * handler, so a further entry handled here needs its own branch before that call.
 */
#include "main/oberflaeche.h"

#include <cstdlib>
#include <string_view>

#include "config/konfiguration.h"
#include "exportordner/exportordner.h"

namespace hauptprogramm {

shell::ErrorPageTexts fehlerseite_texte() {
  shell::ErrorPageTexts texte;
  texte.language = "de";
  // The start address's site is the web app; what a link led to is only "this page".
  texte.own_name = "Orvane";
  texte.foreign_name = "Diese Seite";
  texte.title = "{} ist nicht erreichbar";
  texte.heading = "{} kann gerade nicht geladen werden";
  texte.address_line = "Die Adresse {} ist nicht erreichbar.";
  auto grund = [&](shell::LoadFailure art, std::string text) {
    texte.reasons[static_cast<std::size_t>(art)] = std::move(text);
  };
  // The enumerator's numeric value is the index into reasons, so the order of these calls does not
  // matter. A kind without a call keeps whatever ErrorPageTexts holds by default.
  grund(shell::LoadFailure::Interrupted, "Das Laden wurde abgebrochen.");
  grund(shell::LoadFailure::Offline, "Dieser Rechner ist nicht mit dem Netzwerk verbunden.");
  grund(shell::LoadFailure::HostNotFound,
        "Der Name des Servers wurde nicht gefunden. Vielleicht besteht keine "
        "Internetverbindung, oder die Adresse ist falsch geschrieben.");
  grund(shell::LoadFailure::Refused,
        "Der Server hat die Verbindung abgelehnt. Vielleicht ist er gerade nicht in Betrieb.");
  grund(shell::LoadFailure::Unreachable, "Der Server ist über das Netzwerk nicht erreichbar.");
  grund(shell::LoadFailure::TimedOut, "Der Server hat nicht rechtzeitig geantwortet.");
  grund(shell::LoadFailure::ConnectionLost, "Die Verbindung zum Server ist abgebrochen.");
  grund(shell::LoadFailure::Certificate,
        "Die Verbindung ist nicht sicher: Das Zertifikat des Servers ist ungültig.");
  grund(shell::LoadFailure::Other, "Beim Laden ist ein Fehler aufgetreten.");
  texte.ended_title = "{} wurde unerwartet beendet";
  texte.ended_line = "Die Anzeige von {} wurde unerwartet beendet.";
  auto ende = [&](shell::ProcessEnd art, std::string text) {
    texte.ended_reasons[static_cast<std::size_t>(art)] = std::move(text);
  };
  ende(shell::ProcessEnd::Crashed, "Der Prozess, der die Seite anzeigt, ist abgestürzt.");
  ende(shell::ProcessEnd::OutOfMemory,
       "Dem Prozess, der die Seite anzeigt, ist der Arbeitsspeicher ausgegangen.");
  ende(shell::ProcessEnd::Unresponsive, "Die Seite hat zu lange nicht mehr reagiert.");
  ende(shell::ProcessEnd::Ended, "Der Prozess, der die Seite anzeigt, wurde beendet.");
  texte.ended_note = "Orvane lädt die Seite in {} Sekunden von selbst neu.";
  // The note quotes the label of retry_button, so the two have to change together.
  texte.ended_again_note =
      "Die Seite wurde innerhalb einer Minute zum zweiten Mal beendet. Orvane lädt sie erst "
      "wieder, wenn Sie „Erneut versuchen“ wählen.";
  texte.home_link = "Zurück zu Orvane";
  texte.retry_button = "Erneut versuchen";
  texte.retry_note =
      "Orvane versucht es von selbst erneut, sobald das Netzwerk wieder da ist, spätestens in "
      "{} Sekunden.";
  return texte;
}

bool entwicklerwerkzeuge_gewuenscht(const char* wert) {
  // The null test comes first because a string_view must not be built from a null pointer. Only
  // the exact text "1" counts: "", "0", "true" and "1 " all give false.
  return wert && std::string_view(wert) == "1";
}

bool entwicklerwerkzeuge_an() {
  // getenv needs a terminated string, which a string_view does not promise; the temporary
  // std::string lives until the call is over.
  return entwicklerwerkzeuge_gewuenscht(
      std::getenv(std::string(ENTWICKLERWERKZEUGE_VARIABLE).c_str()));
}

std::expected<void, shell::Error> ueber_eintragen(shell::App& app, shell::Menu& menu) {
  for (auto& eintrag : menu.items) {
    auto* untermenue = std::get_if<std::shared_ptr<shell::Submenu>>(&eintrag);
    // get_if gives null for an entry that is not a submenu, so that test has to precede the id.
    if (!untermenue || (*untermenue)->id() != shell::SUBMENU_HELP) continue;
    auto ueber = app.create_menu_item(std::string(EINTRAG_UEBER), std::string(UEBER_BESCHRIFTUNG));
    // The item count as position puts the entry after the last one. The search ends at the first
    // match, and a failed insert is handed to the caller.
    return (*untermenue)->insert(std::move(ueber), (*untermenue)->items().size());
  }
  return {};
}

shell::Message ueber_meldung(const shell::App& app) {
  shell::EngineInfo engine = app.engine();
  std::string text = app.context().product_name + "\nVersion " +
                     std::string(konfiguration::VERSION) + "\nWeb-Engine: " + engine.name;
  // Without a version the line ends right after the engine's name, with no trailing blank.
  if (!engine.version.empty()) text += " " + engine.version;
  text += "\nKennung: " + app.context().identifier;
  return {"Über Orvane", std::move(text)};
}

void menue_ereignis(shell::App& app, std::string_view id) {
  if (id == EINTRAG_UEBER) {
    app.show_message(ueber_meldung(app));
    return;
  }
  exportordner::menue_ereignis(app, id);
}

}  // namespace hauptprogramm
