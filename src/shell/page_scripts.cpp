/*
 * Gives backends a view of the hardening script embedded in the program.
 */
#include "shell/page_scripts.h"

#include "shell_embedded.h"

namespace shell {

std::string_view hardening_script() {
  return scripts::haertung_js;
}

}  // namespace shell
