// Start-up and run: assembles the application on the window shell in its fixed order,
// builds the compiled-in configuration on a thread with a large stack, and runs the loop.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "config/konfiguration.h"
#include "exportordner/exportordner.h"
#include "main/hauptfenster.h"
#include "shell/gtk/gtk_backend.h"
#include "shell/shell.h"

namespace {

constexpr std::size_t KONFIGURATIONS_STAPEL = 8 * 1024 * 1024;

// A fatal report: one write, so that it is not torn apart by other output.
[[noreturn]] void abbrechen(const std::string& bericht) {
  std::string zeile = bericht + "\n";
  std::fwrite(zeile.data(), 1, zeile.size(), stderr);
  std::fflush(stderr);
  std::_Exit(101);
}

struct Konfigurationslauf {
  std::optional<shell::Context> kontext;
  std::string fehler;
};

void* konfiguration_bauen(void* daten) {
  auto* lauf = static_cast<Konfigurationslauf*>(daten);
  auto ergebnis = konfiguration::konfiguration_erstellen();
  if (ergebnis)
    lauf->kontext = ergebnis->shell_context();
  else
    lauf->fehler = ergebnis.error().text;
  return nullptr;
}

// std::thread cannot set a stack size, so the configuration thread is a POSIX thread.
shell::Context konfiguration_auf_eigenem_faden() {
  Konfigurationslauf lauf;
  pthread_attr_t attribute;
  pthread_t faden;
  if (pthread_attr_init(&attribute) != 0 ||
      pthread_attr_setstacksize(&attribute, KONFIGURATIONS_STAPEL) != 0 ||
      pthread_create(&faden, &attribute, &konfiguration_bauen, &lauf) != 0)
    abbrechen("App-Hülle: ein Faden mit 8 MiB Stapel kann nicht erstellt werden");
  pthread_attr_destroy(&attribute);
  pthread_join(faden, nullptr);
  if (!lauf.kontext)
    abbrechen("App-Hülle: die erzeugte Konfiguration ist bei ihrer Erstellung gescheitert: " +
              lauf.fehler);
  return std::move(*lauf.kontext);
}

}  // namespace

int main(int argc, char** argv) {
  argumente_merken(std::vector<std::string>(argv, argv + argc));

  // 1.-2. The builder and its registrations, in this order.
  shell::Builder builder;
  builder.facility(shell::Facility::Dialog)
      .facility(shell::Facility::Opener)
      .on_menu_event(&exportordner::menue_ereignis)
      .commands(&exportordner::befehle_verteilen)
      .setup(&anwendung_einrichten);

  // 3. The configuration, on its own thread.
  shell::Context kontext = konfiguration_auf_eigenem_faden();

  // 4. Build the application.
  auto backend = shell::gtk::create_backend();
  if (!backend) abbrechen("App-Hülle konnte nicht starten: " + backend.error().message);
  auto app = builder.build(std::move(*backend), std::move(kontext));
  if (!app) abbrechen("App-Hülle konnte nicht starten: " + app.error().message);

  // 5. Run. Downloads still running and tasks still waiting are not waited for.
  int status = shell::run(*app);
  std::fflush(stderr);
  std::_Exit(status);
}
