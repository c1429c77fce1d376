// A small world for the export folder tests: real folders in a temporary folder and the
// application assembled on the headless backend as start-up assembles it.
#pragma once

#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <sstream>

#include "exportordner/fileops.h"
#include "exportordner/intern.h"
#include "platform/path_text.h"
#include "tests/headless/headless.h"

namespace testwelt {

using shell::Path;

// Paths and text as the program converts them (platform/path_text.h): a path built from a
// std::string would read it in the ANSI code page on Windows.
inline std::string text(const Path& path) {
  return platform::path_to_text(path);
}
inline Path pfad(std::string_view text) {
  return platform::path_from_text(text);
}
// An operating-system error as the message lines write it: the system's text and the code.
inline std::string os_fehler(int code) {
  return exportordner::fileops::OsError{code}.text();
}

// The system's error codes that the tests provoke: a folder where a file is to be replaced,
// and a read-only file.
#ifdef _WIN32
inline constexpr int FEHLER_ORDNER_IM_WEG = 5;      // ERROR_ACCESS_DENIED
inline constexpr int FEHLER_SCHREIBGESCHUETZT = 5;  // ERROR_ACCESS_DENIED
#else
inline constexpr int FEHLER_ORDNER_IM_WEG = 21;      // EISDIR
inline constexpr int FEHLER_SCHREIBGESCHUETZT = 13;  // EACCES
#endif

inline void schreiben(const Path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string lesen(const Path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Names in a folder.
inline std::set<std::string> inhalt(const Path& ordner) {
  std::set<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(ordner))
    names.insert(text(e.path().filename()));
  return names;
}

struct Optionen {
  bool downloads = true;
  bool home = true;
  bool config = true;
  bool einrichten = true;  // register the state as set-up does
  std::optional<std::string> ordnerdatei =
      std::nullopt;  // content of export-ordner.txt before the start
  std::shared_ptr<const shell::AccessCheck> zugriff = nullptr;  // nullptr: every page admitted
};

class RecordingResponder final : public shell::Responder {
 public:
  void resolve(std::string json) override { answer_.set_value("resolve " + json); }
  void reject(std::string message) override { answer_.set_value("reject " + message); }
  std::string get() { return future_.get(); }
  bool ready() { return future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

 private:
  std::promise<std::string> answer_;
  std::future<std::string> future_ = answer_.get_future();
};

class Welt {
 public:
  headless::TempDir tmp;
  Path config_base = tmp / "config";
  Path config_dir = config_base / "test.app-huelle";
  Path ordnerdatei = config_dir / "export-ordner.txt";
  Path downloads = tmp / "Downloads";
  Path home = tmp / "home";
  Path export_ordner = tmp / "Export" / "Kunden";

  explicit Welt(Optionen o = {}) {
    std::filesystem::create_directories(downloads);
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(export_ordner);
    if (o.ordnerdatei) schreiben(ordnerdatei, *o.ordnerdatei);
    shell::Builder builder;
    builder.on_menu_event(exportordner::menue_ereignis).commands(exportordner::befehle_verteilen);
    if (o.einrichten)
      builder.setup([](shell::App& app) -> std::expected<void, shell::Error> {
        auto menu = exportordner::einrichten(app);
        if (!menu) return std::unexpected(menu.error());
        app.set_app_menu(std::move(*menu));
        return {};
      });
    h = std::make_unique<headless::Harness>(
        headless::Folders{o.config ? std::optional(config_base) : std::nullopt,
                          o.downloads ? std::optional(downloads) : std::nullopt,
                          o.home ? std::optional(home) : std::nullopt},
        std::move(builder), o.zugriff);
    // What set-up started off the loop (clearing leftovers) is done before a test looks.
    h->wait_idle();
  }

  shell::App& app() { return h->app(); }
  headless::HeadlessBackend& backend() { return h->backend(); }
  std::shared_ptr<exportordner::ExportOrdnerZustand> zustand() {
    return app().state<exportordner::ExportOrdnerZustand>();
  }
  std::optional<Path> gespeichert() { return zustand()->gespeicherter_ordner(); }
  void ordner_setzen(const Path& ordner) { zustand()->ordner_setzen(app(), ordner); }
  std::optional<Path> aktueller_ordner() { return zustand()->aktueller_ordner(app()); }

  // The two download events, delivered on the event loop as the shell delivers them. An
  // engine that proposes a whole destination; where the hook leaves it, it stands.
  Path anfordern(shell::DownloadId id, std::string_view url, Path vorschlag) {
    return vorschlagen(id, url, "", vorschlag).value_or(vorschlag);
  }
  // What the hook answers to a suggested name and a proposed destination, if any, of a
  // download that a page of the web app started.
  std::optional<Path> vorschlagen(shell::DownloadId id, std::string_view url, std::string_view name,
                                  std::optional<Path> pfad = {}) {
    return entscheiden(shell::DownloadRequested{id, url, name, std::move(pfad), SEITE}).destination;
  }
  static constexpr std::string_view SEITE = "https://example.test/";
  shell::DownloadDecision entscheiden(const shell::DownloadRequested& ereignis) {
    shell::DownloadDecision entscheidung;
    h->on_loop([&] { entscheidung = hook.requested(app(), ereignis); });
    return entscheidung;
  }
  // The engine made its own file at the destination.
  void angelegt(shell::DownloadId id, const Path& pfad) {
    h->on_loop([&] { hook.created(app(), shell::DownloadCreated{id, pfad}); });
  }
  void beenden(shell::DownloadId id, std::string_view url, bool erfolg) {
    h->on_loop([&] {
      hook.finished(app(), shell::DownloadFinished{id, url, std::nullopt, erfolg});
    });
  }

  // A command call from the page; the answer as "resolve {json}" or "reject text".
  std::shared_ptr<RecordingResponder> aufrufen(std::string befehl, std::string argumente = "{}",
                                               bool entladen = false) {
    auto responder = std::make_shared<RecordingResponder>();
    h->on_loop([&] {
      shell::Caller seite;
      seite.document_unloading = entladen;
      seite.window = seite.webview = "haupt";
      seite.document_address = std::string(SEITE);
      seite.document_origin = "https://example.test";
      seite.top_frame = true;
      shell::dispatch_call(app(), seite, shell::Invocation{befehl, argumente, responder});
    });
    return responder;
  }

  std::unique_ptr<headless::Harness> h;
  shell::DownloadHook hook = exportordner::download_hook();
};

}  // namespace testwelt
