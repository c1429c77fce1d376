#include "main/fensterzustand.h"

#include <cstddef>
#include <string>

#include "exportordner/fileops.h"
#include "main/texte.h"
#include "platform/path_text.h"
#include "shell/placement.h"

namespace hauptprogramm {

namespace {

namespace fileops = exportordner::fileops;

// Far above the few lines the program writes; a larger file is none of ours, and is not
// read into memory to find that out.
constexpr std::size_t FENSTERDATEI_HOECHSTENS = 4096;

std::optional<shell::Path> fensterdatei_pfad(const shell::App& app) {
  auto ordner = app.config_dir();
  if (!ordner) return std::nullopt;
  return *ordner / FENSTERDATEI;
}

void unlesbar(const shell::Path& datei, std::string_view grund) {
  berichten("App-Hülle: Fensterzustand in " + platform::path_to_text(datei) + " nicht lesbar (" +
            std::string(grund) + "), er wird ersetzt");
}

}  // namespace

std::optional<shell::WindowState> fensterzustand_lesen(const shell::App& app) {
  auto datei = fensterdatei_pfad(app);
  if (!datei || !fileops::name_taken(*datei)) return std::nullopt;  // a first start
  // Neither a FIFO nor a device under the name may hold the start.
  auto inhalt = fileops::read_small_file(*datei, FENSTERDATEI_HOECHSTENS);
  if (!inhalt) {
    switch (inhalt.error().kind) {
      case fileops::ReadError::Kind::Failed:
        unlesbar(*datei, inhalt.error().os.text());
        break;
      case fileops::ReadError::Kind::NotRegularFile:
        unlesbar(*datei, "keine gewöhnliche Datei");
        break;
      case fileops::ReadError::Kind::TooLarge:
        unlesbar(*datei, "zu groß");
        break;
    }
    return std::nullopt;
  }
  auto zustand = shell::parse_window_state(*inhalt);
  if (!zustand) {
    unlesbar(*datei, shell::describe(zustand.error()));
    return std::nullopt;
  }
  return *zustand;
}

shell::WindowStateSink fensterzustand_merker(const shell::App& app) {
  auto datei = fensterdatei_pfad(app);
  return [datei](const shell::WindowState& zustand) {
    if (!datei) return;
    (void)fileops::create_directories(datei->parent_path());
    auto geschrieben = fileops::replace_contents(*datei, shell::format_window_state(zustand));
    if (!geschrieben)
      berichten("App-Hülle: Fensterzustand nicht gemerkt (" + geschrieben.error().text() + ")");
  };
}

}  // namespace hauptprogramm
