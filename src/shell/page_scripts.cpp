#include "shell/page_scripts.h"

#include "shell_embedded.h"

namespace shell {

std::vector<std::string> standard_page_scripts() {
  return {std::string(scripts::bruecke_js), std::string(scripts::dialog_js),
          std::string(scripts::oeffner_js)};
}

std::string_view hardening_script() {
  return scripts::haertung_js;
}

}  // namespace shell
