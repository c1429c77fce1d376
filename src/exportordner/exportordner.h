// The export folder: where the web app's downloads go, remembered across runs, read and
// chosen by the page, offered in the "File" menu. Everything runs on the window shell.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shell/shell.h"

namespace exportordner {

using shell::Path;

inline constexpr std::string_view EINTRAG_ID = "export-ordner";
inline constexpr std::string_view ORDNERDATEI = "export-ordner.txt";
inline constexpr std::string_view DIALOG_TITEL = "Export-Ordner wählen";
inline constexpr std::string_view BEFEHL_LESEN = "exportordner_lesen";
inline constexpr std::string_view BEFEHL_WAEHLEN = "exportordner_waehlen";

// One download between its two events.
struct LaufenderDownload {
  std::string url;
  Path temporaer;
  Path endgueltig;
};

// The one export folder state of a run, registered with the window shell by einrichten.
// The folder lock and the table lock are never held together, nor across a file
// operation or a wait for the event-loop thread.
struct ExportOrdnerZustand {
  std::shared_ptr<shell::MenuItem> eintrag;

  std::mutex ordner_sperre;
  std::optional<Path> ordner;

  std::mutex tabelle_sperre;
  // Keyed by the engine's identity of each download: two downloads of one URL at once
  // must not share an entry.
  std::unordered_map<shell::DownloadId, LaufenderDownload> laufend;

  std::atomic<std::uint64_t> zaehler{0};

  // Serialises ordner_setzen as a whole, so that file, label and stored folder name the
  // same folder after two choices at once. Taken by nothing that runs on the event loop.
  std::mutex setzen_sperre;

  ExportOrdnerZustand(std::shared_ptr<shell::MenuItem> eintrag, std::optional<Path> ordner)
      : eintrag(std::move(eintrag)), ordner(std::move(ordner)) {}
};

// The answer of both commands.
struct ExportOrdner {
  std::string name;
  std::string pfad;
  bool operator==(const ExportOrdner&) const = default;
};

// --- Store ------------------------------------------------------------------------------
std::expected<Path, shell::Error> ordnerdatei_pfad(const shell::App& app);
std::optional<Path> gemerkten_ordner_lesen(const shell::App& app);
// The folder that the remembered-folder file's content names, if any.
std::optional<Path> ordner_aus_inhalt(std::string_view inhalt);
std::optional<Path> aktueller_ordner(const shell::App& app);
std::string eintragstext(const std::optional<Path>& ordner);
void ordner_setzen(shell::App& app, const Path& neuer_ordner);

// --- Commands ---------------------------------------------------------------------------
ExportOrdner ordner_auskunft(const shell::App& app);
std::string als_json(const ExportOrdner& ordner);  // {"name":..,"pfad":..}
shell::FolderDialog ordner_dialog(const shell::App& app);
ExportOrdner exportordner_lesen(shell::App& app);
// Waits for its dialog: run it as a background task, never on the event loop.
ExportOrdner exportordner_waehlen(shell::App& app);
bool befehle_verteilen(shell::App& app, shell::Invocation& aufruf);

// --- Downloads --------------------------------------------------------------------------
void download_angefordert(shell::App& app, shell::DownloadId id, std::string_view url, Path& ziel);
void download_beendet(shell::App& app, shell::DownloadId id, bool erfolg);
Path freier_name(const Path& ordner, const Path& dateiname);
shell::DownloadHook download_hook();

// --- Menu entry -------------------------------------------------------------------------
std::expected<shell::Menu, shell::Error> einrichten(shell::App& app);
void menue_ereignis(shell::App& app, std::string_view id);

// One message line on the standard error stream, "App-Hülle: " and the text.
void meldung(std::string_view text);

}  // namespace exportordner
