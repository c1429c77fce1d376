#include "shell/page_scripts.h"

#include "shell/protocol.h"
#include "shell_embedded.h"
#include "url/ascii.h"

namespace shell {

namespace {

// bruecke.js drops a longer arguments' text before the engine hands it on; its limit is
// read from the script here, so that it cannot drift from the shell's.
constexpr std::size_t script_argument_limit(std::string_view script) {
  constexpr std::string_view kName = "ARGUMENTE_HOECHSTENS = ";
  const std::size_t at = script.find(kName);
  if (at == std::string_view::npos) return 0;
  std::size_t value = 0;
  for (std::size_t i = at + kName.size();
       i < script.size() && url::detail::is_ascii_digit(script[i]); ++i)
    value = value * 10 + static_cast<std::size_t>(script[i] - '0');
  return value;
}
static_assert(script_argument_limit(scripts::bruecke_js) == protocol::MAX_ARGUMENT_BYTES,
              "bruecke.js and protocol.h name different argument limits");

}  // namespace

std::vector<std::string> standard_page_scripts() {
  return {std::string(scripts::bruecke_js), std::string(scripts::dialog_js),
          std::string(scripts::oeffner_js)};
}

std::string_view hardening_script() {
  return scripts::haertung_js;
}

}  // namespace shell
