#include "main/adresse.h"

#include <cstdlib>

#include "config/adressen.h"

namespace hauptprogramm {

namespace {

constexpr std::string_view OPTION = "--adresse";
constexpr std::string_view OPTION_MIT_WERT = "--adresse=";

// The whole line goes out in one write so that it cannot interleave with other output.
void zeile_schreiben(std::FILE* ausgabe, const std::string& zeile) {
  if (!ausgabe) return;
  std::fwrite(zeile.data(), 1, zeile.size(), ausgabe);
  std::fflush(ausgabe);
}

[[noreturn]] void adresse_beta_ungueltig(url::ParseError fehler, std::FILE* ausgabe) {
  std::string zeile = "App-Hülle: ADRESSE_BETA ist eine gültige Adresse: ";
  zeile.append(url::describe(fehler));
  zeile.push_back('\n');
  zeile_schreiben(ausgabe ? ausgabe : stderr, zeile);
  std::exit(101);
}

url::Url beta_adresse(std::FILE* fehlerausgabe) {
  auto beta = url::parse(konfiguration::ADRESSE_BETA);
  if (!beta) adresse_beta_ungueltig(beta.error(), fehlerausgabe);
  return *std::move(beta);
}

}  // namespace

url::Url adresse_pruefen(std::string_view kandidat, std::FILE* fehlerausgabe) {
  // No base: a relative text on the command line is a mistake, not a page of the site. Any
  // scheme is taken; what a page may do is the access rules' business, not the start's.
  auto adresse = url::parse(kandidat);
  if (adresse) return *std::move(adresse);
  // The line names what was given and what is shown instead, so that a typing error is
  // seen at once rather than taken for a site that is down.
  std::string zeile = "App-Hülle: «";
  // NOTE: A line break of the candidate is written as "\n" or "\r": taken as it is, it
  // would split the report into several lines, and the report is one line.
  for (const char c : kandidat) {
    if (c == '\n') {
      zeile.append("\\n");
    } else if (c == '\r') {
      zeile.append("\\r");
    } else {
      zeile.push_back(c);
    }
  }
  zeile.append("» ist keine gültige Adresse (");
  zeile.append(url::describe(adresse.error()));
  zeile.append(") — es gilt ");
  zeile.append(konfiguration::ADRESSE_BETA);
  zeile.append(".\n");
  zeile_schreiben(fehlerausgabe, zeile);
  return beta_adresse(fehlerausgabe);
}

url::Url adresse_bestimmen(std::span<const std::string> argumente, std::FILE* fehlerausgabe) {
  // The first element that is the option, in either form, decides; the program name is
  // not skipped.
  for (std::size_t i = 0; i < argumente.size(); ++i) {
    const std::string_view argument = argumente[i];
    std::string_view wert;
    if (argument == OPTION) {
      // A trailing "--adresse" has no value and is ignored.
      if (i + 1 == argumente.size()) break;
      wert = argumente[i + 1];
    } else if (argument.starts_with(OPTION_MIT_WERT)) {
      wert = argument.substr(OPTION_MIT_WERT.size());
    } else {
      continue;
    }
    // Keywords match exactly; any other value is itself the candidate.
    if (wert == "beta") return adresse_pruefen(konfiguration::ADRESSE_BETA, fehlerausgabe);
    if (wert == "test") return adresse_pruefen(konfiguration::ADRESSE_TEST, fehlerausgabe);
    if (wert == "lokal") return adresse_pruefen(konfiguration::ADRESSE_LOKAL, fehlerausgabe);
    return adresse_pruefen(wert, fehlerausgabe);
  }
  // Without the option nothing was asked for, so the beta site needs no line.
  return adresse_pruefen(konfiguration::ADRESSE_BETA, fehlerausgabe);
}

}  // namespace hauptprogramm
