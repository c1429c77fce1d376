// Download redirection: every download is written under a temporary ".laeuft" name in the
// folder in force and takes its final name only once it is complete.
#include <algorithm>
#include <chrono>

#include "config/namen.h"
#include "exportordner/filename.h"
#include "exportordner/fileops.h"
#include "exportordner/intern.h"
#include "platform/path_text.h"
#include "url/url.h"

namespace exportordner {

namespace {

// The names an engine writes beside the destination it is given: WebKitGTK writes to
// "NAME.wkdownload" and, finding one there already, keeps the old one as
// "NAME.wkdownload~"; GLib keeps a replaced file as "NAME~"; WebView2 writes to
// "NAME.crdownload". A temporary name with any of them present would have the engine work
// on another download's file or a leftover. One list for both engines: a name of the other
// engine's form is no name a download needs either.
// NOTE: WebView2 documents only that a destination that exists is overwritten; the
// shell's own empty file under the temporary name is the one it then overwrites.
constexpr std::string_view NAMEN_DANEBEN[] = {".wkdownload", ".wkdownload~", "~", ".crdownload"};

// For a temporary name, ".{name}.{number}.laeuft", the empty text; for one of the names the
// engine writes beside it, what follows the temporary name; nullopt for any other name.
std::optional<std::string_view> nach_temporaerem_namen(std::string_view name) {
  if (!name.starts_with('.')) return std::nullopt;
  constexpr std::string_view ENDE = ".laeuft";
  for (auto stelle = name.find(ENDE, 1); stelle != std::string_view::npos;
       stelle = name.find(ENDE, stelle + 1)) {
    std::string_view rest = name.substr(stelle + ENDE.size());
    if (!rest.empty() && std::ranges::find(NAMEN_DANEBEN, rest) == std::end(NAMEN_DANEBEN))
      continue;
    std::string_view davor = name.substr(1, stelle - 1);
    auto punkt = davor.find_last_of('.');
    if (punkt == std::string_view::npos || punkt == 0 || punkt + 1 == davor.size()) continue;
    if (davor.find_first_not_of("0123456789", punkt + 1) == std::string_view::npos) return rest;
  }
  return std::nullopt;
}

// How long an empty temporary file must have been left alone before a start takes it for a
// killed run's: the engine makes its own empty file in place of the shell's, and until the
// shell holds that one, and again when a download of nothing is about to take its name,
// only its age tells it from a leftover.
constexpr std::chrono::seconds RESTE_UNVERAENDERT{10};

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
  if (nach_temporaerem_namen(name)) name = safe_file_name("_" + name);
  return name;
}

// " (n)", the number in a free name.
std::string in_klammern(long long nummer) {
  std::string zusatz(" (");
  zusatz.append(std::to_string(nummer)).append(")");
  return zusatz;
}

// The names a file may take in a folder, in the order they are tried: the name itself,
// "stem (2)" to "stem (999)", then the seconds since 1970.
class FreieNamen {
 public:
  static constexpr int HOECHSTENS = 999;

  FreieNamen(const Path& ordner, const Path& dateiname) : ordner_(ordner) {
    // The number goes between stem and extension, so that the copy still opens with the
    // program the extension names; a name that cannot be stored becomes "export".
    name_ = safe_file_name(platform::path_to_text(dateiname));
    const auto [stamm, erweiterung] = split_extension(name_);
    stamm_ = stamm;
    if (erweiterung) endung_.append(".").append(*erweiterung);
  }
  // The stem points into the object's own copy of the name.
  FreieNamen(const FreieNamen&) = delete;
  FreieNamen& operator=(const FreieNamen&) = delete;

  // n from 1 to HOECHSTENS.
  Path kandidat(int n) const { return mit_zusatz(n == 1 ? std::string() : in_klammern(n)); }

  // With 999 names taken, counting on would only make each download slower; the seconds
  // since 1970 give a name that is free in all but a contrived folder.
  Path letzter() const {
    auto sekunden = std::chrono::duration_cast<std::chrono::seconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return mit_zusatz(in_klammern(std::max<long long>(sekunden, 0)));
  }

 private:
  // NOTE: The stem gives way to the number where the name would grow past the limit, so
  // that a name at the limit still has free names beside it.
  Path mit_zusatz(std::string_view zusatz) const {
    std::string rest(zusatz);
    rest += endung_;
    return ordner_ / platform::path_from_text(fit_name(stamm_, rest, platform_file_name_rules()));
  }

