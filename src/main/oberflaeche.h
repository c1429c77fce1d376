// What the user meets of the shell beside the web app, in the product's words: the page
// when the site cannot be reached, the entry "Über Orvane …" in the "Help" submenu with
// its message, and the switch for the engine's developer tools.
#pragma once

#include <string>
#include <string_view>

#include "shell/shell.h"

namespace hauptprogramm {

inline constexpr std::string_view EINTRAG_UEBER = "ueber-orvane";
inline constexpr std::string_view UEBER_BESCHRIFTUNG = "Über Orvane …";
// Set to "1", it turns the engine's developer tools on (for the web app's developers).
inline constexpr std::string_view ENTWICKLERWERKZEUGE_VARIABLE = "APP_HUELLE_DEVTOOLS";

// The German texts of the shell's page for a main document that does not load.
shell::ErrorPageTexts fehlerseite_texte();

// Whether the variable's value (nullptr when unset) asks for the developer tools.
bool entwicklerwerkzeuge_gewuenscht(const char* wert);
// The same for this process's environment.
bool entwicklerwerkzeuge_an();

// Puts the entry "Über Orvane …" into the "Help" submenu of the menu (found by its id);
// a menu without one stays as it is.
std::expected<void, shell::Error> ueber_eintragen(shell::App& app, shell::Menu& menu);

// The message of "Über Orvane …": product, version, web engine and identifier.
shell::Message ueber_meldung(const shell::App& app);

// Every menu event of the application: "Über Orvane …" here, the rest to the export folder.
void menue_ereignis(shell::App& app, std::string_view id);

}  // namespace hauptprogramm
