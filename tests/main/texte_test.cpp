// What the product's users read of the shell: the labels the menus showed before the shell
// left them to the product, the failure texts by kind, and the report line with its status.
#include "main/texte.h"

#include <gtest/gtest.h>

namespace {

using shell::ErrorKind;
using shell::StandardItem;

// Each text is fetched through the shell's own look-up by entry, not from a field of the table. A
// label put into the wrong slot therefore fails here, even if the word itself is right.
TEST(Texte, StandardEntriesInTheProductsWords) {
  struct Fall {
    StandardItem eintrag;
    std::string_view text;
  } faelle[] = {
      {StandardItem::CloseWindow, "Fenster schließen"},
      {StandardItem::Quit, "Beenden"},
      {StandardItem::Undo, "Rückgängig"},
      {StandardItem::Redo, "Wiederholen"},
      {StandardItem::Cut, "Ausschneiden"},
      {StandardItem::Copy, "Kopieren"},
      {StandardItem::Paste, "Einfügen"},
      {StandardItem::SelectAll, "Alles auswählen"},
      {StandardItem::Minimize, "Minimieren"},
      {StandardItem::Maximize, "Maximieren"},
  };
  // The same MenuTexts value serves the entries and the two fields checked after the loop.
  const shell::MenuTexts texte = hauptprogramm::menuetexte();
  for (const auto& fall : faelle)
    EXPECT_EQ(shell::standard_item_label(texte, fall.eintrag), fall.text)
        << shell::standard_item_id(fall.eintrag);
  EXPECT_EQ(texte.primary_modifier, "Strg");
  // The titles are compared by position, so their order counts. They stay English here, while the
  // entries under them are German.
  EXPECT_EQ(texte.submenu_titles, (std::array<std::string, 4>{"File", "Edit", "Window", "Help"}));
}

// The kind decides what becomes of the error's own message. NoDisplay and WindowFailed replace it
// with a fixed sentence, BridgeMissing appends it, and EngineFailed puts it in brackets.
// Application and IncompleteAssembly pass it through unchanged. NoApplication does both: an empty
// message gives the fixed sentence, while "Operation not supported" comes out as it is.
TEST(Texte, FailuresByKind) {
  struct Fall {
    shell::Error fehler;
    std::string_view text;
  } faelle[] = {
      {{ErrorKind::NoDisplay, "no display (DISPLAY)"},
       "keine grafische Anzeige (DISPLAY) verfügbar"},
      {{ErrorKind::BridgeMissing, "/opt/x/bruecke.so"},
       "die Erweiterung der Brücke fehlt: /opt/x/bruecke.so"},
      {{ErrorKind::RuntimeMissing, "WebView2"}, "die WebView2-Laufzeitumgebung fehlt"},
      {{ErrorKind::EngineFailed, "0x80004005"},
       "WebView2 konnte nicht gestartet werden (0x80004005)"},
      {{ErrorKind::WindowFailed, "Zugriff verweigert"}, "das Fenster kann nicht erstellt werden"},
      {{ErrorKind::NoApplication, ""}, "keine Anwendung für die Adresse"},
      {{ErrorKind::NoApplication, "Operation not supported"}, "Operation not supported"},
      {{ErrorKind::Application, "Konfigurationsordner unbekannt"},
       "Konfigurationsordner unbekannt"},
      {{ErrorKind::IncompleteAssembly, "no access policy"}, "no access policy"},
  };
  // On a failure the raw message is printed, since the kind alone would not tell the two
  // NoApplication rows apart.
  for (const auto& fall : faelle)
    EXPECT_EQ(hauptprogramm::fehlertext(fall.fehler), fall.text) << fall.fehler.message;
}

TEST(Texte, AFailedSetUpEndsWith101AndItsReportLine) {
  // The capture must start before the first call and runs over all three, so the text compared at
  // the end is the sum of what they wrote.
  testing::internal::CaptureStderr();
  // The empty braces make a successful result: status 0 and no report line.
  EXPECT_EQ(hauptprogramm::lauf_beenden({}), 0);
  EXPECT_EQ(
      hauptprogramm::lauf_beenden(std::unexpected(shell::Error{ErrorKind::Application, "kaputt"})),
      101);
  EXPECT_EQ(hauptprogramm::lauf_beenden(
                std::unexpected(shell::Error{ErrorKind::RuntimeMissing, "WebView2"})),
            101);
  // Reading the text also ends the capture. The exact comparison allows one line for each of the
  // two failures and none for the success. The second line carries the German wording for
  // RuntimeMissing, not the bare message "WebView2".
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "App-Hülle: Einrichtung fehlgeschlagen: kaputt\n"
            "App-Hülle: Einrichtung fehlgeschlagen: die WebView2-Laufzeitumgebung fehlt\n");
}

// The name passed in appears in the middle of the sentence, and the blank line before the address
// is part of the expected text.
TEST(Texte, TheMissingRuntimesBoxNamesTheWindowAndWhereToGetIt) {
  EXPECT_EQ(hauptprogramm::laufzeit_fehlt_text("Orvane"),
            "Die WebView2-Laufzeitumgebung von Microsoft ist auf diesem Rechner nicht installiert. "
            "Ohne sie kann Orvane nicht starten.\n\nSie ist kostenlos erhältlich unter:\n"
            "https://developer.microsoft.com/microsoft-edge/webview2/");
}

// Every failure of the engine gets a box, whenever it comes; any other failure none.
TEST(Texte, EveryEngineFailureHasItsBox) {
  using Art = shell::ErrorKind;
  // Both functions must give the same text for a missing runtime, so a change to one wording
  // cannot leave the other behind. A result without a value would compare unequal.
  EXPECT_EQ(hauptprogramm::engine_fehler_text("Orvane", {Art::RuntimeMissing, "WebView2"}),
            hauptprogramm::laufzeit_fehlt_text("Orvane"));
  auto gescheitert = hauptprogramm::engine_fehler_text("Orvane", {Art::EngineFailed, "0x80004005"});
  // The result may hold nothing, so it is checked before the searches below dereference it.
  ASSERT_TRUE(gescheitert);
  for (std::string_view teil : {"konnte nicht gestartet werden (0x80004005)", "Orvane",
                                "https://developer.microsoft.com/microsoft-edge/webview2/"})
    EXPECT_NE(gescheitert->find(teil), std::string::npos) << teil;
  // A result without a value is how the caller learns that there is no box to show.
  for (Art art : {Art::NoDisplay, Art::WindowFailed, Art::Application})
    EXPECT_FALSE(hauptprogramm::engine_fehler_text("Orvane", {art, "x"}));
}

}  // namespace