  Path ordner_;
  std::string name_;
  std::string_view stamm_;  // in name_
  std::string endung_;
};

// Moves the file onto the first free name from number `ab` on. Another instance may take
// the same name at the same moment: the move refuses a taken name, and the next is tried.
std::expected<Path, fileops::OsError> frei_ablegen(const Path& datei, const Path& endgueltig,
                                                   int ab) {
  const Path ordner = endgueltig.has_parent_path() ? endgueltig.parent_path() : Path(".");
  const FreieNamen namen(ordner, endgueltig.filename());
  for (int n = ab; n <= FreieNamen::HOECHSTENS; ++n) {
    Path kandidat = namen.kandidat(n);
    if (fileops::exists(kandidat)) continue;
    auto bewegt = fileops::rename_new(datei, kandidat);
    if (bewegt) return kandidat;
    if (!bewegt.error().name_taken()) return std::unexpected(bewegt.error());
  }
  Path letzter = namen.letzter();
  auto bewegt = fileops::rename_new(datei, letzter);
  if (!bewegt) return std::unexpected(bewegt.error());
  return letzter;
}

// Whether the download comes from a page of the admitted ones: those the policy lets use
// the shell's commands in the main window. The engine may name the document that started
// it; where it does not, the download's own address stands in (a blob: address carries
// its document's origin, a data: address none). An opaque origin is nobody's.
bool von_zugelassener_seite(const shell::App& app, const shell::DownloadRequested& ereignis) {
  const auto& zugriff = app.context().access;
  if (!zugriff) return false;
  auto adresse = url::parse(ereignis.initiator.empty() ? ereignis.url : ereignis.initiator);
  if (!adresse) return false;
  const std::string herkunft = adresse->origin();
  if (herkunft == "null") return false;
  std::optional<url::Url> seite;
  if (adresse->scheme() == "http" || adresse->scheme() == "https")
    seite = std::move(*adresse);
  else if (auto von_herkunft = url::parse(herkunft))
    seite = std::move(*von_herkunft);
  if (!seite) return false;
  return !zugriff->refuse(konfiguration::BEFEHL_LESEN, konfiguration::FENSTER_HAUPT,
                          konfiguration::FENSTER_HAUPT, seite);
}

}  // namespace

Path freier_name(const Path& ordner, const Path& dateiname) {
  // Only the attributes are asked, never the file opened: the answer must not depend on
  // whether the user may read a file, only on whether the name stands for one.
  const FreieNamen namen(ordner, dateiname);
  for (int n = 1; n <= FreieNamen::HOECHSTENS; ++n) {
    Path pfad = namen.kandidat(n);
    if (!fileops::exists(pfad)) return pfad;
  }
  return namen.letzter();
}

