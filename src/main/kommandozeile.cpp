#include "main/kommandozeile.h"

#include <string_view>

#include "config/konfiguration.h"

namespace hauptprogramm {

Auftrag auftrag_bestimmen(std::span<const std::string> argumente) {
  for (std::size_t i = 0; i < argumente.size(); ++i) {
    const std::string_view argument = argumente[i];
    if (argument == "--adresse") {
      ++i;
    } else if (argument == "--help" || argument == "-h") {
      return Auftrag::HilfeZeigen;
    } else if (argument == "--version" || argument == "-V") {
      return Auftrag::VersionZeigen;
    }
  }
  return Auftrag::Starten;
}

// Options and their descriptions on lines of their own, not in columns: on Windows the
// text may be shown in a message box, whose font is not a fixed-width one.
std::string hilfetext() {
  const std::string name(konfiguration::PAKETNAME);
  return "Aufruf: " + name +
         " [--adresse WERT]\n"
         "Zeigt die Orvane-Web-App in einem eigenen Fenster.\n"
         "\n"
         "--adresse WERT, --adresse=WERT\n"
         "    die Seite im Fenster: beta (die Beta-Seite, ohne die Option ebenso),\n"
         "    test, lokal (der Vorschau-Server auf 127.0.0.1:8100) oder eine absolute URL\n"
         "-h, --help\n"
         "    diese Hilfe zeigen und beenden\n"
         "-V, --version\n"
         "    die Version zeigen und beenden\n";
}

std::string versionstext() {
  return std::string(konfiguration::PAKETNAME) + " " + APPHUELLE_VERSION + "\n";
}

}  // namespace hauptprogramm
