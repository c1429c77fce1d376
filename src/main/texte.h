// What the product's users read of the window shell: its menu texts, its failures, the
// box about a missing runtime, and the process's report line and exit status. The shell
// words none of it; it reports kinds, and the product says them here.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace hauptprogramm {

// The exit status of a start or a set-up that failed.
inline constexpr int STATUS_GESCHEITERT = 101;

// The exit status when the usage text or the version could not be written out (a full
// disk, a closed pipe), as GNU programs end then.
inline constexpr int STATUS_AUSGABE_GESCHEITERT = 1;

// Where the engine's runtime is to be had, for the box that says it is missing.
inline constexpr std::string_view LAUFZEIT_ADRESSE =
    "https://developer.microsoft.com/microsoft-edge/webview2/";

// The standard entries' labels, the key modifier "Strg" and the submenus' titles.
shell::MenuTexts menuetexte();

// The find bar's placeholder, buttons and count.
shell::FindBarTexts suchleiste_texte();

// A failure of the shell as the product's report names it.
std::string fehlertext(const shell::Error& fehler);

// The box that tells the user the engine's runtime is missing, for a window `titel`.
std::string laufzeit_fehlt_text(std::string_view titel);

// The box for a failure of the web engine (missing, or failed to start), for a window
// `titel`; nullopt for a failure that is not the engine's, which gets no box.
std::optional<std::string> engine_fehler_text(std::string_view titel, const shell::Error& fehler);

// A notice of the shell as a report line, without its line end.
std::string hinweiszeile(shell::Notice hinweis);

// How the loop ended, as the process's exit status: 0, or after a failed set-up its report
// line on the standard error stream and STATUS_GESCHEITERT.
int lauf_beenden(const std::expected<void, shell::Error>& ende);

// The report line when the usage text or the version could not be written out: the
// system's error code of the write.
std::string ausgabefehler_zeile(int code);

// A report line on the standard error stream, in one write so that no other output tears it.
void berichten(std::string_view zeile);

}  // namespace hauptprogramm
