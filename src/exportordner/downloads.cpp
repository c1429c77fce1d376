// Download redirection: every download is written under a temporary ".laeuft" name in the
// folder in force and takes its final name only once it is complete.
#include <chrono>

#include "exportordner/exportordner.h"
#include "exportordner/fileops.h"
#include "exportordner/text.h"

namespace exportordner {

namespace {

// The file name the engine proposes, or "export".
// NOTE: "." and ".." count as no name as well: joined to the folder they would make the
// final path the folder itself or its parent.
std::string download_name(const Path& ziel) {
  auto name = ziel.filename();
  if (name.empty() || name == "." || name == "..") return "export";
  return path_to_text(name);
}

// The temporary name, ".{name}.{number}.laeuft".
// NOTE: A legal name near the file system's limit of 255 bytes would make the temporary
// name, with the suffix the engine adds while it writes, too long, and the download would
// fail. Only the copy of the name inside the temporary name is shortened, at a character
// boundary; the final name stays whole.
constexpr std::size_t NAME_IM_TEMPORAEREN_NAMEN_HOECHSTENS = 200;

std::string temporaerer_name(std::string_view name, std::uint64_t nummer) {
  if (name.size() > NAME_IM_TEMPORAEREN_NAMEN_HOECHSTENS) {
    std::size_t ende = NAME_IM_TEMPORAEREN_NAMEN_HOECHSTENS;
    while (ende > 0 && (static_cast<unsigned char>(name[ende]) & 0xC0) == 0x80) --ende;
    name = name.substr(0, ende);
  }
  return std::string(".").append(name).append(".").append(std::to_string(nummer)).append(".laeuft");
}

}  // namespace

Path freier_name(const Path& ordner, const Path& dateiname) {
  // 1. Stem and extension, split at the last dot unless that dot opens the name.
  std::string stamm;
  std::optional<std::string> erweiterung;
  const std::string& name = dateiname.native();
  if (name.empty() || name == "." || name == "..") {
    stamm = "export";
  } else if (auto punkt = name.rfind('.'); punkt == std::string::npos || punkt == 0) {
    stamm = utf8_lossy(name);
  } else {
    stamm = utf8_lossy(std::string_view(name).substr(0, punkt));
    erweiterung = utf8_lossy(std::string_view(name).substr(punkt + 1));
  }
  auto kandidat = [&](std::string mitte) {
    if (erweiterung) mitte += "." + *erweiterung;
    return ordner / mitte;
  };
  // 2. The stem, then "stem (n)" for n up to 999: the first whose attributes cannot be read.
  for (int n = 1; n <= 999; ++n) {
    Path pfad = kandidat(n == 1 ? stamm : stamm + " (" + std::to_string(n) + ")");
    if (!fileops::exists(pfad)) return pfad;
  }
  // 3. All taken: the seconds since 1970 instead of a count, untested.
  auto sekunden = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  if (sekunden < 0) sekunden = 0;
  return kandidat(stamm + " (" + std::to_string(sekunden) + ")");
}

void download_angefordert(shell::App& app, shell::DownloadId id, std::string_view url, Path& ziel) {
  // 1. The download name.
  std::string name = download_name(ziel);
  // 2. The target folder; without one the engine's destination stands.
  auto ordner = aktueller_ordner(app);
  if (!ordner) return;
  // 3. Without the state the engine writes straight to a free name.
  auto zustand = app.state<ExportOrdnerZustand>();
  if (!zustand) {
    ziel = freier_name(*ordner, name);
    return;
  }
  // 4. The download's number.
  std::uint64_t nummer = zustand->zaehler.fetch_add(1);
  // 5. Temporary and final path.
  Path temporaer = *ordner / temporaerer_name(name, nummer);
  Path endgueltig = *ordner / name;
  // 6. The entry, under the download's own identity.
  // NOTE: Keyed by the engine's identity rather than the URL: two downloads of one URL at
  // once would otherwise share an entry, strand the first one's file and move the second
  // one's while it is still being written.
  {
    std::lock_guard sperre(zustand->tabelle_sperre);
    zustand->laufend.insert_or_assign(id,
                                      LaufenderDownload{std::string(url), temporaer, endgueltig});
  }
  // 7. The engine writes to the temporary path.
  ziel = std::move(temporaer);
}

void download_beendet(shell::App& app, shell::DownloadId id, bool erfolg) {
  // 1. The state.
  auto zustand = app.state<ExportOrdnerZustand>();
  if (!zustand) return;
  // 2. The entry leaves the table; 3. without one, nothing to do.
  std::optional<LaufenderDownload> eintrag;
  {
    std::lock_guard sperre(zustand->tabelle_sperre);
    auto it = zustand->laufend.find(id);
    if (it == zustand->laufend.end()) return;
    eintrag = std::move(it->second);
    zustand->laufend.erase(it);
  }
  // 6. A failed or cancelled download leaves nothing behind; a failure is not said.
  if (!erfolg) {
    (void)fileops::remove_file(eintrag->temporaer);
    return;
  }
  // 4. Onto the final name, replacing an older file.
  auto ersetzt = fileops::rename_replace(eintrag->temporaer, eintrag->endgueltig);
  if (ersetzt) return;
  // 5. Said once, then beside the older file; a second failure leaves the temporary file.
  meldung(path_to_text(eintrag->endgueltig) + " nicht ersetzt (" + ersetzt.error().text() +
          ") \u2014 lege daneben ab.");
  Path ordner = eintrag->endgueltig.parent_path();
  if (ordner.empty()) ordner = ".";
  Path datei = eintrag->endgueltig.filename();
  if (datei.empty()) datei = "export";
  (void)fileops::rename_replace(eintrag->temporaer, freier_name(ordner, datei));
}

shell::DownloadHook download_hook() {
  return shell::DownloadHook{
      [](shell::App& app, shell::DownloadRequested& ereignis) {
        download_angefordert(app, ereignis.id, ereignis.url, ereignis.destination);
      },
      // The path the engine reports is not used: the entry knows where the file is.
      [](shell::App& app, const shell::DownloadFinished& ereignis) {
        download_beendet(app, ereignis.id, ereignis.success);
      },
  };
}

}  // namespace exportordner
