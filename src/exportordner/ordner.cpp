// The export folder store: the stored folder, the remembered-folder file and the folder
// in force.
#include <cstdio>

#include "exportordner/exportordner.h"
#include "exportordner/fileops.h"
#include "exportordner/text.h"

namespace exportordner {

void meldung(std::string_view text) {
  // One write, so that lines of two threads never interleave.
  std::string line = "App-Hülle: ";
  line.append(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

std::expected<Path, shell::Error> ordnerdatei_pfad(const shell::App& app) {
  // 1. The per-user configuration directory for the identifier.
  auto dir = app.config_dir();
  if (!dir) return std::unexpected(shell::Error{"Konfigurationsordner unbekannt"});
  // 2. The file in it.
  return *dir / ORDNERDATEI;
}

std::optional<Path> gemerkten_ordner_lesen(const shell::App& app) {
  // 1. The file's path; none, no folder.
  auto datei = ordnerdatei_pfad(app);
  if (!datei) return std::nullopt;
  // 2. The whole file as UTF-8; missing, unreadable or not UTF-8 gives no folder.
  auto inhalt = fileops::read_file(*datei);
  if (!inhalt) return std::nullopt;
  return ordner_aus_inhalt(*inhalt);
}

std::optional<Path> ordner_aus_inhalt(std::string_view inhalt) {
  // 2. Not UTF-8 gives no folder.
  if (!valid_utf8(inhalt)) return std::nullopt;
  // 3. White space off both ends; a byte-order mark is no white space and stays.
  auto text = trim_white_space(inhalt);
  // 4. Empty is no folder; anything else is kept as it is, untested.
  if (text.empty()) return std::nullopt;
  return Path(std::string(text));
}

std::optional<Path> aktueller_ordner(const shell::App& app) {
  // 1. The stored folder, if it is an existing directory now.
  if (auto zustand = app.state<ExportOrdnerZustand>()) {
    std::optional<Path> kopie;
    {
      std::lock_guard sperre(zustand->ordner_sperre);
      kopie = zustand->ordner;
    }
    // NOTE: The directory test runs after the lock is released: the lock then guards the
    // copy only, and never waits on the file system. The result is the copy either way.
    if (kopie && fileops::is_directory(*kopie)) return kopie;
  }
  // 2. The Downloads folder, 3. else the profile folder, 4. else nothing.
  if (auto downloads = app.download_dir()) return downloads;
  return app.home_dir();
}

std::string eintragstext(const std::optional<Path>& ordner) {
  std::optional<Path> name;
  if (ordner) name = last_component(*ordner);
  return "Export-Ordner: " + (name ? path_to_text(*name) : std::string("Downloads")) + " \u2026";
}

void ordner_setzen(shell::App& app, const Path& neuer_ordner) {
  auto zustand = app.state<ExportOrdnerZustand>();
  {
    // Serialised as a whole, so that two choices at once leave file and stored folder
    // naming the same folder. Nothing in here waits for the event loop.
    std::unique_lock<std::mutex> ganz;
    if (zustand) ganz = std::unique_lock(zustand->setzen_sperre);

    // 1. The file's path; without it nothing is written and nothing is said.
    if (auto datei = ordnerdatei_pfad(app)) {
      // 2. Its folder and those above it; a failure shows in the write.
      (void)fileops::create_directories(datei->parent_path());
      // 3. The path as text is the whole content.
      // NOTE: Written beside the file and renamed over it, never cut to zero and then
      // written: a crash in between would lose the remembered folder.
      auto geschrieben = fileops::replace_contents(*datei, path_to_text(neuer_ordner));
      // 4. A failed write is said, and the choice still takes effect.
      if (!geschrieben) meldung("Export-Ordner nicht gemerkt (" + geschrieben.error().text() + ")");
    }

    // 5. Without the state only the file is written.
    if (!zustand) return;

    // 7. The stored folder, exactly as handed over.
    std::lock_guard sperre(zustand->ordner_sperre);
    zustand->ordner = neuer_ordner;
  }

  // 6. The label, on the event loop while this thread waits; a failure is ignored.
  // NOTE: Set after the folder is stored, from the folder stored when the loop gets to it,
  // and with no lock held during the wait: the last label change of two choices at once
  // then names the folder that stays stored, and the loop can never wait back on us.
  app.run_on_loop([&] {
    std::optional<Path> gespeichert;
    {
      std::lock_guard sperre(zustand->ordner_sperre);
      gespeichert = zustand->ordner;
    }
    (void)zustand->eintrag->set_label(eintragstext(gespeichert));
  });
}

}  // namespace exportordner
