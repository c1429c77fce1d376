// Figures for the download path: the system calls and time of one redirected download
// whose final name is free, and the free-name search with every numbered name taken.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "exportordner/fileops.h"
#include "exportordner/intern.h"
#include "tests/headless/headless.h"

namespace {

using Clock = std::chrono::steady_clock;
using exportordner::fileops::counters;

// Runs a headless app over a temporary folder tree and prints counter differences and timings for
// two batches of work. The first batch sends 2000 downloads through the request and finish hooks,
// with an empty file written in between; the second calls freier_name directly on a folder filled
// beforehand. Each batch is bracketed by two Zaehlung snapshots whose difference is reported, so
// counts from the set-up drop out.
struct Zaehlung {
  std::uint64_t renames, attribute_queries, removals;
};

Zaehlung jetzt() {
  return {counters().renames.load(), counters().attribute_queries.load(),
          counters().removals.load()};
}

// The temporary stream is destroyed at the end of the statement, so the empty file is already
// closed when the caller goes on.
void engine_schreibt(const shell::Path& ziel) {
  std::ofstream(ziel, std::ios::binary | std::ios::trunc);
}

// Sorts its own copy, so the caller's samples keep their order. An even count gives the upper of
// the two middle values: 2000 samples give index 1000. The vector must not be empty.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  headless::TempDir tmp;
  std::filesystem::create_directories(tmp / "Downloads");
  std::filesystem::create_directories(tmp / "Export");
  shell::Builder builder;
  builder.setup([](shell::App& app) -> std::expected<void, shell::Error> {
    auto menu = exportordner::einrichten(app);
    if (!menu) return std::unexpected(menu.error());
    app.set_app_menu(std::move(*menu));
    return {};
  });
  headless::Harness h({tmp / "config", tmp / "Downloads", tmp / "home"}, std::move(builder));
  h.app().state<exportordner::ExportOrdnerZustand>()->ordner_setzen(h.app(), tmp / "Export");
  auto hook = exportordner::download_hook();

  // One download, each in a fresh final name, on the event loop as the shell delivers it.
  constexpr int kDownloads = 2000;
  std::vector<double> dauer;
  Zaehlung vorher{}, nachher{};
  // The lambda fills dauer, vorher and nachher by reference, and they are read as soon as on_loop
  // returns.
  h.on_loop([&] {
    vorher = jetzt();
    for (int i = 0; i < kDownloads; ++i) {
      // The index keeps the final names distinct, so no download meets the file an earlier one
      // left.
      std::string name = "Bericht-" + std::to_string(i) + ".pdf";
      std::string url = "https://example.test/bericht/" + std::to_string(i);
      auto start = Clock::now();
      auto ziel =
          hook.requested(h.app(), shell::DownloadRequested{shell::DownloadId(i), url, name, {}})
              .destination.value_or(name);
      auto mitte = Clock::now();
      engine_schreibt(ziel);  // what the engine does, not measured
      auto wieder = Clock::now();
      hook.finished(h.app(), shell::DownloadFinished{shell::DownloadId(i), url, ziel, true});
      auto ende = Clock::now();
      // Adds the two hook intervals and leaves out the one from mitte to wieder, in which the file
      // is written.
      dauer.push_back(
          std::chrono::duration<double, std::micro>((mitte - start) + (ende - wieder)).count());
    }
    nachher = jetzt();
  });
  std::printf("download, free final name (%d runs):\n", kDownloads);
  std::printf("  per download: %.2f renames, %.2f attribute queries, %.2f removals\n",
              double(nachher.renames - vorher.renames) / kDownloads,
              double(nachher.attribute_queries - vorher.attribute_queries) / kDownloads,
              double(nachher.removals - vorher.removals) / kDownloads);
  std::printf("  request + finish: median %.2f us, min %.2f us\n", median(dauer),
              *std::min_element(dauer.begin(), dauer.end()));

  // Every candidate from "Bericht.pdf" to "Bericht (999).pdf" taken.
  auto voll = tmp / "Voll";
  std::filesystem::create_directories(voll);
  engine_schreibt(voll / "Bericht.pdf");
  // Numbering starts at 2 because the plain name counts as the first: 998 numbered files and
  // "Bericht.pdf" make 999.
  for (int n = 2; n <= 999; ++n)
    engine_schreibt(voll / ("Bericht (" + std::to_string(n) + ").pdf"));
  constexpr int kSuchen = 200;
  std::vector<double> suche;
  auto a = jetzt();
  for (int i = 0; i < kSuchen; ++i) {
    auto start = Clock::now();
    auto pfad = exportordner::freier_name(voll, "Bericht.pdf");
    suche.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    // An empty path ends the run with status 1 before any search figures are printed.
    if (pfad.empty()) return 1;
  }
  auto b = jetzt();
  std::printf("free-name search, all 999 names taken (%d runs):\n", kSuchen);
  std::printf("  per search: %.0f attribute queries\n",
              double(b.attribute_queries - a.attribute_queries) / kSuchen);
  std::printf("  time: median %.1f us, min %.1f us\n", median(suche),
              *std::min_element(suche.begin(), suche.end()));
  return 0;
}
