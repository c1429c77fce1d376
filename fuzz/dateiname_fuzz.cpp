// libFuzzer target for the temporary-name and free-name rules over arbitrary names. The
// input is the destination the engine proposes or the name it suggests; whatever it is,
// the temporary path, the final path and every free name lie directly in the target
// folder, name neither it nor its parent and fit the file system, and a finished
// download ends there under its final or a free name.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "exportordner/intern.h"
#include "tests/headless/headless.h"

namespace {

using shell::Path;
namespace fs = std::filesystem;

void check(bool condition) {
  if (!condition) std::abort();
}

// Directly in the folder, and a name of a file rather than the folder or its parent.
void im_ordner(const Path& ordner, const Path& pfad) {
  check(pfad.parent_path() == ordner);
  const auto name = pfad.filename();
  check(!name.empty() && name != "." && name != "..");
}

struct Welt {
  headless::TempDir tmp;
  Path ordner = tmp / "Downloads";
  std::unique_ptr<headless::Harness> h;
  std::shared_ptr<exportordner::ExportOrdnerZustand> zustand;

  Welt() {
    vorbereiten();
    shell::Builder builder;
    builder.setup([](shell::App& app) -> std::expected<void, shell::Error> {
      auto menu = exportordner::einrichten(app);
      if (!menu) return std::unexpected(menu.error());
      return {};
    });
    h = std::make_unique<headless::Harness>(headless::Folders{tmp / "config", ordner, tmp.path()},
                                            std::move(builder));
    zustand = h->app().state<exportordner::ExportOrdnerZustand>();
    check(zustand != nullptr);
  }

  // Taken names, so that the free-name search has to step on; a folder under a final
  // name cannot be replaced by a file.
  void vorbereiten() {
    fs::create_directories(ordner / "export" / "innen");
    for (const char* name :
         {"Bericht.pdf", "Bericht (2).pdf", ".profile", "archiv.tar.gz", "x.", "\xff"})
      if (std::error_code fehler; !fs::exists(ordner / name, fehler))
        std::ofstream(ordner / name) << "alt";
  }
};

Welt& welt() {
  static Welt w;
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Welt& w = welt();
  const bool fertig = data[0] & 1;
  const bool nur_name = data[0] & 2;  // an engine that suggests a name only
  std::string vorschlag(reinterpret_cast<const char*>(data + 1), size - 1);
  std::erase(vorschlag, '\0');  // a path never holds one

  // The temporary-name rule, through the download hook's first event.
  static shell::DownloadId id = 0;
  ++id;
  auto angefordert = w.zustand->download_angefordert(
      w.h->app(), nur_name ? shell::DownloadRequested{id, "https://example.com/d", vorschlag, {}}
                           : shell::DownloadRequested{id, "https://example.com/d", "", vorschlag});
  check(angefordert.destination.has_value());
  Path ziel = *angefordert.destination;
  im_ordner(w.ordner, ziel);
  check(ziel.filename().native().starts_with("."));
  check(ziel.filename().native().ends_with(".laeuft"));
  check(ziel.filename().native().size() + std::string_view(".wkdownload").size() <= 255);
  check(w.zustand->laufende_downloads() == 1);
  Path endgueltig = w.zustand->laufender_download(id)->endgueltig;
  im_ordner(w.ordner, endgueltig);
  check(endgueltig.filename().native().size() <= 255);

  // The second event: a failed download leaves nothing; a finished one ends in the folder.
  if (fertig) std::ofstream(ziel) << "neu";
  w.zustand->download_beendet(id, fertig);
  check(w.zustand->laufende_downloads() == 0);
  std::error_code fehler;
  check(!fs::exists(ziel, fehler));
  if (fertig) {
    // Whatever name it took, it is the only new file, directly in the folder.
    std::size_t neu = 0;
    for (auto& e : fs::directory_iterator(w.ordner)) {
      std::ifstream in(e.path());
      std::string s;
      if (e.is_regular_file() && std::getline(in, s) && s == "neu") {
        im_ordner(w.ordner, e.path());
        fs::remove(e.path());
        ++neu;
      }
    }
    check(neu == 1);
    w.vorbereiten();
  }

  // The free-name rule over the proposed name as a file name, and over its last component.
  std::string dateiname = vorschlag;
  std::erase(dateiname, '/');
  im_ordner(w.ordner, exportordner::freier_name(w.ordner, dateiname));
  im_ordner(w.ordner, exportordner::freier_name(w.ordner, Path(vorschlag).filename()));
  return 0;
}
