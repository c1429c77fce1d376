// The export folder store: the stored folder, the remembered-folder file and the folder
// in force.
#include "exportordner/fileops.h"
#include "exportordner/intern.h"
#include "exportordner/text.h"
#include "platform/path_text.h"
#include "platform/system.h"
#include "unicode/codec.h"

namespace exportordner {

void meldung(std::string_view text) {
  // One write, so that lines of two threads never interleave, and out at once.
  std::string line = "App-Hülle: ";
  line.append(text);
  line += '\n';
  platform::write_standard_error(line);
}

std::optional<Path> ordnerdatei_pfad(const shell::App& app) {
  // Without a configuration folder (the system names none) nothing is remembered, and the
  // program still runs.
  auto dir = app.config_dir();
  if (!dir) return std::nullopt;
  return *dir / ORDNERDATEI;
}

std::optional<std::string> benutzerdatei_lesen(const Path& datei) {
  auto inhalt = fileops::read_small_file(datei, BENUTZERDATEI_HOECHSTENS);
  if (inhalt) return std::move(*inhalt);
  // A missing or unreadable file is taken as a first start. Anything else under the name
  // (a FIFO, which would hold the start back, a link to a device, a huge file) was put
  // there by someone, and is said.
  std::string_view grund;
  switch (inhalt.error().kind) {
    case fileops::ReadError::Kind::Failed:
      return std::nullopt;
    case fileops::ReadError::Kind::NotRegularFile:
      grund = "keine gewöhnliche Datei";
      break;
    case fileops::ReadError::Kind::TooLarge:
      grund = "größer als 1 MiB";
      break;
  }
  std::string zeile = platform::path_to_text(datei);
  zeile.append(" wird nicht gelesen (").append(grund).append(")");
  meldung(zeile);
  return std::nullopt;
}

std::optional<Path> gemerkten_ordner_lesen(const shell::App& app) {
  auto datei = ordnerdatei_pfad(app);
  if (!datei) return std::nullopt;
  auto inhalt = benutzerdatei_lesen(*datei);
  if (!inhalt) return std::nullopt;
  return ordner_aus_inhalt(*inhalt, [](const Path& p) { return fileops::is_directory(p); });
}

std::optional<Path> ordner_aus_inhalt(std::string_view inhalt,
                                      const std::function<bool(const Path&)>& ist_ordner) {
  // The program writes the file as UTF-8; other bytes are no text of ours and name no
  // folder, the same on both systems.
  if (!unicode::is_valid_utf8(inhalt)) return std::nullopt;
  // A name may begin or end with white space ("Projekt "). The program writes the path
  // exactly, and an editor adds a line break: the text as it is, or without that line
  // break, counts when it names a folder.
  std::string_view ohne_umbruch = inhalt;
  if (ohne_umbruch.ends_with('\n')) ohne_umbruch.remove_suffix(1);
  for (std::string_view kandidat :
       {inhalt, ohne_umbruch,
        ohne_umbruch.substr(0, ohne_umbruch.size() - ohne_umbruch.ends_with('\r'))}) {
    if (kandidat.empty() || !platform::usable_as_path(kandidat)) continue;
    if (auto pfad = platform::path_from_text(kandidat); ist_ordner(pfad)) return pfad;
  }
  // Otherwise, as for a file written by hand, white space at the ends is none of the name.
  // A byte-order mark is no white space and stays: a name may begin with any character.
  auto text = trim_white_space(inhalt);
  // Whether the folder exists is asked where it is used, not here: a drive that is away
  // at the start may be back by the first download. A text the system cannot take as a
  // path (a NUL would end it early and name another folder) names none.
  if (text.empty() || !platform::usable_as_path(text)) return std::nullopt;
  return platform::path_from_text(text);
}

std::optional<Path> ordner_in_kraft(const shell::App& app, const std::optional<Path>& gespeichert) {
  // A stored folder that is away (an unplugged drive) is not forgotten: it counts again
  // once it is back, and meanwhile downloads still land somewhere the user finds them.
  auto folge = ordner_folge(app, gespeichert);
  if (folge.empty()) return std::nullopt;
  return std::move(folge.front().pfad);
}

std::vector<Zielordner> ordner_folge(const shell::App& app,
                                     const std::optional<Path>& gespeichert) {
  std::vector<Zielordner> folge;
  if (gespeichert && fileops::is_directory(*gespeichert))
    folge.push_back({*gespeichert, Zielordner::Art::Export});
  if (auto downloads = app.download_dir())
    folge.push_back({std::move(*downloads), Zielordner::Art::Downloads});
  if (auto home = app.home_dir()) folge.push_back({std::move(*home), Zielordner::Art::Profil});
  return folge;
}

std::vector<Zielordner> ExportOrdnerZustand::ordner_folge(const shell::App& app) const {
  auto folge = exportordner::ordner_folge(app, gespeicherter_ordner());
  // Downloads ask for the whole order; the label follows all the same.
  eintrag_nachfuehren(app, folge.empty() ? std::nullopt : std::optional<Path>(folge.front().pfad));
  return folge;
}

std::optional<Path> ExportOrdnerZustand::aktueller_ordner(const shell::App& app) const {
  // NOTE: The directory test runs after the lock is released: the lock then guards the
  // copy only, and never waits on the file system. The result is the copy either way.
  auto in_kraft = ordner_in_kraft(app, gespeicherter_ordner());
  // The label names where downloads go; whenever that is asked, it follows.
  eintrag_nachfuehren(app, in_kraft);
  return in_kraft;
}

void ExportOrdnerZustand::eintrag_nachfuehren(const shell::App& app,
                                              const std::optional<Path>& in_kraft) const {
  if (!app.on_loop_thread()) {
    // Asked again on the loop rather than set from here: of two threads, the label set
    // last is then the one of the folder in force last.
    shell::App(app).post([weak = app.weak_core()] {
      if (auto core = weak.lock())
        if (shell::App app(core); auto zustand = app.state<ExportOrdnerZustand>())
          (void)zustand->aktueller_ordner(app);
    });
    return;
  }
  if (auto text = eintragstext(in_kraft); text != eintrag_->label())
    (void)eintrag_->set_label(std::move(text));
}

std::optional<Path> ExportOrdnerZustand::gespeicherter_ordner() const {
  std::lock_guard sperre(ordner_sperre_);
  return ordner_;
}

std::string eintragstext(const std::optional<Path>& ordner) {
  std::optional<Path> name;
  if (ordner) name = platform::last_component(*ordner);
  std::string text = "Export-Ordner: ";
  text.append(name ? platform::path_to_text(*name) : std::string("Downloads")).append(" \u2026");
  return text;
}

void ExportOrdnerZustand::ordner_setzen(shell::App& app, const Path& neuer_ordner) {
  {
    // A quit while the file is being replaced would lose the choice and leave the new file
    // beside it: the end waits a little for the store. Once the process is ending, no
    // store begins.
    const auto halt = app.hold_end();
    // Serialised as a whole, so that two choices at once leave file and stored folder
    // naming the same folder. Nothing in here waits for the event loop.
    std::lock_guard ganz(setzen_sperre_);

    // The file's path; without it nothing is written and nothing is said.
    if (auto datei = ordnerdatei_pfad(app); datei && halt) {
      // Its folder and those above it; a failure shows in the write.
      (void)fileops::create_directories(datei->parent_path());
      // NOTE: Written beside the file and renamed over it, never cut to zero and then
      // written: a crash in between would lose the remembered folder. A read-only file is
      // refused as a write into it would be.
      auto geschrieben = fileops::replace_contents(*datei, platform::path_to_text(neuer_ordner));
      // A failed write is said, and the choice still takes effect: the user chose it for
      // this run at least.
      if (!geschrieben) {
        std::string zeile = "Export-Ordner nicht gemerkt (";
        zeile.append(geschrieben.error().text()).append(")");
        meldung(zeile);
      }
    }

    // Exactly as handed over, not made canonical: label and page show what was chosen.
    std::lock_guard sperre(ordner_sperre_);
    ordner_ = neuer_ordner;
  }

  // Menus may be changed on the event loop's thread only; this thread waits for it. A
  // label that cannot be set is no reason to undo the choice.
  // NOTE: Set after the folder is stored, from the folder in force when the loop gets to
  // it, and with no lock held during the wait: the last label change of two choices at
  // once then names the folder that stays stored, and the loop can never wait back on us.
  app.run_on_loop([&] { (void)aktueller_ordner(app); });
}

}  // namespace exportordner
