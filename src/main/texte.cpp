/*
 * Holds the product's wording for what the shell shows or reports, and builds the process's report
 * lines. For errors and notices the kind picks the sentence, and an error's own message is added,
 * or used alone, where the kind has no wording of its own. The functions that return text write
 * nothing; output goes through berichten, which lauf_beenden calls before it returns the failure
 * status.
 */
#include "main/texte.h"

#include "platform/system.h"

namespace hauptprogramm {

shell::MenuTexts menuetexte() {
  shell::MenuTexts texte;
  // The labels carry no keys: position alone ties each one to its entry, so a label must not be
  // moved or left out.
  texte.standard_labels = {"Fenster schließen", "Beenden",   "Rückgängig", "Wiederholen",
                           "Ausschneiden",      "Kopieren",  "Einfügen",   "Alles auswählen",
                           "Minimieren",        "Maximieren"};
  texte.primary_modifier = "Strg";
  // ueber_eintragen finds the help submenu by its id, not by this title, so rewording a title does
  // not break it.
  texte.submenu_titles = {"File", "Edit", "Window", "Help"};
  return texte;
}

shell::FindBarTexts suchleiste_texte() {
  shell::FindBarTexts texte;
  texte.placeholder = "Auf der Seite suchen";
  texte.previous = "Vorheriger Treffer";
  texte.next = "Nächster Treffer";
  texte.not_found = "Nicht gefunden";
  texte.matches = "{} Treffer";
  return texte;
}

std::string fehlertext(const shell::Error& fehler) {
  using Art = shell::ErrorKind;
  switch (fehler.kind) {
    case Art::NoDisplay:
      return "keine grafische Anzeige (DISPLAY) verfügbar";
    case Art::BridgeMissing:
      return "die Erweiterung der Brücke fehlt: " + fehler.message;
    case Art::RuntimeMissing:
      return "die WebView2-Laufzeitumgebung fehlt";
    case Art::EngineFailed:
      return "WebView2 konnte nicht gestartet werden (" + fehler.message + ")";
    case Art::ComFailed:
      return "COM kann nicht gestartet werden";
    case Art::WindowClassFailed:
      return "die Fensterklassen können nicht angemeldet werden";
    case Art::LoopWindowFailed:
      return "das Nachrichtenfenster kann nicht erstellt werden";
    case Art::WindowFailed:
      return "das Fenster kann nicht erstellt werden";
    case Art::NoApplication:
      // GTK names the reason in the system's words; Win32 gives none.
      return fehler.message.empty() ? "keine Anwendung für die Adresse" : fehler.message;
    // These kinds have no sentence here and leave the switch for the error's own message. They are
    // listed instead of covered by a default, so that compilers can warn about a kind that is not
    // handled.
    case Art::ThreadFailed:
    case Art::ApplicationEnded:
    case Art::PositionOutOfRange:
    case Art::IncompleteAssembly:
    case Art::Application:
      break;
  }
  return fehler.message;
}

std::string laufzeit_fehlt_text(std::string_view titel) {
  std::string text =
      "Die WebView2-Laufzeitumgebung von Microsoft ist auf diesem Rechner nicht installiert. "
      "Ohne sie kann ";
  text += titel;
  text += " nicht starten.\n\nSie ist kostenlos erhältlich unter:\n";
  text += LAUFZEIT_ADRESSE;
  return text;
}

std::optional<std::string> engine_fehler_text(std::string_view titel, const shell::Error& fehler) {
  if (fehler.kind == shell::ErrorKind::RuntimeMissing) return laufzeit_fehlt_text(titel);
  // From here on only EngineFailed is left, so the text below can speak of a runtime that is
  // present but did not start.
  if (fehler.kind != shell::ErrorKind::EngineFailed) return std::nullopt;
  std::string text = "Die WebView2-Laufzeitumgebung von Microsoft konnte nicht gestartet werden (";
  text += fehler.message;
  text += "). Ohne sie kann ";
  text += titel;
  text += " nicht arbeiten.\n\nStarten Sie ";
  text += titel;
  text += " neu. Hilft das nicht, installieren Sie die Laufzeitumgebung erneut:\n";
  text += LAUFZEIT_ADRESSE;
  return text;
}

std::string hinweiszeile(shell::Notice hinweis) {
  switch (hinweis) {
    case shell::Notice::EngineLacksFramesAndDownloads:
      return "App-Hülle: die WebView2-Laufzeitumgebung ist zu alt für Rahmen und Downloads";
    case shell::Notice::PagesWithoutSandbox:
      return "App-Hülle: die Sandbox der Web-Engine (bubblewrap) kann hier nicht starten; "
             "die Seiten laufen ohne sie";
  }
  // A notice without a case gives an empty string, which berichten would still write as an empty
  // line.
  return {};
}

int lauf_beenden(const std::expected<void, shell::Error>& ende) {
  if (ende) return 0;
  berichten("App-Hülle: Einrichtung fehlgeschlagen: " + fehlertext(ende.error()));
  return STATUS_GESCHEITERT;
}

// The number stands beside the system's text because that text depends on the system's language;
// code 28 ends the line in "(os error 28))".
std::string ausgabefehler_zeile(int code) {
  return "App-Hülle: Ausgabe nicht geschrieben (" + platform::system_message(code) + " (os error " +
         std::to_string(code) + "))";
}

void berichten(std::string_view zeile) {
  // The copy lets the line break join the text before the single write. Callers pass the line
  // without one, or an empty line follows.
  std::string text(zeile);
  text += '\n';
  platform::write_standard_error(text);
}

}  // namespace hauptprogramm
