// Download redirection: every download is written under a temporary ".laeuft" name in the
// folder in force and takes its final name only once it is complete.
#include <chrono>

#include "exportordner/exportordner.h"
#include "exportordner/filename.h"
#include "exportordner/fileops.h"
#include "platform/path_text.h"

namespace exportordner {

namespace {

// The file name of the destination the engine proposes; an engine that proposes a name
// only (WebKit) has its suggestion taken.
// NOTE: Made safe before use: the name is cut to what the file system takes (a longer one
// could be written neither under its final name nor beside it, and the whole download
// would stay under its temporary name), and "." and ".." count as no name, since joined
// to the folder they would make the final path the folder itself or its parent.
std::string download_name(const shell::DownloadRequested& ereignis) {
  if (ereignis.proposed_path)
    return safe_file_name(platform::path_to_text(ereignis.proposed_path->filename()));
  return safe_file_name(ereignis.suggested_name);
}

// The temporary name, ".{name}.{number}.laeuft".
// NOTE: A legal name near the file system's limit would make the temporary name, with the
// suffix the engine adds while it writes, too long, and the download would fail. Only the
// copy of the name inside the temporary name is shortened, at a character boundary.
constexpr std::size_t NAME_IM_TEMPORAEREN_NAMEN_HOECHSTENS = 200;

std::string temporaerer_name(std::string_view name, std::uint64_t nummer) {
  std::string temporaer(".");
  temporaer.append(
      cut_to_units(name, NAME_IM_TEMPORAEREN_NAMEN_HOECHSTENS, platform_file_name_rules()));
  temporaer.append(".").append(std::to_string(nummer)).append(".laeuft");
  return temporaer;
}

// " (n)", the number in a free name.
std::string in_klammern(long long nummer) {
  std::string zusatz(" (");
  zusatz.append(std::to_string(nummer)).append(")");
  return zusatz;
}

}  // namespace

Path freier_name(const Path& ordner, const Path& dateiname) {
  // 1. Stem and extension of the name as it can be stored ("export" for none).
  const std::string name = safe_file_name(platform::path_to_text(dateiname));
  const auto [stamm, erweiterung] = split_extension(name);
  std::string endung;
  if (erweiterung) endung.append(".").append(*erweiterung);
  // NOTE: The stem gives way to the number where the name would grow past the limit, so
  // that a name at the limit still has free names beside it.
  auto kandidat = [&](std::string_view zusatz) {
    std::string rest(zusatz);
    rest += endung;
    return ordner / platform::path_from_text(fit_name(stamm, rest, platform_file_name_rules()));
  };
  // 2. The stem, then "stem (n)" for n up to 999: the first whose attributes cannot be read.
  for (int n = 1; n <= 999; ++n) {
    Path pfad = kandidat(n == 1 ? std::string() : in_klammern(n));
    if (!fileops::exists(pfad)) return pfad;
  }
  // 3. All taken: the seconds since 1970 instead of a count, untested.
  auto sekunden = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  if (sekunden < 0) sekunden = 0;
  return kandidat(in_klammern(sekunden));
}

std::optional<Path> ExportOrdnerZustand::download_angefordert(
    const shell::App& app, const shell::DownloadRequested& ereignis) {
  // 1. The download name.
  const std::string name = download_name(ereignis);
  // 2. The target folder; without one the engine's destination stands.
  auto ordner = aktueller_ordner(app);
  if (!ordner) return std::nullopt;
  // NOTE: A relative folder (a hand-written file may name one) is made whole against the
  // current directory, where it was found: an engine writes only to a whole path.
  if (std::error_code fehler; ordner->is_relative()) {
    Path ganz = std::filesystem::absolute(*ordner, fehler);
    if (!fehler) ordner = std::move(ganz);
  }
  // 3. The download's number.
  std::uint64_t nummer = zaehler_.fetch_add(1);
  // 4. Temporary and final path.
  Path temporaer = *ordner / platform::path_from_text(temporaerer_name(name, nummer));
  Path endgueltig = *ordner / platform::path_from_text(name);
  // 5. The entry, under the download's own identity.
  // NOTE: Keyed by the engine's identity rather than the URL: two downloads of one URL at
  // once would otherwise share an entry, strand the first one's file and move the second
  // one's while it is still being written.
  {
    std::lock_guard sperre(tabelle_sperre_);
    laufend_.insert_or_assign(ereignis.id,
                              LaufenderDownload{std::string(ereignis.url), temporaer, endgueltig});
  }
  // 6. The engine writes to the temporary path.
  return temporaer;
}

void ExportOrdnerZustand::download_beendet(shell::DownloadId id, bool erfolg) {
  // 1. The entry leaves the table; without one, nothing to do.
  std::optional<LaufenderDownload> eintrag;
  {
    std::lock_guard sperre(tabelle_sperre_);
    auto it = laufend_.find(id);
    if (it == laufend_.end()) return;
    eintrag = std::move(it->second);
    laufend_.erase(it);
  }
  // 2. A failed or cancelled download leaves nothing behind; a failure is not said.
  if (!erfolg) {
    (void)fileops::remove_file(eintrag->temporaer);
    return;
  }
  // 3. Onto the final name, replacing an older file.
  auto ersetzt = fileops::rename_replace(eintrag->temporaer, eintrag->endgueltig);
  if (ersetzt) return;
  // 4. Said once, then beside the older file; a second failure leaves the temporary file.
  std::string zeile = platform::path_to_text(eintrag->endgueltig);
  zeile.append(" nicht ersetzt (")
      .append(ersetzt.error().text())
      .append(") \u2014 lege daneben ab.");
  meldung(zeile);
  (void)fileops::rename_replace(eintrag->temporaer, freier_name(eintrag->endgueltig.parent_path(),
                                                                eintrag->endgueltig.filename()));
}

std::optional<LaufenderDownload> ExportOrdnerZustand::laufender_download(
    shell::DownloadId id) const {
  std::lock_guard sperre(tabelle_sperre_);
  auto it = laufend_.find(id);
  if (it == laufend_.end()) return std::nullopt;
  return it->second;
}

std::size_t ExportOrdnerZustand::laufende_downloads() const {
  std::lock_guard sperre(tabelle_sperre_);
  return laufend_.size();
}

shell::DownloadHook download_hook() {
  // Both events come after set-up, which registered the state; should one come without
  // it, the engine is left to itself.
  return shell::DownloadHook{
      [](shell::App& app, const shell::DownloadRequested& ereignis) -> std::optional<Path> {
        auto zustand = app.state<ExportOrdnerZustand>();
        if (!zustand) return std::nullopt;
        return zustand->download_angefordert(app, ereignis);
      },
      // The path the engine reports is not used: the entry knows where the file is.
      [](shell::App& app, const shell::DownloadFinished& ereignis) {
        if (auto zustand = app.state<ExportOrdnerZustand>())
          zustand->download_beendet(ereignis.id, ereignis.success);
      },
  };
}

}  // namespace exportordner
