// Start-up and run: assembles the application on the window shell in its fixed order,
// builds the compiled-in configuration on a thread with a large stack, and runs the loop.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "config/konfiguration.h"
#include "exportordner/exportordner.h"
#include "main/hauptfenster.h"
#include "main/oberflaeche.h"
#include "platform/system.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "shell/thread.h"

namespace hauptprogramm {

namespace {

constexpr std::size_t KONFIGURATIONS_STAPEL = 8 * 1024 * 1024;

// A fatal report: one write, so that it is not torn apart by other output.
[[noreturn]] void abbrechen(const std::string& bericht) {
  std::string zeile = bericht + "\n";
  std::fwrite(zeile.data(), 1, zeile.size(), stderr);
  std::fflush(stderr);
  std::_Exit(101);
}

shell::Context konfiguration_auf_eigenem_faden() {
  std::optional<shell::Context> kontext;
  std::string fehler;
  auto lauf = shell::run_on_thread_with_stack(KONFIGURATIONS_STAPEL, [&] {
    auto ergebnis = konfiguration::konfiguration_erstellen();
    if (ergebnis)
      kontext = ergebnis->shell_context();
    else
      fehler = ergebnis.error().text;
  });
  if (!lauf) abbrechen("App-Hülle: ein Faden mit 8 MiB Stapel kann nicht erstellt werden");
  if (!kontext)
    abbrechen("App-Hülle: die erzeugte Konfiguration ist bei ihrer Erstellung gescheitert: " +
              fehler);
  return std::move(*kontext);
}

}  // namespace

int starten(int argc, char** argv) {
  // The lines go out byte for byte where the starter gave a standard error stream; the
  // arguments are the system's own (on Windows: its UTF-16 command line, not argv).
  platform::prepare_standard_error();
  argumente_merken(platform::process_arguments(argc, argv));

  // The builder and its registrations, in this order.
  shell::Builder builder;
  builder.facility(shell::Facility::Dialog)
      .facility(shell::Facility::Opener)
      .on_menu_event(&menue_ereignis)
      .commands(&exportordner::befehle_verteilen)
      .setup(&anwendung_einrichten);

  // The configuration, on its own thread.
  shell::Context kontext = konfiguration_auf_eigenem_faden();

  // Build the application.
  auto backend = shell::create_platform_backend();
  if (!backend) abbrechen("App-Hülle konnte nicht starten: " + backend.error().message);
  auto app = builder.build(std::move(*backend), std::move(kontext));
  if (!app) abbrechen("App-Hülle konnte nicht starten: " + app.error().message);

  // Run. Downloads still running and tasks still waiting are not waited for.
  int status = shell::run(*app);
  std::fflush(stderr);
  std::_Exit(status);
}

}  // namespace hauptprogramm

int main(int argc, char** argv) {
  return hauptprogramm::starten(argc, argv);
}
