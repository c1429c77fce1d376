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

std::optional<Path> gemerkten_ordner_lesen(const shell::App& app) {
  // A missing or unreadable file is taken as a first start: no folder, and no line.
  auto datei = ordnerdatei_pfad(app);
  if (!datei) return std::nullopt;
  auto inhalt = fileops::read_file(*datei);
  if (!inhalt) return std::nullopt;
  return ordner_aus_inhalt(*inhalt);
}

std::optional<Path> ordner_aus_inhalt(std::string_view inhalt) {
  // The program writes the file as UTF-8; other bytes are no text of ours and name no
  // folder, the same on both systems.
  if (!unicode::is_valid_utf8(inhalt)) return std::nullopt;
  // A file edited by hand often ends in a line break. A byte-order mark is no white space
  // and stays: a name may begin with any character.
  auto text = trim_white_space(inhalt);
  // Whether the folder exists is asked where it is used, not here: a drive that is away
  // at the start may be back by the first download.
  if (text.empty()) return std::nullopt;
  return platform::path_from_text(text);
}

std::optional<Path> ExportOrdnerZustand::aktueller_ordner(const shell::App& app) const {
  // A stored folder that is away (an unplugged drive) is not forgotten: it counts again
  // once it is back, and meanwhile downloads still land somewhere the user finds them.
  // NOTE: The directory test runs after the lock is released: the lock then guards the
  // copy only, and never waits on the file system. The result is the copy either way.
  auto folge = ordner_folge(app);
  if (folge.empty()) return std::nullopt;
  return std::move(folge.front().pfad);
}

std::vector<Zielordner> ExportOrdnerZustand::ordner_folge(const shell::App& app) const {
  std::vector<Zielordner> folge;
  if (auto kopie = gespeicherter_ordner(); kopie && fileops::is_directory(*kopie))
    folge.push_back({std::move(*kopie), Zielordner::Art::Export});
  if (auto downloads = app.download_dir())
    folge.push_back({std::move(*downloads), Zielordner::Art::Downloads});
  if (auto home = app.home_dir()) folge.push_back({std::move(*home), Zielordner::Art::Profil});
  return folge;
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
    // Serialised as a whole, so that two choices at once leave file and stored folder
    // naming the same folder. Nothing in here waits for the event loop.
    std::lock_guard ganz(setzen_sperre_);

    // The file's path; without it nothing is written and nothing is said.
    if (auto datei = ordnerdatei_pfad(app)) {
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
  // NOTE: Set after the folder is stored, from the folder stored when the loop gets to it,
  // and with no lock held during the wait: the last label change of two choices at once
  // then names the folder that stays stored, and the loop can never wait back on us.
  app.run_on_loop([&] { (void)eintrag_->set_label(eintragstext(gespeicherter_ordner())); });
}

}  // namespace exportordner
