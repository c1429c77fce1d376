// Download redirection: every download is written under a temporary ".laeuft" name in the
// folder in force and takes its final name only once it is complete.
#include <algorithm>
#include <chrono>

#include "exportordner/filename.h"
#include "exportordner/fileops.h"
#include "exportordner/intern.h"
#include "platform/path_text.h"

namespace exportordner {

namespace {

// The names an engine writes beside the destination it is given: WebKitGTK writes to
// "NAME.wkdownload" and, finding one there already, keeps the old one as
// "NAME.wkdownload~"; GLib keeps a replaced file as "NAME~". A temporary name with any of
// them present would have the engine work on another download's file or a leftover.
// NOTE: WebView2 documents only that a destination that exists is overwritten; the
// shell's own empty file under the temporary name is the one it then overwrites.
constexpr std::string_view NAMEN_DANEBEN[] = {".wkdownload", ".wkdownload~", "~"};

// Whether a name is a temporary name, ".{name}.{number}.laeuft", or one of the names the
// engine writes beside it.
bool hat_form_eines_temporaeren_namens(std::string_view name) {
  if (!name.starts_with('.')) return false;
  constexpr std::string_view ENDE = ".laeuft";
  for (auto stelle = name.find(ENDE, 1); stelle != std::string_view::npos;
       stelle = name.find(ENDE, stelle + 1)) {
    std::string_view rest = name.substr(stelle + ENDE.size());
    if (!rest.empty() && std::ranges::find(NAMEN_DANEBEN, rest) == std::end(NAMEN_DANEBEN))
      continue;
    std::string_view davor = name.substr(1, stelle - 1);
    auto punkt = davor.find_last_of('.');
    if (punkt == std::string_view::npos || punkt == 0 || punkt + 1 == davor.size()) continue;
    if (davor.find_first_not_of("0123456789", punkt + 1) == std::string_view::npos) return true;
  }
  return false;
}

// How many numbers one download tries before it gives up on a temporary name.
constexpr int NUMMERN_HOECHSTENS = 1000;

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

// The file name of the destination the engine proposes; an engine that proposes a name
// only (WebKit) has its suggestion taken.
// NOTE: Made safe before use: the name is cut to what the file system takes (a longer one
// could be written neither under its final name nor beside it, and the whole download
// would stay under its temporary name), and "." and ".." count as no name, since joined
// to the folder they would make the final path the folder itself or its parent.
std::string download_name(const shell::DownloadRequested& ereignis) {
  std::string name =
      ereignis.proposed_path
          ? safe_file_name(platform::path_to_text(ereignis.proposed_path->filename()))
          : safe_file_name(ereignis.suggested_name);
  // NOTE: A name of the form of a temporary name (or of a file the engine writes beside
  // one) could be a running download's, of this or another instance; moved onto it, the
  // finished file would replace the one still being written. It gets "_" in front, as a
  // name the file system keeps for itself does.
  if (hat_form_eines_temporaeren_namens(name)) name = safe_file_name("_" + name);
  return name;
}

// " (n)", the number in a free name.
std::string in_klammern(long long nummer) {
  std::string zusatz(" (");
  zusatz.append(std::to_string(nummer)).append(")");
  return zusatz;
}

}  // namespace

Path freier_name(const Path& ordner, const Path& dateiname) {
  // The number goes between stem and extension, so that the copy still opens with the
  // program the extension names; a name that cannot be stored becomes "export".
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
  // Only the attributes are asked, never the file opened: the answer must not depend on
  // whether the user may read a file, only on whether the name stands for one.
  for (int n = 1; n <= 999; ++n) {
    Path pfad = kandidat(n == 1 ? std::string() : in_klammern(n));
    if (!fileops::exists(pfad)) return pfad;
  }
  // With 999 names taken, counting on would only make each download slower; the seconds
  // since 1970 give a name that is free in all but a contrived folder. Untested: it needs
  // 999 files.
  auto sekunden = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  if (sekunden < 0) sekunden = 0;
  return kandidat(in_klammern(sekunden));
}

std::optional<Path> ExportOrdnerZustand::download_angefordert(
    const shell::App& app, const shell::DownloadRequested& ereignis) {
  const std::string name = download_name(ereignis);
  // Without a folder the shell has nothing to redirect into; the engine's own destination
  // is the one the user would get from a browser.
  auto ordner = aktueller_ordner(app);
  if (!ordner) return std::nullopt;
  // NOTE: A relative folder (a hand-written file may name one) is made whole against the
  // current directory, where it was found: an engine writes only to a whole path.
  if (std::error_code fehler; ordner->is_relative()) {
    Path ganz = std::filesystem::absolute(*ordner, fehler);
    if (!fehler) ordner = std::move(ganz);
  }
  // Every instance numbers from 0 and others may download into the same folder, a
  // crashed run may have left its files: a number is taken only with an empty file created
  // under its temporary name, in one step with the test that none is there, and with no
  // file present that the engine writes beside it. The engine then overwrites that file.
  Path endgueltig = *ordner / platform::path_from_text(name);
  std::optional<Path> temporaer;
  std::shared_ptr<const fileops::Reservation> platzhalter;
  for (int versuch = 0; versuch < NUMMERN_HOECHSTENS && !temporaer; ++versuch) {
    Path kandidat =
        *ordner / platform::path_from_text(temporaerer_name(name, zaehler_.fetch_add(1)));
    auto angelegt = fileops::create_new(kandidat);
    if (!angelegt) {
      if (angelegt.error().name_taken()) continue;
      // The engine will fail as well where the file cannot be created; it says so.
      temporaer = std::move(kandidat);
      break;
    }
    bool daneben_belegt = false;
    for (std::string_view zusatz : NAMEN_DANEBEN) {
      Path neben = kandidat;
      neben += platform::path_from_text(zusatz);
      daneben_belegt = daneben_belegt || fileops::name_taken(neben);
    }
    if (daneben_belegt) {
      (void)fileops::remove_if_same(kandidat, **angelegt);
      continue;
    }
    temporaer = std::move(kandidat);
    platzhalter = std::move(*angelegt);
  }
  // With every number tried taken, the engine writes to a free name at once, as it does
  // where the state is missing: a download is never refused for want of a temporary name.
  if (!temporaer) return freier_name(*ordner, platform::path_from_text(name));
  // Keyed by the engine's identity rather than the URL: two downloads of one URL at
  // once would otherwise share an entry, strand the first one's file and move the second
  // one's while it is still being written.
  {
    std::lock_guard sperre(tabelle_sperre_);
    laufend_.insert_or_assign(ereignis.id, LaufenderDownload{std::string(ereignis.url), *temporaer,
                                                             endgueltig, platzhalter});
  }
  return temporaer;
}

void ExportOrdnerZustand::download_beendet(shell::DownloadId id, bool erfolg) {
  // A download the shell did not redirect (no folder, or every temporary name taken) has
  // no entry: the engine wrote it to its final place itself.
  std::optional<LaufenderDownload> eintrag;
  {
    std::lock_guard sperre(tabelle_sperre_);
    auto it = laufend_.find(id);
    if (it == laufend_.end()) return;
    eintrag = std::move(it->second);
    laufend_.erase(it);
  }
  // A failed or cancelled download leaves nothing behind, and no message line: the user
  // cancelled it, or the progress display shows that it failed. Only the file the shell
  // created is removed: an engine that removed its file itself left the name free, and
  // another instance may hold it by now.
  if (!erfolg) {
    if (eintrag->platzhalter)
      (void)fileops::remove_if_same(eintrag->temporaer, *eintrag->platzhalter);
    else
      (void)fileops::remove_file(eintrag->temporaer);
    return;
  }
  // Replacing an older file of the name is what the user asked for by downloading again.
  auto ersetzt = fileops::rename_replace(eintrag->temporaer, eintrag->endgueltig);
  if (ersetzt) return;
  // Where the older file cannot be replaced (open in another program on Windows), the
  // download lands beside it and the line says why; a second failure leaves the temporary
  // file, so that the bytes are never lost.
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
