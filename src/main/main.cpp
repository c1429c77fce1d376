// Start-up and run: assembles the application on the window shell in its fixed order,
// builds the compiled-in configuration on a thread with a large stack, and runs the loop.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "config/konfiguration.h"
#include "exportordner/exportordner.h"
#include "main/hauptfenster.h"
#include "main/kommandozeile.h"
#include "main/oberflaeche.h"
#include "main/texte.h"
#include "platform/system.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "shell/thread.h"

namespace hauptprogramm {

namespace {

constexpr std::size_t KONFIGURATIONS_STAPEL = 8 * 1024 * 1024;

// A fatal report: one write, so that it is not torn apart by other output.
[[noreturn]] void abbrechen(const std::string& bericht) {
  berichten(bericht);
  std::_Exit(STATUS_GESCHEITERT);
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

// A text the starter asked for; whoever reads it must learn when it did not arrive whole.
int dem_starter_sagen(const std::string& text) {
  auto gesagt = platform::tell_starter(text, konfiguration::PRODUKTNAME);
  if (gesagt) return 0;
  berichten(ausgabefehler_zeile(gesagt.error()));
  return STATUS_AUSGABE_GESCHEITERT;
}

}  // namespace

int starten(int argc, char** argv) {
  // The lines go out byte for byte where the starter gave a standard error stream; the
  // arguments are the system's own (on Windows: its UTF-16 command line, not argv).
  platform::prepare_standard_error();
  auto argumente = platform::process_arguments(argc, argv);
  // The usage text and the version are answered before anything of the window shell
  // starts, so they need no display and no web engine.
  switch (auftrag_bestimmen(argumente)) {
    case Auftrag::HilfeZeigen:
      return dem_starter_sagen(hilfetext());
    case Auftrag::VersionZeigen:
      return dem_starter_sagen(versionstext());
    case Auftrag::Starten:
      break;
  }
  argumente_merken(std::move(argumente));

  // The builder and its registrations, in this order.
  shell::Builder builder;
  builder.facility(shell::Facility::Dialog)
      .facility(shell::Facility::Opener)
      .on_menu_event(&menue_ereignis)
      .commands(&exportordner::befehle_verteilen)
      .setup(&anwendung_einrichten)
      // What users read of the shell is the product's.
      .menu_texts(menuetexte())
      .on_notice([](shell::Notice hinweis) { berichten(hinweiszeile(hinweis)); })
      .on_engine_failure(&engine_fehler_melden);

  // The configuration, on its own thread.
  shell::Context kontext = konfiguration_auf_eigenem_faden();

  // Build the application.
  auto backend = shell::create_platform_backend();
  if (!backend) abbrechen("App-Hülle konnte nicht starten: " + fehlertext(backend.error()));
  auto app = builder.build(std::move(*backend), std::move(kontext));
  if (!app) abbrechen("App-Hülle konnte nicht starten: " + fehlertext(app.error()));

  // Run, then end the process: downloads still running and tasks still waiting are not
  // waited for (end_process says why).
  int status = lauf_beenden(shell::run(*app));
  shell::end_process(*app, status);
}

}  // namespace hauptprogramm

int main(int argc, char** argv) {
  return hauptprogramm::starten(argc, argv);
}
