// The command access policy of this program: its permission catalogue and grant tables,
// compiled at start-up into the access engine's policy.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "policy/access_policy.h"
#include "url/url.h"

namespace konfiguration {

// What did not compile while the tables were built.
struct ZugriffFehler {
  enum class Art {
    Fenstermuster,  // a window pattern
    Adressmuster,   // a remote page pattern
    Berechtigung,   // the definition grants a permission the catalogue lacks
  } art;
  std::string text;  // German, for the start-up message
};

// The policy of this program (catalogues, then grant tables); `frontend_address` is what
// counts as own content.
std::expected<std::shared_ptr<const policy::AccessPolicy>, ZugriffFehler> zugriff_erstellen(
    const url::Url& frontend_address);

}  // namespace konfiguration
