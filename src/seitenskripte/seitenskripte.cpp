#include "seitenskripte/seitenskripte.h"

#include "seitenskripte_embedded.h"
#include "shell/protocol.h"
#include "url/ascii.h"

namespace seitenskripte {

namespace {

// bruecke.js drops a longer arguments' text before the engine hands it on; its limit is
// read from the script here, so that it cannot drift from the shell's.
constexpr std::size_t skript_grenze(std::string_view skript) {
  constexpr std::string_view kName = "ARGUMENTE_HOECHSTENS = ";
  const std::size_t an = skript.find(kName);
  if (an == std::string_view::npos) return 0;
  std::size_t wert = 0;
  for (std::size_t i = an + kName.size();
       i < skript.size() && url::detail::is_ascii_digit(skript[i]); ++i)
    wert = wert * 10 + static_cast<std::size_t>(skript[i] - '0');
  return wert;
}
static_assert(skript_grenze(skripte::bruecke_js) == shell::protocol::MAX_ARGUMENT_BYTES,
              "bruecke.js and protocol.h name different argument limits");

}  // namespace

std::vector<std::string> globale_skripte() {
  return {std::string(skripte::bruecke_js), std::string(skripte::dialog_js),
          std::string(skripte::oeffner_js)};
}

}  // namespace seitenskripte