namespace {

// A temporary name taken in a folder, with the empty file that holds it.
struct Platz {
  Path temporaer;
  std::shared_ptr<const fileops::Reservation> platzhalter;
};

// Every instance numbers from 0 and others may download into the same folder, a crashed
// run may have left its files: a number is taken only with an empty file created under
// its temporary name, in one step with the test that none is there, and with no file
// present that the engine writes beside it. The engine then overwrites that file.
// nullopt when every number tried was taken; an error when the folder takes no file.
std::expected<std::optional<Platz>, fileops::OsError> platz_nehmen(
    const Path& ordner, const std::string& name, std::atomic<std::uint64_t>& zaehler) {
  for (int versuch = 0; versuch < NUMMERN_HOECHSTENS; ++versuch) {
    Path kandidat = ordner / platform::path_from_text(temporaerer_name(name, zaehler.fetch_add(1)));
    auto angelegt = fileops::create_new(kandidat);
    if (!angelegt) {
      if (angelegt.error().name_taken()) continue;
      return std::unexpected(angelegt.error());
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
    return Platz{std::move(kandidat), std::move(*angelegt)};
  }
  return std::nullopt;
}

}  // namespace

shell::DownloadDecision ExportOrdnerZustand::download_angefordert(
    const shell::App& app, const shell::DownloadRequested& ereignis) {
  const std::string name = download_name(ereignis);
  // Without a folder the shell has nothing to redirect into; the engine's own destination
  // is the one the user would get from a browser.
  const auto folge = ordner_folge(app);
  if (folge.empty()) return {};
  // The web app's own exports replace an older file of their name, as the user asked by
  // exporting again; another page's download never replaces one, and nothing replaces a
  // file in the home folder, where the user's own files are.
  const bool eigen = von_zugelassener_seite(app, ereignis);
  // A folder that takes no file (no permission, a full or read-only disk) must not lose
  // the download: the next folder of the order takes it.
  std::optional<fileops::OsError> erster_fehler;
  for (const Zielordner& ziel : folge) {
    Path ordner = ziel.pfad;
    // NOTE: A relative folder (a hand-written file may name one) is made whole against the
    // current directory, where it was found: an engine writes only to a whole path.
    if (std::error_code fehler; ordner.is_relative()) {
      Path ganz = std::filesystem::absolute(ordner, fehler);
      if (!fehler) ordner = std::move(ganz);
    }
    auto platz = platz_nehmen(ordner, name, zaehler_);
    if (!platz) {
      if (!erster_fehler) erster_fehler = platz.error();
      continue;
    }
    if (erster_fehler) {
      std::string zeile = platform::path_to_text(folge.front().pfad);
      zeile.append(" nimmt keine Datei an (")
          .append(erster_fehler->text())
          .append(") \u2014 lege ")
          .append(name)
          .append(" in ")
          .append(platform::path_to_text(ordner))
          .append(" ab.");
      meldung(zeile);
    }
    // With every number tried taken, the engine writes to a free name at once, as it does
    // where the state is missing: a download is never refused for want of a temporary
    // name.
    if (!*platz) return {freier_name(ordner, platform::path_from_text(name))};
    // Keyed by the engine's identity rather than the URL: two downloads of one URL at
    // once would otherwise share an entry, strand the first one's file and move the second
    // one's while it is still being written.
    const bool ersetzen = eigen && ziel.art != Zielordner::Art::Profil;
    Path temporaer = (*platz)->temporaer;
    {
      std::lock_guard sperre(tabelle_sperre_);
      laufend_.insert_or_assign(ereignis.id,
                                LaufenderDownload{std::string(ereignis.url), temporaer,
                                                  ordner / platform::path_from_text(name),
                                                  std::move((*platz)->platzhalter), ersetzen});
    }
    return {std::move(temporaer)};
  }
  // Written nowhere, the download would be lost without a word; cancelled, the user sees
  // it fail and reads why.
  std::string zeile = "Download ";
  zeile.append(name)
      .append(" abgebrochen: kein Ordner nimmt ihn an (")
      .append(erster_fehler->text())
      .append(").");
  meldung(zeile);
  return {std::nullopt, /*cancel=*/true};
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
  // Replacing an older file of the name is what the user asked for by exporting again.
  int ab = 1;
  if (eintrag->ersetzen) {
    auto ersetzt = fileops::rename_replace(eintrag->temporaer, eintrag->endgueltig);
    if (ersetzt) return;
    // Where the older file cannot be replaced (on Windows: open in another program, or
    // read-only), the download lands beside it and the line says why.
    std::string zeile = platform::path_to_text(eintrag->endgueltig);
    zeile.append(" nicht ersetzt (")
        .append(ersetzt.error().text())
        .append(") \u2014 lege daneben ab.");
    meldung(zeile);
    ab = 2;
  }
  // Where nothing can be stored, the bytes stay under the temporary name rather than be
  // lost, and the line says where they are.
  auto abgelegt = frei_ablegen(eintrag->temporaer, eintrag->endgueltig, ab);
  if (abgelegt) return;
  std::string zeile = platform::path_to_text(eintrag->endgueltig);
  zeile.append(" nicht abgelegt (")
      .append(abgelegt.error().text())
      .append(") \u2014 die Datei bleibt als ")
      .append(platform::path_to_text(eintrag->temporaer))
      .append(".");
  meldung(zeile);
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

void ExportOrdnerZustand::download_angelegt(shell::DownloadId id, const Path& pfad) {
  // The engine removed the shell's empty file and made its own: the lock that tells other
  // instances the download runs must be held on that one.
  std::optional<Path> temporaer;
  {
    std::lock_guard sperre(tabelle_sperre_);
    auto it = laufend_.find(id);
    if (it == laufend_.end()) return;
    temporaer = it->second.temporaer;
  }
  if (pfad != *temporaer) return;
  auto gehalten = fileops::hold_existing(pfad);
  if (!gehalten) return;
  std::lock_guard sperre(tabelle_sperre_);
  if (auto it = laufend_.find(id); it != laufend_.end()) it->second.platzhalter = *gehalten;
}

void reste_entfernen(const shell::App& app, const ExportOrdnerZustand& zustand) {
  // A killed run leaves its empty file under the temporary name and the engine's partial
  // file beside it, for good. A running download's empty file is locked by its instance;
  // one that holds bytes is a finished download about to take its name. Only the folders
  // downloads go to now are looked at: those are where the user would find the leftovers.
  for (const Zielordner& ziel : zustand.ordner_folge(app)) {
    std::error_code fehler;
    for (std::filesystem::directory_iterator it(ziel.pfad, fehler), ende; !fehler && it != ende;
         it.increment(fehler)) {
      const Path& pfad = it->path();
      auto nach = nach_temporaerem_namen(platform::path_to_text(pfad.filename()));
      if (!nach || !nach->empty()) continue;
      if (!fileops::remove_if_abandoned(pfad, RESTE_UNVERAENDERT)) continue;
      for (std::string_view zusatz : NAMEN_DANEBEN) {
        Path neben = pfad;
        neben += platform::path_from_text(zusatz);
        (void)fileops::remove_file(neben);
      }
    }
  }
}

shell::DownloadHook download_hook() {
  // Both events come after set-up, which registered the state; should one come without
  // it, the engine is left to itself.
  return shell::DownloadHook{
      [](shell::App& app, const shell::DownloadRequested& ereignis) -> shell::DownloadDecision {
        auto zustand = app.state<ExportOrdnerZustand>();
        if (!zustand) return {};
        return zustand->download_angefordert(app, ereignis);
      },
      // The path the engine reports is not used: the entry knows where the file is.
      [](shell::App& app, const shell::DownloadFinished& ereignis) {
        if (auto zustand = app.state<ExportOrdnerZustand>())
          zustand->download_beendet(ereignis.id, ereignis.success);
      },
      [](shell::App& app, const shell::DownloadCreated& ereignis) {
        if (auto zustand = app.state<ExportOrdnerZustand>())
          zustand->download_angelegt(ereignis.id, ereignis.path);
      },
  };
}

}  // namespace exportordner
