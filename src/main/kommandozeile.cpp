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

std::string hilfetext() {
  const std::string name(konfiguration::PAKETNAME);
  return "Aufruf: " + name +
         " [--adresse WERT]\n"
         "Zeigt die Orvane-Web-App in einem eigenen Fenster.\n"
         "\n"
         "  --adresse WERT, --adresse=WERT\n"
         "                  die Seite im Fenster: beta (die Beta-Seite, ohne die Option\n"
         "                  ebenso), test, lokal (der Vorschau-Server auf 127.0.0.1:8100)\n"
         "                  oder eine absolute URL\n"
         "  -h, --help      diese Hilfe zeigen und beenden\n"
         "  -V, --version   die Version zeigen und beenden\n";
}

std::string versionstext() {
  return std::string(konfiguration::PAKETNAME) + " " + APPHUELLE_VERSION + "\n";
}

}  // namespace hauptprogramm
