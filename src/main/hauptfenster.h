// The main window and the set-up step that opens it.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace hauptprogramm {

inline constexpr std::string_view FENSTERTITEL = "Orvane";
inline constexpr std::string_view UA_BASIS =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/131.0.0.0 Safari/537.36 Edg/131.0.0.0";
inline constexpr std::string_view UA_ZUSATZ = "FeldmarkStudioApp/1";

// The process's argument list, program name first, as start-up received it.
void argumente_merken(std::vector<std::string> argumente);

// Opens the window "haupt" on the address the command line selects.
std::expected<void, shell::Error> hauptfenster_erstellen(shell::App& app);

// What the page asked to open in a new window: web and mail addresses go to the default
// application; no window is ever opened.
void neues_fenster(shell::App& app, std::string_view adresse);

// The set-up step: export folder and menu first, then the main window.
std::expected<void, shell::Error> anwendung_einrichten(shell::App& app);

// The box for a failure of the web engine, during set-up or after it (the shell's
// engine-failure handler); a failure that is not the engine's gets none.
void engine_fehler_melden(shell::App& app, const shell::Error& fehler);

}  // namespace hauptprogramm
