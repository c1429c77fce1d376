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
  // The per-user configuration directory for the identifier.
  auto dir = app.config_dir();
  if (!dir) return std::nullopt;
  // The file in it.
  return *dir / ORDNERDATEI;
}

std::optional<Path> gemerkten_ordner_lesen(const shell::App& app) {
  // The file's path; none, no folder.
  auto datei = ordnerdatei_pfad(app);
  if (!datei) return std::nullopt;
  // The whole file as UTF-8; missing, unreadable or not UTF-8 gives no folder.
  auto inhalt = fileops::read_file(*datei);
  if (!inhalt) return std::nullopt;
  return ordner_aus_inhalt(*inhalt);
}

std::optional<Path> ordner_aus_inhalt(std::string_view inhalt) {
  // Not UTF-8 gives no folder.
  if (!unicode::is_valid_utf8(inhalt)) return std::nullopt;
  // White space off both ends; a byte-order mark is no white space and stays.
  auto text = trim_white_space(inhalt);
  // Empty is no folder; anything else is kept as it is, untested.
  if (text.empty()) return std::nullopt;
  return platform::path_from_text(text);
}

std::optional<Path> ExportOrdnerZustand::aktueller_ordner(const shell::App& app) const {
  // The stored folder, if it is an existing directory now.
  // NOTE: The directory test runs after the lock is released: the lock then guards the
  // copy only, and never waits on the file system. The result is the copy either way.
  if (auto kopie = gespeicherter_ordner(); kopie && fileops::is_directory(*kopie)) return kopie;
  // Else the Downloads folder, else the profile folder, else nothing.
  if (auto downloads = app.download_dir()) return downloads;
  return app.home_dir();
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
      // The path as text is the whole content.
      // NOTE: Written beside the file and renamed over it, never cut to zero and then
      // written: a crash in between would lose the remembered folder. A read-only file is
      // refused as a write into it would be.
      auto geschrieben = fileops::replace_contents(*datei, platform::path_to_text(neuer_ordner));
      // A failed write is said, and the choice still takes effect.
      if (!geschrieben) {
        std::string zeile = "Export-Ordner nicht gemerkt (";
        zeile.append(geschrieben.error().text()).append(")");
        meldung(zeile);
      }
    }

    // The stored folder, exactly as handed over.
    std::lock_guard sperre(ordner_sperre_);
    ordner_ = neuer_ordner;
  }

  // The label, on the event loop while this thread waits; a failure is ignored.
  // NOTE: Set after the folder is stored, from the folder stored when the loop gets to it,
  // and with no lock held during the wait: the last label change of two choices at once
  // then names the folder that stays stored, and the loop can never wait back on us.
  app.run_on_loop([&] { (void)eintrag_->set_label(eintragstext(gespeicherter_ordner())); });
}

}  // namespace exportordner
