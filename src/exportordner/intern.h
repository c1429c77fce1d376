// The export folder inside: its state with the locks, the steps of store, commands,
// downloads and menu entry, and the seams the tests and fuzz targets reach in through.
// Start-up needs only exportordner.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "exportordner/exportordner.h"
#include "exportordner/fileops.h"
#include "shell/shell.h"

namespace exportordner {

using shell::Path;

inline constexpr std::string_view EINTRAG_ID = "export-ordner";
inline constexpr std::string_view ORDNERDATEI = "export-ordner.txt";
inline constexpr std::string_view DIALOG_TITEL = "Export-Ordner wählen";
// The page's answer when it asks for a dialog while the most that may be open are.
inline constexpr std::string_view ZU_VIELE_DIALOGE =
    "Es sind schon zu viele Ordner-Dialoge offen; bitte zuerst einen schließen.";

// One download between its two events.
struct LaufenderDownload {
  std::string url;
  Path temporaer;
  Path endgueltig;
  // The empty file the shell created under the temporary name, if it could.
  std::shared_ptr<const fileops::Reservation> platzhalter;
  // Whether the finished file may replace an older one of its name, or goes beside it.
  bool ersetzen = true;
};

// A folder downloads may go to, and which of the fallbacks it is.
struct Zielordner {
  enum class Art { Export, Downloads, Profil };
  Path pfad;
  Art art;
  bool operator==(const Zielordner&) const = default;
};

// The one export folder state of a run. Only einrichten creates it, and registers it
// before any window exists; whatever runs later finds it.
// The folder lock and the table lock are never held together, nor across a file
// operation or a wait for the event-loop thread.
class ExportOrdnerZustand {
 public:
  // The folder in force now: the stored folder while it is an existing directory, else
  // the Downloads folder, else the profile folder, else none. The menu entry's label
  // follows it.
  std::optional<Path> aktueller_ordner(const shell::App& app) const;
  // The same order whole: the folder in force first, then the fallbacks after it.
  std::vector<Zielordner> ordner_folge(const shell::App& app) const;
  // A chosen folder takes effect: file, label, stored folder. Never on the event loop: it
  // waits for the loop to change the label.
  void ordner_setzen(shell::App& app, const Path& neuer_ordner);

  // The first download event: where the engine is to write (nullopt: its own choice), or
  // that it is to cancel the download.
  shell::DownloadDecision download_angefordert(const shell::App& app,
                                               const shell::DownloadRequested& ereignis);
  // Between them, where the engine says so: it made its own file under the temporary name.
  void download_angelegt(shell::DownloadId id, const Path& pfad);
  // The second: the file onto its final name, or away when the download failed.
  void download_beendet(shell::DownloadId id, bool erfolg);

  // For the tests and the fuzz target: copies taken under the locks, so that no reader
  // holds one (the entry itself never changes).
  const std::shared_ptr<shell::MenuItem>& eintrag() const { return eintrag_; }
  std::optional<Path> gespeicherter_ordner() const;
  std::optional<LaufenderDownload> laufender_download(shell::DownloadId id) const;
  std::size_t laufende_downloads() const;
  std::uint64_t vergebene_nummern() const { return zaehler_.load(); }

 private:
  // Sets the entry's label to name the folder in force, when it names another: at once on
  // the event loop, else there soon.
  void eintrag_nachfuehren(const shell::App& app, const std::optional<Path>& in_kraft) const;

  friend std::expected<shell::Menu, shell::Error> einrichten(shell::App& app);
  ExportOrdnerZustand(std::shared_ptr<shell::MenuItem> eintrag, std::optional<Path> ordner)
      : eintrag_(std::move(eintrag)), ordner_(std::move(ordner)) {}

  const std::shared_ptr<shell::MenuItem> eintrag_;

  mutable std::mutex ordner_sperre_;
  std::optional<Path> ordner_;

  mutable std::mutex tabelle_sperre_;
  // Keyed by the engine's identity of each download: two downloads of one URL at once
  // must not share an entry.
  std::unordered_map<shell::DownloadId, LaufenderDownload> laufend_;

  std::atomic<std::uint64_t> zaehler_{0};

  // Serialises ordner_setzen as a whole, so that file, label and stored folder name the
  // same folder after two choices at once. Taken by nothing that runs on the event loop.
  std::mutex setzen_sperre_;
};

// The answer of both commands.
struct ExportOrdner {
  std::string name;
  std::string pfad;
  bool operator==(const ExportOrdner&) const = default;
};

// --- Store ------------------------------------------------------------------------------
// The largest per-user file of the program that is read.
inline constexpr std::size_t BENUTZERDATEI_HOECHSTENS = 1 << 20;
// A small per-user file of the program, whole, if it is a regular file of at most
// BENUTZERDATEI_HOECHSTENS bytes. Missing or unreadable: nothing, as at a first start;
// anything else under its name: nothing, and a message line says why.
std::optional<std::string> benutzerdatei_lesen(const Path& datei);
// Nothing when the shell knows no per-user configuration folder.
std::optional<Path> ordnerdatei_pfad(const shell::App& app);
std::optional<Path> gemerkten_ordner_lesen(const shell::App& app);
// The folder that the remembered-folder file's content names, if any; ist_ordner says
// whether a path names an existing folder.
std::optional<Path> ordner_aus_inhalt(std::string_view inhalt,
                                      const std::function<bool(const Path&)>& ist_ordner);
// The folder in force with this stored folder.
std::optional<Path> ordner_in_kraft(const shell::App& app, const std::optional<Path>& gespeichert);
// The folder in force first, then the fallbacks after it.
std::vector<Zielordner> ordner_folge(const shell::App& app, const std::optional<Path>& gespeichert);
std::string eintragstext(const std::optional<Path>& ordner);

// --- Commands ---------------------------------------------------------------------------
ExportOrdner ordner_auskunft(const shell::App& app, const ExportOrdnerZustand& zustand);
std::string als_json(const ExportOrdner& ordner);  // {"name":..,"pfad":..}
shell::FolderDialog ordner_dialog(const shell::App& app, const ExportOrdnerZustand& zustand);
ExportOrdner exportordner_lesen(const shell::App& app, const ExportOrdnerZustand& zustand);
// Answers when its dialog has been answered (or at once, when no dialog can open), from a
// background task started then; returns at once.
void exportordner_waehlen(shell::App& app, const std::shared_ptr<ExportOrdnerZustand>& zustand,
                          const shell::Invocation& aufruf);

// --- Downloads --------------------------------------------------------------------------
Path freier_name(const Path& ordner, const Path& dateiname);
// Removes in the folders downloads go to what killed runs left: empty temporary files that
// no running download holds, and the engine's partial files beside them.
void reste_entfernen(const shell::App& app, const ExportOrdnerZustand& zustand);

// One message line on the standard error stream, "App-Hülle: " and the text.
void meldung(std::string_view text);

}  // namespace exportordner
