#include "main/fensterzustand.h"

#include <cstdint>
#include <filesystem>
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
constexpr std::uintmax_t FENSTERDATEI_HOECHSTENS = 4096;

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
  if (!datei) return std::nullopt;
  // Asked before opening: a FIFO or a device in the file's place would hold the start.
  std::error_code fehler;
  auto status = std::filesystem::status(*datei, fehler);
  if (!std::filesystem::exists(status)) return std::nullopt;  // a first start
  if (!std::filesystem::is_regular_file(status)) {
    unlesbar(*datei, "keine Datei");
    return std::nullopt;
  }
  auto groesse = std::filesystem::file_size(*datei, fehler);
  if (fehler || groesse > FENSTERDATEI_HOECHSTENS) {
    unlesbar(*datei, "zu groß");
    return std::nullopt;
  }
  auto inhalt = fileops::read_file(*datei);
  if (!inhalt) {
    unlesbar(*datei, inhalt.error().text());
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
