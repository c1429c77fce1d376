// Address selection: which address the main window loads, chosen once per start from the
// command line.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "url/url.h"

namespace hauptprogramm {

// Walks the argument list (its first element, the program name, included) for the first
// "--adresse VALUE" or "--adresse=VALUE", maps the keywords "beta", "test" and "lokal" to
// the built-in addresses and checks the result with adresse_pruefen. Without the option:
// ADRESSE_BETA, silently. Never fails; writes at most one line to fehlerausgabe (which may
// be null: the line is then lost).
url::Url adresse_bestimmen(std::span<const std::string> argumente,
                           std::FILE* fehlerausgabe = stderr);

// The candidate parsed as an absolute URL; otherwise one message line naming the candidate
// and the parser's error, and ADRESSE_BETA parsed. Should ADRESSE_BETA itself not parse,
// the process ends with exit status 101 after a fatal report.
url::Url adresse_pruefen(std::string_view kandidat, std::FILE* fehlerausgabe = stderr);

}  // namespace hauptprogramm
